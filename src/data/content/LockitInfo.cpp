/*
 * Converts the localisation table, a map from locale to text keys and texts, to and from JSON and
 * an object graph. JSON carries only the texts, while the graph also holds the version and the
 * current locale, so only the graph brings back a whole table. Reading JSON skips or blanks
 * entries of the wrong kind, whereas reading a graph fails on a text that is not a string. The
 * class and member names written into the graph have to match those looked up when it is read.
 */
#include "data/content/LockitInfo.h"

#include "data/library/LibraryGraphs.h"
#include "data/serialization/NrbfBuilder.h"
#include "data/serialization/NrbfLookup.h"
#include "engine/Log.h"
#include "platform/json/Json.h"

namespace pg {
namespace {

const std::string kLibrary(librarygraph::Library);
const std::string kLockitInfo = "pixelgem.LockitInfo";
const std::string kLockitLocale = "pixelgem.LockitLocale";

nrbf::TypeRef LocaleRef() { return nrbf::TypeRef::Class(kLockitLocale, kLibrary); }

Result<std::string> TextOf(const nrbf::Value& value) {
    // A null text reads as empty; a number or any other object that is not a string is an error.
    if (value.IsNull()) return std::string();
    const std::string* text = value.IsPrimitive() ? nullptr : value.AsString();
    if (!text) return Error("a text of the table is not a string");
    return *text;
}

} // namespace

// False only when the text is not a JSON object. A missing table still succeeds and replaces the
// old texts with none; Version and CurrentLocale are left alone.
bool LockitInfo::Parse(std::string_view text) {
    auto parsed = json::ParseObject(text);
    if (!parsed.Ok()) return false;
    const json::Value* table = json::FindMember(*parsed, "localization");
    std::map<std::string, Texts, std::less<>> localization;
    if (table && table->is_object()) {
        for (const auto& [locale, texts] : table->items()) {
            if (!texts.is_object()) {
                Log::Warning("[LockitInfo] locale " + locale + " is not an object; skipped");
                continue;
            }
            Texts& out = localization[locale];
            // A value that is not a string keeps its key with an empty text.
            // {"en":{"a":"x","b":5},"fr":7} gives en with a = "x" and b = "", and no fr.
            for (const auto& [key, value] : texts.items())
                out[key] = value.is_string() ? value.get<std::string>() : std::string();
        }
    } else if (table && !table->is_null()) {
        // A null table is taken as an empty one without a log line; any other kind is logged and
        // then also leaves the table empty.
        Log::Warning("[LockitInfo] member localization is not an object");
    }
    Localization = std::move(localization);
    return true;
}

std::string LockitInfo::ToJson() const {
    // Starting from an explicit object makes an empty table come out as {} rather than null.
    json::Value table = json::Value::object();
    for (const auto& [locale, texts] : Localization) {
        json::Value entries = json::Value::object();
        for (const auto& [key, value] : texts) entries[key] = value;
        table[locale] = std::move(entries);
    }
    json::Value root = json::Value::object();
    root["localization"] = std::move(table);
    return json::Dump(root);
}

Result<nrbf::Graph> LockitInfo::ToGraph() const {
    nrbf::GraphBuilder builder;
    // The locale class is described once, before the loop, and shared by all locale objects.
    auto localeClass = builder.Class(
        kLockitLocale, kLibrary,
        {{"Texts", nrbf::GraphBuilder::DictionaryType(nrbf::TypeRef::String(), nrbf::TypeRef::String())}});
    std::vector<std::pair<nrbf::Value, nrbf::Value>> locales;
    for (const auto& [locale, texts] : Localization) {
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
    // The values are matched to the members by position, so this list and the one in cls must keep
    // the same order. Root has to be set before Take hands the graph over.
    builder.GetGraph().Root =
        builder.Object(cls, {nrbf::Value::Int64(Version), builder.String(CurrentLocale), localization});
    return builder.Take();
}

Result<LockitInfo> LockitInfo::FromGraph(const nrbf::Graph& graph) {
    PG_TRY(root, librarygraph::RootOf(graph, kLockitInfo));
    LockitInfo table;
    auto version = nrbf::GetInt(*root, "Version");
    // Version is the one member that must be there; a CurrentLocale that cannot be read leaves the
    // default in place.
    if (!version) return Error("member Version missing or of the wrong kind");
    table.Version = *version;
    if (const std::string* locale = nrbf::GetString(*root, "CurrentLocale")) table.CurrentLocale = *locale;
    const nrbf::Value* localization = nrbf::FindMember(*root, "Localization");
    // A graph without texts is a valid, empty table that still carries its version.
    if (!localization || localization->IsNull()) return table;
    PG_TRY(locales, nrbf::DictionaryEntries(*localization));
    for (const auto& [localeValue, textsValue] : locales) {
        PG_TRY(locale, TextOf(localeValue));
        const nrbf::ObjectNode* node = textsValue.AsObject();
        if (!node) return Error("a locale of the table is not a pixelgem.LockitLocale");
        // The entry is made before Texts is looked at, so a locale with null Texts is kept, with
        // no texts. A locale listed twice is merged, and the later text wins for a repeated key.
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
