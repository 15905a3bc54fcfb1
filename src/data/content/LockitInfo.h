#pragma once
// The localisation table as a versioned document: for every locale, text key → text. The content
// loader fetches, caches and chooses it (DataManager); the look-ups and the locale rules belong to
// the localisation manager, which builds on this type.
//
// JSON form: {"localization": {LOCALE: {KEY: TEXT, ...}, ...}}. A text that is not a JSON string
// reads as empty text; a locale whose value is not an object is skipped.
// Object-graph form (a file format: never rename):
//   pixelgem.LockitInfo    Version (Int64), CurrentLocale (String),
//                          Localization (Dictionary<String, pixelgem.LockitLocale>)
//   pixelgem.LockitLocale  Texts (Dictionary<String, String>)
#include "data/library/IVersionedData.h"
#include "data/serialization/NrbfGraph.h"
#include "engine/Result.h"

#include <map>
#include <string>
#include <string_view>

namespace pg {

class LockitInfo : public IVersionedData {
public:
    using Texts = std::map<std::string, std::string, std::less<>>;

    std::string CurrentLocale;
    std::map<std::string, Texts, std::less<>> Localization;

    bool Parse(std::string_view json) override;
    std::string ToJson() const;

    Result<nrbf::Graph> ToGraph() const;
    static Result<LockitInfo> FromGraph(const nrbf::Graph& graph);
};

} // namespace pg
