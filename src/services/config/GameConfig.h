#pragma once
// The configuration asset (assets/config/game_config.json): the default text of every tunable
// value, the content server's paths and the local file names, the locales, the first pictures of
// the library and the digit images.
#include "services/config/RemoteConfigs.h"
#include "base/Result.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

struct GameConfig {
    std::string AppleAppId;
    std::string TermsUrl;
    std::string PrivacyUrl;
    std::string ImageAfterGdpr; // kept for the asset; FirstImageAfterGdpr is what is used
    bool ReleaseTypeSwitcher = false;
    std::string TestSubUrl;

    // Content server paths ({0} is the one placeholder of a format) and local file names.
    std::string DefaultServerApiUrl;
    std::string SubUrlByRT;
    std::string ServerVersionsSuburl;
    std::string ServerServersSuburl;
    std::string ServerPagesSuburl;
    std::string ServerPageSuburlFormat;
    std::string ServerImageSuburlFormat;
    std::string ServerLockitSuburl;
    std::string MetaSubUrl;
    std::string StreamingAssetsListFile;
    std::string ServersFileName;
    std::string LibraryFileName;
    std::string ImageFileNameFormat;
    std::string PagesFileName;
    std::string PageFileNameFormat;
    std::string LockitFileName;

    std::vector<std::string> PreorderedImagesNew; // "preorderedImages" in the asset
    std::vector<std::string> PreorderedImagesOldUser;
    std::vector<std::string> Locales;
    std::string EditorLocale = "ru-blr";
    std::map<RemoteConfigs, std::string> RemoteConfigDefaultValues;
    std::vector<std::string> Letters; // digit images 0..9, paths under the assets folder

    static constexpr std::string_view kTutorialPictureKey = "1643264137996";
    static constexpr std::string_view kNoTutorialPictureKey = "000";

    std::optional<std::string> GetRemoteConfigValue(RemoteConfigs key) const;

    // The picture opened right after consent on the first session.
    static std::string FirstImageAfterGdpr(std::int32_t tutorialPicture);
    // The built-in order of the first pictures: the older players' list when userVersion17, else
    // the new one; either way with the first picture moved to its front.
    std::vector<std::string> PreorderedImages(bool userVersion17, std::int32_t tutorialPicture) const;

    // Members that are missing or of the wrong type keep their defaults (a wrong one is logged);
    // only text that is not a JSON object at all is an error.
    static Result<GameConfig> Parse(std::string_view json);
    static Result<GameConfig> LoadFile(const std::filesystem::path& file);
    // The shipped asset; when it cannot be read the error is logged and an empty config is used.
    static GameConfig LoadDefault();
    static std::filesystem::path DefaultFile(); // config/game_config.json in the assets folder
};

} // namespace pg
