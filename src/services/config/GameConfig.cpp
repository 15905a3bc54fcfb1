#include "services/config/GameConfig.h"

#include "base/Log.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pg {
namespace {

using Json = nlohmann::json;

// One row ties a JSON name to a pointer to a GameConfig member, so a new text setting needs a
// field and a row but no new parsing code. The JSON name is matched exactly, case included.
struct TextMember {
    const char* Name;
    std::string GameConfig::*Field;
};

constexpr TextMember kTextMembers[] = {
    {"AppleAppId", &GameConfig::AppleAppId},
    {"TermsUrl", &GameConfig::TermsUrl},
    {"PrivacyUrl", &GameConfig::PrivacyUrl},
    {"imageAfterGdpr", &GameConfig::ImageAfterGdpr},
    {"testSubUrl", &GameConfig::TestSubUrl},
    {"DefaultServerApiUrl", &GameConfig::DefaultServerApiUrl},
    {"SubUrlByRT", &GameConfig::SubUrlByRT},
    {"ServerVersionsSuburl", &GameConfig::ServerVersionsSuburl},
    {"ServerServersSuburl", &GameConfig::ServerServersSuburl},
    {"ServerPagesSuburl", &GameConfig::ServerPagesSuburl},
    {"ServerPageSuburlFormat", &GameConfig::ServerPageSuburlFormat},
    {"ServerImageSuburlFormat", &GameConfig::ServerImageSuburlFormat},
    {"ServerLockitSuburl", &GameConfig::ServerLockitSuburl},
    {"MetaSubUrl", &GameConfig::MetaSubUrl},
    {"StreamingAssetsListFile", &GameConfig::StreamingAssetsListFile},
    {"ServersFileName", &GameConfig::ServersFileName},
    {"LibraryFileName", &GameConfig::LibraryFileName},
    {"ImageFileNameFormat", &GameConfig::ImageFileNameFormat},
    {"PagesFileName", &GameConfig::PagesFileName},
    {"PageFileNameFormat", &GameConfig::PageFileNameFormat},
    {"LockitFileName", &GameConfig::LockitFileName},
    {"EditorLocale", &GameConfig::EditorLocale},
};

struct ListMember {
    const char* Name;
    std::vector<std::string> GameConfig::*Field;
};

constexpr ListMember kListMembers[] = {
    {"preorderedImages", &GameConfig::PreorderedImagesNew},
    {"preorderedImagesOldUser", &GameConfig::PreorderedImagesOldUser},
    {"Locales", &GameConfig::Locales},
    {"Letters", &GameConfig::Letters},
};

void Skip(std::string_view member, std::string_view why) {
    Log::Warning("[GameConfig] skipping " + std::string(member) + ": " + std::string(why));
}

// Numbers and booleans are accepted for a default and kept as their JSON text.
std::optional<std::string> DefaultText(const Json& value) {
    // Strings are taken with get because dump would keep the JSON quotes around them. A number has
    // no quotes to lose, so 30 becomes the text 30.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

} // namespace

std::optional<std::string> GameConfig::GetRemoteConfigValue(RemoteConfigs key) const {
    // Uses find so that a key without a default stays distinct from one whose default is an empty
    // text.
    auto it = RemoteConfigDefaultValues.find(key);
    if (it == RemoteConfigDefaultValues.end()) return std::nullopt;
    return it->second;
}

std::string GameConfig::FirstImageAfterGdpr(std::int32_t tutorialPicture) {
    // Any value other than 0, negative ones included, selects the tutorial key.
    return std::string(tutorialPicture != 0 ? kTutorialPictureKey : kNoTutorialPictureKey);
}

std::vector<std::string> GameConfig::PreorderedImages(bool userVersion17, std::int32_t tutorialPicture) const {
    // Works on a copy, so the lists in the config keep their own order.
    std::vector<std::string> list = userVersion17 ? PreorderedImagesOldUser : PreorderedImagesNew;
    std::string first = FirstImageAfterGdpr(tutorialPicture);
    // All occurrences are removed before the insertion, so the first picture appears exactly once.
    // With tutorialPicture 0, the list 5, 000, 7 becomes 000, 5, 7. A list without that picture
    // grows by one, and an empty list ends up holding it alone.
    std::erase(list, first);
    list.insert(list.begin(), first);
    return list;
}

Result<GameConfig> GameConfig::Parse(std::string_view text) {
    // The false argument turns off exceptions: malformed text yields a discarded value, which the
    // next line checks.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) return Error("game config is not valid JSON");
    if (!root.is_object()) return Error("game config is not a JSON object");

    GameConfig config;
    for (const auto& m : kTextMembers) {
        auto it = root.find(m.Name);
        // Absence is not logged. The field keeps its initial value, which for EditorLocale is
        // ru-blr. A JSON null counts as present and is reported as a wrong type.
        if (it == root.end()) continue;
        if (it->is_string()) config.*m.Field = it->get<std::string>();
        else Skip(m.Name, "not a text");
    }
    for (const auto& m : kListMembers) {
        auto it = root.find(m.Name);
        if (it == root.end()) continue;
        if (!it->is_array()) {
            Skip(m.Name, "not a list");
            continue;
        }
        auto& list = config.*m.Field;
        // A bad item is dropped alone and the rest keep their order, so later entries move up: a,
        // 5, b gives a list of two with b at index 1.
        for (const auto& item : *it)
            if (item.is_string()) list.push_back(item.get<std::string>());
            else Skip(m.Name, "an item is not a text");
    }
    if (auto it = root.find("releaseTypeSwitcher"); it != root.end()) {
        if (it->is_boolean()) config.ReleaseTypeSwitcher = it->get<bool>();
        else Skip("releaseTypeSwitcher", "not a boolean");
    }
    if (auto it = root.find("remoteConfigDefaultValues"); it != root.end()) {
        if (!it->is_object()) {
            Skip("remoteConfigDefaultValues", "not an object");
        } else {
            for (const auto& [name, value] : it->items()) {
                auto key = RemoteConfigFromName(name);
                auto valueText = DefaultText(value);
                if (!key) Skip("remoteConfigDefaultValues." + name, "unknown key");
                else if (!valueText) Skip("remoteConfigDefaultValues." + name, "not a text or number");
                else config.RemoteConfigDefaultValues[*key] = *valueText;
            }
        }
    }
    return config;
}

Result<GameConfig> GameConfig::LoadFile(const std::filesystem::path& file) {
    PG_TRY(text, files::ReadText(file, 4 << 20));
    auto config = Parse(text);
    // Parse sees only the text, so the file's path is put in front of its message here.
    if (!config) return Error(file.string() + ": " + config.Message());
    return config;
}

std::filesystem::path GameConfig::DefaultFile() { return paths::AssetsFolder() / "config" / "game_config.json"; }

GameConfig GameConfig::LoadDefault() {
    auto config = LoadFile(DefaultFile());
    if (config) return std::move(config).Value();
    Log::Error("[GameConfig] " + config.Message() + "; using empty defaults");
    return GameConfig();
}

} // namespace pg
