/*
 * Turns nlohmann-json's parse exceptions into Result errors and finds object members by loosely
 * matched names. ParseObject and ParseArray go through Parse, then check the kind of the top
 * level. FindMember relies on NamesMatch for each key.
 */
#include "platform/json/Json.h"

namespace pg::json {

Result<Value> Parse(std::string_view text) {
    std::string problem;
    Value value;
    try {
        value = Value::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        problem = e.what();
    } catch (const std::exception& e) { // allocation failure on a hostile text
        problem = e.what();
    }
    if (!problem.empty()) return Error("not a JSON document: " + problem);
    return value;
}

Result<Value> ParseObject(std::string_view text) {
    PG_TRY(value, Parse(text));
    if (!value.is_object()) return Error("the document is not a JSON object");
    return value;
}

Result<Value> ParseArray(std::string_view text) {
    PG_TRY(value, Parse(text));
    if (!value.is_array()) return Error("the document is not a JSON array");
    return value;
}

std::string Dump(const Value& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool NamesMatch(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        // Folding by hand keeps the result independent of the locale, unlike std::tolower.
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

const Value* FindMember(const Value& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    const Value* found = nullptr;
    for (const auto& [key, member] : object.items()) {
        // The loop does not stop at a match: looking up "id" in {"id":1,"ID":2} yields 2.
        if (NamesMatch(key, name)) found = &member;
    }
    return found;
}

} // namespace pg::json
