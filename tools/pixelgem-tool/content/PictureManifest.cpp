/*
 * Turns a Manifest into JSON text and back, with one function for writing an entry and one for
 * checking it. Difficulty is worked out from the size when writing and isn't read back, and the
 * format number and licence table are likewise written but not looked at when reading. A single
 * bad entry makes the whole manifest fail, so callers don't receive a partly read one.
 */
#include "content/PictureManifest.h"

#include "platform/Files.h"

#include <nlohmann/json.hpp>

namespace pg::content {
namespace {

using nlohmann::json;

json EntryJson(const ManifestEntry& e) {
    json j{{"name", e.Name},       {"file", e.File},     {"set", e.Set},
           {"icon", e.Icon},       {"title", e.Title},   {"category", e.Category},
           {"width", e.Width},     {"height", e.Height}, {"colors", e.Colors},
           {"difficulty", DifficultyName(e.Width * e.Height)}, {"licence", e.Licence}};
    // The member is left out when empty, and ReadEntry turns a missing date back into an empty
    // string, so entries without a date survive a round trip.
    if (!e.Date.empty()) j["date"] = e.Date;
    return j;
}

// A file named by the manifest is "FOLDER/NAME.png" or "NAME.png" with plain names only.
bool SafeRelativeFile(const std::string& file) {
    // One slash at most: "daily/a.png" has both parts checked, while "a/b/c.png" is refused
    // because of its second slash.
    auto slash = file.find('/');
    if (slash == std::string::npos) return files::IsSafeFileName(file);
    return file.find('/', slash + 1) == std::string::npos && files::IsSafeFileName(file.substr(0, slash)) &&
           files::IsSafeFileName(file.substr(slash + 1));
}

Result<ManifestEntry> ReadEntry(const json& j) {
    if (!j.is_object()) return Error("manifest entry is not an object");
    ManifestEntry e;
    // A missing member or one of another type becomes an empty string, or 0 for numbers, instead
    // of an exception. What an entry can't do without is checked at the end; a missing title, for
    // example, is accepted.
    auto text = [&](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // Only JSON integers count: a width written as 20.0 reads as 0 and the entry is then refused
    // for having no size.
    auto number = [&](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_number_integer() ? it->get<int>() : 0;
    };
    e.Name = text("name");
    e.File = text("file");
    e.Set = text("set");
    e.Icon = text("icon");
    e.Title = text("title");
    e.Category = text("category");
    e.Width = number("width");
    e.Height = number("height");
    e.Colors = number("colors");
    e.Licence = text("licence");
    e.Date = text("date");
    if (e.Name.empty() || !SafeRelativeFile(e.File)) return Error("manifest entry '" + e.Name + "' has a bad file name");
    if (e.Width <= 0 || e.Height <= 0) return Error("manifest entry '" + e.Name + "' has no size");
    return e;
}

// A missing list is read as an empty one, but a member of that name that isn't an array is an
// error.
Result<std::vector<ManifestEntry>> ReadList(const json& root, const char* key) {
    std::vector<ManifestEntry> out;
    auto it = root.find(key);
    if (it == root.end()) return out;
    if (!it->is_array()) return Error(std::string("manifest member '") + key + "' is not a list");
    for (const auto& item : *it) {
        PG_TRY(entry, ReadEntry(item));
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace

// A 20 x 20 picture has 400 cells and is already "easy"; 35 x 35 is 1225 and "midi"; 50 x 50 is
// 2500 and "hard".
const char* DifficultyName(int cells) {
    if (cells < 400) return "supereasy";
    if (cells <= 1224) return "easy";
    if (cells <= 2499) return "midi";
    return "hard";
}

// Set must match the set name stored in the source art, as LicenceOf in PictureSet.cpp looks it up
// by exact text. The same records fill the "licences" member.
const std::vector<SetLicence>& SetLicences() {
    static const std::vector<SetLicence> licences = {
        {"fluent-emoji-flat", "MIT", "Copyright (c) Microsoft Corporation", "licenses/fluent-emoji-flat-MIT.txt"},
        {"twemoji", "CC-BY-4.0", "Copyright 2019 Twitter, Inc and other contributors; 2023 onwards jdecked and other contributors",
         "licenses/twemoji-CC-BY-4.0.txt"},
    };
    return licences;
}

std::string ManifestJson(const Manifest& manifest) {
    json root;
    root["format"] = 1;
    json licences = json::object();
    for (const auto& l : SetLicences())
        licences[l.Set] = {{"licence", l.Licence}, {"copyright", l.Copyright}, {"notice", l.Notice}};
    root["licences"] = licences;
    root["tutorial"] = EntryJson(manifest.Tutorial);
    json library = json::array(), daily = json::array();
    for (const auto& e : manifest.Library) library.push_back(EntryJson(e));
    for (const auto& e : manifest.Daily) daily.push_back(EntryJson(e));
    root["library"] = std::move(library);
    root["daily"] = std::move(daily);
    // One entry a line keeps the file readable and its diffs small.
    std::string out = "{\n";
    bool first = true;
    // The keys are listed by hand because this JSON type keeps object members sorted by name,
    // which would put "daily" first and "tutorial" last.
    for (const char* key : {"format", "licences", "tutorial", "library", "daily"}) {
        out += first ? "" : ",\n";
        first = false;
        out += "  " + json(key).dump() + ": ";
        const json& v = root[key];
        if (v.is_array()) {
            out += "[\n";
            // Every entry but the last is followed by a comma, since JSON allows none before the
            // closing bracket. An empty list gives just the two brackets.
            for (std::size_t i = 0; i < v.size(); ++i) out += "    " + v[i].dump() + (i + 1 < v.size() ? ",\n" : "\n");
            out += "  ]";
        } else {
            out += v.dump();
        }
    }
    out += "\n}\n";
    return out;
}

Result<Manifest> ParseManifest(const std::string& text) {
    // With exceptions turned off, malformed text gives a discarded value, which is tested on the
    // next line.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return Error("the picture manifest is not a JSON object");
    Manifest m;
    // Without this member the tutorial keeps its default, empty entry; one that is present must
    // pass the same checks as the others.
    if (auto it = root.find("tutorial"); it != root.end()) {
        PG_TRY(tutorial, ReadEntry(*it));
        m.Tutorial = std::move(tutorial);
    }
    PG_TRY(library, ReadList(root, "library"));
    PG_TRY(daily, ReadList(root, "daily"));
    m.Library = std::move(library);
    m.Daily = std::move(daily);
    return m;
}

Result<Manifest> ReadManifest(const std::filesystem::path& path) {
    // The size limit passed is 64 MiB.
    PG_TRY(text, files::ReadText(path, 64u << 20));
    return ParseManifest(text);
}

} // namespace pg::content
