#pragma once
// The localisation table as a versioned document: for every locale, text key → text, and the
// locale the look-ups use. The content loader fetches, caches and chooses it; LocalizationManager
// sets the current locale and answers the screens.
//
// JSON form: {"localization": {LOCALE: {KEY: TEXT, ...}, ...}}. A text that is not a JSON string
// reads as empty text, and an empty text counts as missing at look-up; a locale whose value is not
// an object is skipped. The locales keep the document's order (the first one is the last resort
// when choosing a locale).
// Object-graph form (a file format: never rename):
//   pixelgem.LockitInfo    Version (Int64), CurrentLocale (String),
//                          Localization (Dictionary<String, pixelgem.LockitLocale>, in locale order)
//   pixelgem.LockitLocale  Texts (Dictionary<String, String>)
#include "data/library/IVersionedData.h"
#include "data/serialization/NrbfGraph.h"
#include "base/Result.h"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

class LockitInfo : public IVersionedData {
public:
    using Texts = std::map<std::string, std::string, std::less<>>;

    static constexpr std::string_view DefaultLocale = "en";

    std::string CurrentLocale;
    std::map<std::string, Texts, std::less<>> Localization;
    // The document's order of the locales; locales added to Localization without it follow in
    // name order.
    std::vector<std::string> LocaleOrder;

    // The look-up under CurrentLocale: the text under it, else under its language (the part before
    // the first "-", or else the first "_"), else under "en", else the key itself. Empty texts are
    // missing.
    std::string operator[](std::string_view key) const;
    // The text of one locale, or null when it is absent or empty.
    const std::string* Find(std::string_view locale, std::string_view key) const;

    // Every locale of the table, in document order.
    std::vector<std::string> Locales() const;

    bool Parse(std::string_view json) override;
    std::string ToJson() const;

    Result<nrbf::Graph> ToGraph() const;
    static Result<LockitInfo> FromGraph(const nrbf::Graph& graph);
};

// The language part of a locale: the text before the first "-", or else before the first "_";
// none when it has neither.
std::optional<std::string_view> LocaleLanguage(std::string_view locale);

} // namespace pg
