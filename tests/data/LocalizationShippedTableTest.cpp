// The game's own localisation table: the source the content build publishes and the copy shipped
// in assets/ hold the same texts, every locale has every key, and every key the game asks for is
// there.
#include "data/localization/LabelText.h"
#include "data/localization/LockitInfo.h"
#include "data/storage/DocumentBytes.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace pg {
namespace {

// Both paths start from the source directory given at build time, so the working directory of the
// test run does not matter.
const std::filesystem::path kSource = std::filesystem::path(PIXELGEM_SOURCE_DIR) / "content/localization/lockit.json";
const std::filesystem::path kShipped = std::filesystem::path(PIXELGEM_SOURCE_DIR) / "assets/lockit.json";

// Uses EXPECT because ASSERT cannot return from a function that yields a value. If reading fails,
// the caller gets an empty table and its own checks fail as well.
LockitInfo Source() {
    LockitInfo table;
    auto text = files::ReadText(kSource);
    EXPECT_TRUE(text.Ok()) << kSource;
    if (text.Ok()) {
        EXPECT_TRUE(table.Parse(text.Value()));
    }
    return table;
}

// The keys the game builds or names in code.
std::vector<std::string> GameKeys() {
    // Keys written out in full; the numbered families are appended below. A key absent from this
    // function is not checked against the table.
    std::vector<std::string> keys = {
        "error_create_picture", "cam_decline_permission", "camera_no_exists", "library_decline_permission",
        "gratz_complete_count", "continue", "next_picture", "tutor_win_but", "today", "watch_video",
        "local_daily_0_title", "local_daily_0_body", "bonuses_empty", "toast_data_not_writable",
        "date_day_month", "date_day_month_year", "date_month_year", "settings_reminders_note",
        "notification_open", "gdpr_option_ads", "gdpr_option_analytics", "house_ad_title", "house_ad_paint",
        "house_ad_paint_next", "house_ad_waiting", "house_ad_paint_it", "house_ad_new_picture", "house_ad_promo",
        "house_ad_reward_in", "house_ad_reward_earned", "house_ad_collect",
    };
    for (int i = 0; i <= 5; ++i) keys.push_back("gratz_complete_" + std::to_string(i));
    for (int month = 1; month <= 12; ++month) keys.push_back("month_name_" + std::to_string(month));
    // The reminder plan: groups with their number of text variants, and the one-hour reminder.
    const std::pair<const char*, int> groups[] = {{"local_1d", 8}, {"local_2d", 8}, {"local_4d", 2}, {"local_6d", 2}, {"local_9d", 2}};
    // Builds names such as local_1d_1_title and local_9d_2_body: 22 variants with two parts each,
    // so 44 keys. The parentheses make a std::string first, since two character pointers cannot be
    // added.
    for (const auto& [group, variants] : groups)
        for (int v = 1; v <= variants; ++v)
            for (const char* part : {"_title", "_body"}) keys.push_back(group + ("_" + std::to_string(v)) + part);
    // Eight keys, from local_0d_1_title to local_0d_unfinished_2_body.
    for (const char* suffix : {"", "_unfinished"})
        for (int v = 1; v <= 2; ++v)
            for (const char* part : {"title", "body"})
                keys.push_back(std::string("local_0d") + suffix + "_" + std::to_string(v) + "_" + part);
    return keys;
}

// Collects the numbered placeholders of a text, such as {0}. A set is used because a translation
// may need them in another order; repeats are not counted either.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> found;
    // Continues one character after the last opening brace and not after the closing one, so in
    // "{a{0}}" the inner {0} is still found.
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        std::size_t close = text.find('}', open);
        // With no closing brace after this point, later opening braces cannot have one either.
        if (close == std::string::npos) break;
        std::string inside = text.substr(open + 1, close - open - 1);
        // Empty braces and names are ordinary text here; just digits make a placeholder.
        if (!inside.empty() && inside.find_first_not_of("0123456789") == std::string::npos)
            found.insert(text.substr(open, close - open + 1));
    }
    return found;
}

TEST(LocalizationShippedTable, EveryLocaleHasEveryKeyWithTheSamePlaceholders) {
    LockitInfo table = Source();
    ASSERT_EQ(table.Locales(), (std::vector<std::string>{"en", "de", "fr"}));
    const LockitInfo::Texts& english = table.Localization.at("en");
    for (const std::string& locale : table.Locales()) {
        const LockitInfo::Texts& texts = table.Localization.at(locale);
        // Equal sizes together with the look-ups below prove that the key sets are the same.
        // Without this check, a locale could carry extra keys unnoticed.
        EXPECT_EQ(texts.size(), english.size()) << locale;
        for (const auto& [key, text] : english) {
            const std::string* translated = table.Find(locale, key);
            // Must stop the test here, since the next line dereferences the pointer.
            ASSERT_NE(translated, nullptr) << locale << " lacks " << key;
            EXPECT_EQ(Placeholders(*translated), Placeholders(text)) << locale << " " << key;
        }
    }
    // English is enough, because the loop above has shown that the other locales have the same
    // keys.
    for (const std::string& key : GameKeys()) EXPECT_NE(table.Find("en", key), nullptr) << key;
    // Guards the helper itself: if it found nothing in any text, the comparisons above would pass
    // without checking anything.
    EXPECT_EQ(Placeholders(english.at("gratz_complete_count")), std::set<std::string>{"{0}"});
}

// Each language writes a day in its own order through its patterns and month names.
TEST(LocalizationShippedTable, DatesFollowEachLanguagesPattern) {
    LockitInfo table = Source();
    struct Case {
        const char* Locale;
        const char* Pattern;
        const char* Expected;
    } cases[] = {
        {"en", "date_day_month", "January 4"},       {"de", "date_day_month", "4. Januar"},
        {"fr", "date_day_month", "4 janvier"},       {"en", "date_day_month_year", "January 4,\n2027"},
        {"de", "date_day_month_year", "4. Januar\n2027"}, {"de", "date_month_year", "Januar 2027"},
        {"fr", "date_month_year", "janvier 2027"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> months;
        // Filled from month 1 upwards, so January is at index 0.
        for (int m = 1; m <= 12; ++m) months.push_back(*table.Find(c.Locale, "month_name_" + std::to_string(m)));
        const std::string* pattern = table.Find(c.Locale, c.Pattern);
        ASSERT_NE(pattern, nullptr) << c.Locale << " " << c.Pattern;
        // The day 4 has one digit, which shows that these patterns write it without a leading
        // zero.
        EXPECT_EQ(text::FormatDate(*pattern, 2027, 1, 4, months), c.Expected) << c.Locale << " " << c.Pattern;
    }
}

TEST(LocalizationShippedTable, DatePatternLettersAndQuotedText) {
    const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::pair<const char*, const char*> cases[] = {
        {"dd.MM.yyyy", "04.03.2027"}, {"d/M/yy", "4/3/27"},      {"'day' d 'of' MMMM", "day 4 of Mar"},
        {"d 'o''clock' ''", "4 o'clock '"}, {"MMMM", "Mar"}, {"'unclosed d", "unclosed d"},
    };
    // For 4 March 2027, dd gives 04 and d gives 4, while MMMM takes the third name. Quoted letters
    // are copied as they stand, a doubled quote gives one quote, and an unclosed quote runs to the
    // end, so its d stays a letter.
    for (const auto& [pattern, expected] : cases) EXPECT_EQ(text::FormatDate(pattern, 2027, 3, 4, months), expected) << pattern;
    // A month outside the names shows its number.
    EXPECT_EQ(text::FormatDate("MMMM", 2027, 13, 4, months), "13");
}

TEST(LocalizationShippedTable, ShippedCopyHoldsTheSourceTexts) {
    auto bytes = files::ReadAll(kShipped);
    ASSERT_TRUE(bytes.Ok()) << kShipped;
    // The shipped copy goes through the document decoder, whereas the source is parsed as JSON
    // text. The comparison is therefore between the two tables in memory, not between file bytes.
    auto shipped = storage::DecodeDocument<LockitInfo>(bytes.Value());
    ASSERT_TRUE(shipped.Ok()) << shipped.Message();
    LockitInfo source = Source();
    // Compared as a list, so the order of the locales must match too.
    EXPECT_EQ(shipped.Value().Locales(), source.Locales());
    EXPECT_TRUE(shipped.Value().Localization == source.Localization)
        << "assets/lockit.json is stale: rebuild it from content/localization/lockit.json";
}

} // namespace
} // namespace pg
