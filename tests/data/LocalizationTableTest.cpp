// The localisation table: reading it, its two stored forms, choosing a locale and the look-up
// fall-backs, through the manager the screens use.
#include "data/localization/LocalizationManager.h"
#include "data/storage/DocumentBytes.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pg {
namespace {

// A parse failure is reported with the text but still returns a table, because ASSERT cannot be
// used in a function with a return value.
std::shared_ptr<LockitInfo> Table(std::string_view json) {
    auto table = std::make_shared<LockitInfo>();
    EXPECT_TRUE(table->Parse(json)) << json;
    return table;
}

class LocalizationTable : public ::testing::Test {
protected:
    // Removes the shared manager after each test. The test without a table relies on this, as it
    // expects no instance at its start.
    void TearDown() override { LocalizationManager::DestroyInstance(); }
    // Use the returned reference before calling Init again, because a new table replaces the
    // manager.
    LocalizationManager& Init(std::shared_ptr<LockitInfo> table, std::string_view locale) {
        LocalizationManager::Init(std::move(table), locale);
        return *LocalizationManager::Instance();
    }
};

TEST_F(LocalizationTable, DeviceLocalesBecomeTableLocales) {
    // A locale that starts with ja has that code replaced wherever it occurs, so ja_JP-ja becomes
    // jp_JP-jp. In en-ja the language is en, and the text stays as it is. For zh just the language
    // changes and the region is kept.
    struct Case {
        const char* device;
        const char* current;
    } cases[] = {
        {"ja-JP", "jp-JP"}, {"ja", "jp"}, {"ja_JP-ja", "jp_JP-jp"}, {"zh-TW", "cn-TW"},
        {"zh_CN", "cn_CN"}, {"de-DE", "de-DE"}, {"en-ja", "en-ja"}, {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Init(Table(R"({"localization":{"en":{}}})"), c.device).CurrentLocale(), c.current) << c.device;
    }
}

TEST_F(LocalizationTable, LookUpFallsBackThroughLanguageThenEnglishThenTheKey) {
    auto table = Table(R"({"localization":{
        "en":{"tab":"Library","only_en":"English","empty_en":"","num":"seven"},
        "pt":{"tab":"Biblioteca","num":7},
        "jp":{"tab":"ライブラリ"},
        "de":{"tab":"Bibliothek"},
        "de-AT":{"tab":"Bücherei"}}})");
    // For pt-BR and only_en, the table has no pt-BR and its pt lacks the key, so the English text
    // answers. For x-de-AT the language part is x, which the table does not have; the de-AT
    // further on is not considered.
    struct Case {
        const char* locale;
        const char* key;
        const char* expected;
    } cases[] = {
        {"pt-BR", "tab", "Biblioteca"},       // the language part
        {"pt-BR", "only_en", "English"},      // then English
        {"pt_BR", "tab", "Biblioteca"},       // "_" as separator
        {"pt-BR", "num", "seven"},            // a number read as empty: falls back
        {"pt-BR", "empty_en", "empty_en"},    // empty English and nothing else: the key
        {"pt-BR", "missing", "missing"},
        {"ja-JP", "tab", "ライブラリ"},        // jp-JP, then jp
        {"de-AT", "tab", "Bücherei"},         // the exact locale first
        {"de-CH", "tab", "Bibliothek"},
        {"it-IT", "tab", "Library"},
        {"x-de-AT", "tab", "Library"},        // the part before the first "-" only
    };
    for (const Case& c : cases) {
        // The same table is shared by the managers made in this loop; what changes from case to
        // case is the locale.
        EXPECT_EQ(Init(table, c.locale).GetString(c.key), c.expected) << c.locale << " " << c.key;
    }
}

TEST_F(LocalizationTable, DefaultValueStandsInForMissingKeys) {
    auto& manager = Init(Table(R"({"localization":{"en":{"ok":"OK","same":"same"}}})"), "en");
    EXPECT_EQ(manager.GetString(std::string_view("ok"), "fallback"), "OK");
    EXPECT_EQ(manager.GetString(std::string_view("missing"), "fallback"), "fallback");
    // A missing key is answered with the key itself, so a text equal to its key cannot be told
    // from a missing one and gives way to the default.
    EXPECT_EQ(manager.GetString(std::string_view("same"), "fallback"), "fallback"); // text equals key
    // Without a key there is nothing to look up, and the default is the answer.
    EXPECT_EQ(manager.GetString(std::nullopt, "fallback"), "fallback");
}

TEST_F(LocalizationTable, FirstLocaleFollowsTheDocumentOrder) {
    // Puts ru before en on purpose: storage sorted by name would turn them round and fail the
    // checks below.
    auto table = Table(R"({"localization":{"ru":{"a":"А"},"en":{"a":"A"}}})");
    // The order survives both stored forms.
    LockitInfo again;
    ASSERT_TRUE(again.Parse(table->ToJson()));
    EXPECT_EQ(again.Locales(), (std::vector<std::string>{"ru", "en"}));
    auto bytes = storage::EncodeDocument(*table);
    ASSERT_TRUE(bytes.Ok());
    auto decoded = storage::DecodeDocument<LockitInfo>(bytes.Value());
    ASSERT_TRUE(decoded.Ok()) << decoded.Message();
    EXPECT_EQ(decoded.Value().Locales(), (std::vector<std::string>{"ru", "en"}));
}

TEST_F(LocalizationTable, ObjectGraphKeepsVersionLocaleAndTexts) {
    auto table = Table(R"({"localization":{"en":{"a":"A","b":""},"de":{"a":"Ä"}}})");
    // Larger than 32 bits can hold, so a narrower field in the stored form would show.
    table->Version = 1700000000123;
    table->CurrentLocale = "de-DE";
    auto bytes = storage::EncodeDocument(*table);
    ASSERT_TRUE(bytes.Ok());
    auto decoded = storage::DecodeDocument<LockitInfo>(bytes.Value());
    ASSERT_TRUE(decoded.Ok()) << decoded.Message();
    EXPECT_EQ(decoded.Value().Version, 1700000000123);
    EXPECT_EQ(decoded.Value().CurrentLocale, "de-DE");
    // Includes the empty text of b, which must be kept as an entry.
    EXPECT_EQ(decoded.Value().Localization, table->Localization);
    // The index operator uses the table's own CurrentLocale: de-DE is not in the table, so the
    // text comes from de.
    EXPECT_EQ(decoded.Value()["a"], "Ä");
}

TEST_F(LocalizationTable, ReadingIsLenient) {
    // Created before the parsing starts, since the skipped-locale message checked below is logged
    // during the loop.
    LogCapture log;
    struct Case {
        const char* json;
        bool parses;
        std::vector<std::string> locales;
    } cases[] = {
        {R"({"Localization":{"en":{"a":"A"}}})", true, {"en"}},                 // names without case
        {R"({"localization":{"en":"oops","de":{"a":"A"}}})", true, {"de"}},     // bad locale skipped
        {R"({"localization":[1,2]})", false, {}},                             // no collection: no table
        {R"({"other":1})", false, {}},
        {R"({"message":"Not Found"})", false, {}},
        {R"({"localization":null})", false, {}},
        {R"({"localization":{"en":"oops"}})", false, {}},                     // no readable locale
        {R"({"localization":{"en":{"a":null,"b":{},"c":[1]}}})", true, {"en"}},
        {R"([])", false, {}},
        {R"({"localization":)", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        LockitInfo table;
        EXPECT_EQ(table.Parse(c.json), c.parses) << c.json;
        // The locales are compared after a successful parse; for a refused text the result of
        // Parse is the whole check.
        if (c.parses) {
            EXPECT_EQ(table.Locales(), c.locales) << c.json;
        }
    }
    EXPECT_TRUE(log.Contains("[LockitInfo] locale en is not an object; skipped"));
    LockitInfo texts;
    ASSERT_TRUE(texts.Parse(R"({"localization":{"en":{"a":null,"b":{},"c":[1],"d":true}}})"));
    // None of these values is a string, so the look-up falls back to the key. Even true is not
    // turned into text.
    for (const char* key : {"a", "b", "c", "d"}) EXPECT_EQ(texts[key], key);
}

TEST_F(LocalizationTable, NoTableAndNoManagerStillAnswer) {
    EXPECT_EQ(LocalizationManager::Instance(), nullptr);
    // The static look-up works without a manager and answers with the key, so callers need no
    // check of their own.
    EXPECT_EQ(LocalizationManager::Text("library_tab"), "library_tab");
    // A manager without a table behaves the same way.
    auto& manager = Init(nullptr, "de-DE");
    EXPECT_EQ(manager.GetString("library_tab"), "library_tab");
    // A newer table replaces the manager.
    Init(Table(R"({"localization":{"en":{"library_tab":"Library"}}})"), "de-DE");
    // The table has no German, so de-DE falls back to the English text.
    EXPECT_EQ(LocalizationManager::Text("library_tab"), "Library");
}

} // namespace
} // namespace pg
