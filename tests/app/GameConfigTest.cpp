/*
 * Checks how the game's settings are read from JSON and how the list of preordered pictures is
 * built. The shipped asset must load without a single log line, and a small hand-made text shows
 * which bad members are dropped and logged. Both of these tests start a LogCapture before parsing,
 * because the logged lines are part of what they compare.
 */
#include "services/config/GameConfig.h"
#include "base/Log.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

using namespace pg;

TEST(GameConfig, ShippedAssetHasEveryKeyAndEveryPath) {
    paths::SetAssetsFolder(std::filesystem::path(PIXELGEM_SOURCE_DIR) / "assets");
    LogCapture log;
    auto config = GameConfig::LoadFile(GameConfig::DefaultFile());
    ASSERT_TRUE(config.Ok()) << config.Message();
    EXPECT_TRUE(log.Lines().empty());
    for (const auto& info : kRemoteConfigKeys) EXPECT_TRUE(config->GetRemoteConfigValue(info.Key)) << info.Name;
    for (const std::string* format : {&config->ServerPageSuburlFormat, &config->ServerImageSuburlFormat,
                                      &config->PageFileNameFormat, &config->ImageFileNameFormat}) {
        // Both checks are needed: find and rfind also agree when the placeholder is absent, since
        // both then give npos.
        EXPECT_NE(format->find("{0}"), std::string::npos) << *format;
        EXPECT_EQ(format->find("{0}"), format->rfind("{0}")) << *format;
    }
    for (const std::string* path : {&config->ServersFileName, &config->LibraryFileName, &config->PagesFileName,
                                    &config->LockitFileName, &config->ServerPagesSuburl, &config->MetaSubUrl})
        EXPECT_FALSE(path->empty());
    EXPECT_EQ(config->Letters.size(), 10u);
    EXPECT_FALSE(config->Locales.empty());
}

TEST(GameConfig, BadMembersAreSkippedAndTheRestIsKept) {
    LogCapture log;
    auto config = GameConfig::Parse(R"({
        "TermsUrl": 5, "PrivacyUrl": "p", "Locales": ["en", 3, "de"], "releaseTypeSwitcher": true,
        "remoteConfigDefaultValues": {"inter_time_delay": 60, "no_such_key": "1", "ab_test_name": "t",
                                      "picture_order": null}})");
    ASSERT_TRUE(config.Ok());
    EXPECT_EQ(config->TermsUrl, "");
    EXPECT_EQ(config->PrivacyUrl, "p");
    EXPECT_EQ(config->Locales, (std::vector<std::string>{"en", "de"}));
    EXPECT_TRUE(config->ReleaseTypeSwitcher);
    EXPECT_EQ(config->EditorLocale, "ru-blr");
    EXPECT_EQ(config->GetRemoteConfigValue(RemoteConfigs::inter_time_delay), "60");
    EXPECT_EQ(config->GetRemoteConfigValue(RemoteConfigs::ab_test_name), "t");
    EXPECT_FALSE(config->GetRemoteConfigValue(RemoteConfigs::picture_order));
    // One line for each dropped item: the numeric TermsUrl, the 3 in Locales, the unknown key and
    // the null picture_order. The number 60 is turned into text, and the absent EditorLocale keeps
    // its default without a line.
    EXPECT_EQ(log.Lines().size(), 4u);

    EXPECT_FALSE(GameConfig::Parse("[1, 2]").Ok());
    EXPECT_FALSE(GameConfig::Parse("{").Ok());
}

TEST(GameConfig, FirstPictureHeadsThePreorderedList) {
    GameConfig config;
    // The tutorial picture stands in the middle so that a non-zero Tutorial has to move it to the
    // front, not repeat it. With 0 the head is "000" and the list follows unchanged.
    config.PreorderedImagesNew = {"a", "1643264137996", "b"};
    config.PreorderedImagesOldUser = {"old"};
    struct Case {
        bool OldUser;
        int Tutorial;
        std::vector<std::string> Expected;
    } cases[] = {
        {false, 0, {"000", "a", "1643264137996", "b"}},
        {false, 1, {"1643264137996", "a", "b"}},
        {false, -7, {"1643264137996", "a", "b"}},
        {true, 0, {"000", "old"}},
    };
    for (const auto& c : cases) EXPECT_EQ(config.PreorderedImages(c.OldUser, c.Tutorial), c.Expected);
    EXPECT_EQ(GameConfig::FirstImageAfterGdpr(0), "000");
    EXPECT_EQ(GameConfig::FirstImageAfterGdpr(2), "1643264137996");
}
