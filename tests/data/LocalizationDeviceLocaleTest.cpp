// The device locale on the desktop: from the environment, or the program's override.
#include "data/localization/DeviceLocale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pg {
namespace {

TEST(LocalizationDeviceLocale, EnvironmentVariablesInOrderOfPrecedence) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* expected;
    } cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de-DE"},
        {{{"LANG", "fr_CA.ISO-8859-1@euro"}}, "fr-CA"},
        {{{"LANG", "pt"}}, "pt"},
        {{{"LC_MESSAGES", "es_ES.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "es-ES"},
        {{{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "es_ES"}, {"LANG", "de_DE"}}, "ru-RU"},
        {{{"LC_ALL", ""}, {"LANG", "de_DE"}}, "de-DE"},           // empty counts as unset
        {{{"LC_ALL", "C"}, {"LANG", "de_DE"}}, "en"},             // LC_ALL decides, and C has no language
        {{{"LANG", "C.UTF-8"}}, "en"},
        {{{"LANG", "POSIX"}}, "en"},
        {{{"LANG", "../../etc"}}, "en"},
        {{}, "en"},
        // LANGUAGE is a list in order of preference and comes before the locale variables...
        {{{"LANGUAGE", "de_AT:de:en"}, {"LANG", "en_US.UTF-8"}}, "de-AT"},
        {{{"LANGUAGE", ":../x:fr"}, {"LC_ALL", "en_GB.UTF-8"}}, "fr"},
        {{{"LANGUAGE", ""}, {"LANG", "es_ES.UTF-8"}}, "es-ES"},
        // ...but only once a locale other than C is set, as gettext reads it.
        {{{"LANGUAGE", "de"}, {"LANG", "C"}}, "en"},
        {{{"LANGUAGE", "de"}}, "en"},
    };
    for (const Case& c : cases) {
        auto getenv = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(LocaleFromEnvironment(getenv), c.expected) << c.expected;
    }
}

TEST(LocalizationDeviceLocale, OverrideTakesOnlyWellFormedLanguageTags) {
    struct Case {
        const char* tag;
        const char* locale; // null: refused
    } cases[] = {
        {"de", "de"}, {"de-DE", "de-DE"}, {"de_at", "de-AT"}, {"FR-ca", "fr-CA"}, {"es-419", "es-419"},
        {"fil", "fil"}, {"xx", "xx"}, {"zz_ZZ", "zz-ZZ"}, // well-formed, though no table has them
        {"deutsch", nullptr}, {"12", nullptr}, {"d", nullptr}, {"de.DE", nullptr}, {"de-DE-x", nullptr},
        {"de_DE.UTF-8", nullptr}, {"de-", nullptr}, {"de-D", nullptr}, {"de-1234", nullptr}, {"de DE", nullptr},
        {"-DE", nullptr}, {"../de", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(SetDeviceLocaleOverride(c.tag), c.locale != nullptr);
        // A refused tag has no locale to compare with, and comparing a string with a null pointer
        // would be undefined.
        if (c.locale) {
            EXPECT_EQ(DeviceLocale(), c.locale);
        }
    }
    // An override left by the loop would otherwise carry into the next test of the same process.
    SetDeviceLocaleOverride("");
}

TEST(LocalizationDeviceLocale, OverrideWinsUntilCleared) {
    EXPECT_TRUE(SetDeviceLocaleOverride("ja-JP"));
    EXPECT_EQ(DeviceLocale(), "ja-JP");
    EXPECT_FALSE(SetDeviceLocaleOverride("de DE"));
    EXPECT_TRUE(SetDeviceLocaleOverride(""));
    // The expected value is computed, since the environment differs from machine to machine.
    EXPECT_EQ(DeviceLocale(), LocaleFromEnvironment([](const char* name) { return std::getenv(name); }));
}

} // namespace
} // namespace pg
