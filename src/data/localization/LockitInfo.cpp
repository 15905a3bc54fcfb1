/*
 * Looks up texts through a chain of locales and reads and writes the table as JSON and as an
 * object graph. The map sorts locales by name, so LocaleOrder carries the document's order beside
 * it; both readers fill the two together, and both writers go through Locales(), which reconciles
 * them. Parse changes the table in place and only on success, while FromGraph returns a new one.
 */
#include "data/localization/LockitInfo.h"

#include "data/library/LibraryGraphs.h"
#include "data/serialization/NrbfBuilder.h"
#include "data/serialization/NrbfLookup.h"
#include "base/Log.h"
#include "platform/json/Json.h"

#include <algorithm>

namespace pg {
namespace {

const std::string kLibrary(librarygraph::Library);
const std::string kLockitInfo = "pixelgem.LockitInfo";
const std::string kLockitLocale = "pixelgem.LockitLocale";

nrbf::TypeRef LocaleRef() { return nrbf::TypeRef::Class(kLockitLocale, kLibrary); }

// Null reads as empty text, which Find then counts as missing. Any other value that is not a
// string is an error, unlike in Parse, where it becomes empty text.
Result<std::string> TextOf(const nrbf::Value& value) {
    if (value.IsNull()) return std::string();
    const std::string* text = value.IsPrimitive() ? nullptr : value.AsString();
    if (!text) return Error("a text of the table is not a string");
    return *text;
}

// The first mention fixes the position: "en", "de", "en" is kept as "en", "de".
void Remember(std::vector<std::string>& order, const std::string& locale) {
    if (std::find(order.begin(), order.end(), locale) == order.end()) order.push_back(locale);
}

} // namespace

// "de-DE" gives "de". The underscore is tried only when there is no "-", so "a_b-c" gives "a_b".
// The result is a view into the argument and must not outlive its text.
std::optional<std::string_view> LocaleLanguage(std::string_view locale) {
    std::size_t cut = locale.find('-');
    if (cut == std::string_view::npos) cut = locale.find('_');
    if (cut == std::string_view::npos) return std::nullopt;
    return locale.substr(0, cut);
}

// The pointer leads into Localization and holds only until that entry is changed or removed, or
// the map is replaced, as a successful Parse does.
const std::string* LockitInfo::Find(std::string_view locale, std::string_view key) const {
    auto texts = Localization.find(locale);
    if (texts == Localization.end()) return nullptr;
    auto text = texts->second.find(key);
    if (text == texts->second.end() || text->second.empty()) return nullptr;
    return &text->second;
}

// With "de-AT" current, the order is "de-AT", "de", "en", then the key. Because Find skips empty
// texts, an untranslated entry falls through to the next locale, and the result is empty only for
// an empty key.
std::string LockitInfo::operator[](std::string_view key) const {
    if (const std::string* text = Find(CurrentLocale, key)) return *text;
    if (auto language = LocaleLanguage(CurrentLocale))
        if (const std::string* text = Find(*language, key)) return *text;
    if (const std::string* text = Find(DefaultLocale, key)) return *text;
    return std::string(key);
}

// The first pass drops ordered locales that are no longer in the map; the second adds those that
// were never ordered. Order "de", "en" with "cs" and "fr" added to the map gives "de", "en", "cs",
// "fr".
std::vector<std::string> LockitInfo::Locales() const {
    std::vector<std::string> locales;
    for (const std::string& locale : LocaleOrder)
        if (Localization.count(locale)) Remember(locales, locale);
    for (const auto& [locale, texts] : Localization) Remember(locales, locale);
    return locales;
}

// On false the table is left as it was, because everything is collected in locals first. Version
// and CurrentLocale are not touched in either case.
bool LockitInfo::Parse(std::string_view text) {
    auto parsed = json::ParseObject(text);
    if (!parsed.Ok()) return false;
    // A table without its collection (an error body such as {"message":"Not Found"}) is no table:
    // taking it would leave every label showing its key.
    const json::Value* table = json::FindMember(*parsed, "localization");
    if (!table || !table->is_object()) {
        Log::Warning(std::string("[LockitInfo] member localization is ") + (table ? "not an object" : "missing") +
                     "; not a table");
        return false;
    }
    std::map<std::string, Texts, std::less<>> localization;
    std::vector<std::string> order;
    for (const auto& [locale, texts] : table->items()) {
        if (!texts.is_object()) {
            Log::Warning("[LockitInfo] locale " + locale + " is not an object; skipped");
            continue;
        }
        // Comes after the object check, so a skipped locale does not enter the order.
        Remember(order, locale);
        Texts& out = localization[locale];
        for (const auto& [key, value] : texts.items())
            out[key] = value.is_string() ? value.get<std::string>() : std::string();
    }
    // Catches an empty collection and one whose locales were all skipped. A locale that is an
    // empty object does count, so {"localization": {"de": {}}} is accepted.
    if (localization.empty()) {
        Log::Warning("[LockitInfo] the table has no readable locale; not a table");
        return false;
    }
    // From here nothing can fail, so texts and order are replaced together.
    Localization = std::move(localization);
    LocaleOrder = std::move(order);
    return true;
}

// Writes the texts only, empty ones included; Version and CurrentLocale are left out, so they do
// not survive a round trip through JSON.
std::string LockitInfo::ToJson() const {
    json::Value table = json::Value::object();
    for (const std::string& locale : Locales()) {
        json::Value entries = json::Value::object();
        // The result of find needs no check, since Locales() returns only names that are in the
        // map.
        for (const auto& [key, value] : Localization.find(locale)->second) entries[key] = value;
        table[locale] = std::move(entries);
    }
    json::Value root = json::Value::object();
    root["localization"] = std::move(table);
    return json::Dump(root);
}

// Built from the inside out, as each node needs the values it holds: the strings, a dictionary of
// texts, the locale object around it, the dictionary of locales, then the root.
Result<nrbf::Graph> LockitInfo::ToGraph() const {
    nrbf::GraphBuilder builder;
    auto localeClass = builder.Class(
        kLockitLocale, kLibrary,
        {{"Texts", nrbf::GraphBuilder::DictionaryType(nrbf::TypeRef::String(), nrbf::TypeRef::String())}});
    std::vector<std::pair<nrbf::Value, nrbf::Value>> locales;
    for (const std::string& locale : Locales()) {
        const Texts& texts = Localization.find(locale)->second;
        std::vector<std::pair<nrbf::Value, nrbf::Value>> entries;
        entries.reserve(texts.size());
        for (const auto& [key, value] : texts) entries.emplace_back(builder.String(key), builder.String(value));
        nrbf::Value map = builder.Dictionary(nrbf::TypeRef::String(), nrbf::TypeRef::String(), entries);
        locales.emplace_back(builder.String(locale), nrbf::Value::Of(builder.Object(localeClass, {map})));
    }
    nrbf::Value localization = builder.Dictionary(nrbf::TypeRef::String(), LocaleRef(), locales);
    auto cls = builder.Class(kLockitInfo, kLibrary,
                             {{"Version", nrbf::MemberType::Of(nrbf::PrimitiveType::Int64)},
                              {"CurrentLocale", nrbf::MemberType::String()},
                              {"Localization", nrbf::GraphBuilder::DictionaryType(nrbf::TypeRef::String(), LocaleRef())}});
    // The values stand in the order in which the class above lists its members; a member added
    // there needs its value at the same place here.
    builder.GetGraph().Root =
        builder.Object(cls, {nrbf::Value::Int64(Version), builder.String(CurrentLocale), localization});
    return builder.Take();
}

// Version is required, while a missing CurrentLocale leaves that field empty. One unreadable text
// or locale fails the whole load instead of being skipped.
Result<LockitInfo> LockitInfo::FromGraph(const nrbf::Graph& graph) {
    PG_TRY(root, librarygraph::RootOf(graph, kLockitInfo));
    LockitInfo table;
    auto version = nrbf::GetInt(*root, "Version");
    if (!version) return Error("member Version missing or of the wrong kind");
    table.Version = *version;
    if (const std::string* locale = nrbf::GetString(*root, "CurrentLocale")) table.CurrentLocale = *locale;
    const nrbf::Value* localization = nrbf::FindMember(*root, "Localization");
    // A missing or null collection gives a table without locales and no error, where Parse would
    // refuse it.
    if (!localization || localization->IsNull()) return table;
    PG_TRY(locales, nrbf::DictionaryEntries(*localization));
    for (const auto& [localeValue, textsValue] : locales) {
        PG_TRY(locale, TextOf(localeValue));
        const nrbf::ObjectNode* node = textsValue.AsObject();
        if (!node) return Error("a locale of the table is not a pixelgem.LockitLocale");
        Remember(table.LocaleOrder, locale);
        // Creates the entry before the texts are read, so a locale without any still appears in
        // Locales(). A repeated locale adds to the same entry, and the later text wins for a
        // repeated key.
        Texts& out = table.Localization[locale];
        const nrbf::Value* texts = nrbf::FindMember(*node, "Texts");
        if (!texts || texts->IsNull()) continue;
        PG_TRY(entries, nrbf::DictionaryEntries(*texts));
        for (const auto& [key, value] : entries) {
            PG_TRY(keyText, TextOf(key));
            PG_TRY(valueText, TextOf(value));
            out[keyText] = valueText;
        }
    }
    return table;
}

} // namespace pg
