/*
 * Checks the typed preference objects over an in-memory store, and the DateTime type that one of
 * them holds. The cases write through one side and read through the other, raw store or preference
 * object, so that the stored encoding itself is tested. A preference object keeps its first read,
 * so cases that try several stored values build a new object for each. The DateTime cases need no
 * store, and ZoneScope fixes the time zone where the conversion between local and universal time
 * matters.
 */
#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace pg;
using namespace pg::prefs;

namespace {

class Prefs : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so no case sees the keys of another. The
    // preference objects go on using this store after construction; as locals of the test body
    // they end before it does.
    std::unique_ptr<SqlitePreferenceStore> store_ = SqlitePreferenceStore::OpenInMemory();
};

// Runs the body with the process's time zone set to a POSIX zone description.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz) {
        // The old value is copied, because the pointer from getenv may not survive the setenv
        // below. hadOld_ tells an unset TZ from an empty one, so that the destructor can restore
        // either.
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
            hadOld_ = true;
        }
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // Runs even when an assertion leaves the test early. tzset must follow the change of the
    // environment, so that the C library takes up the restored zone.
    ~ZoneScope() {
        if (hadOld_) {
            ::setenv("TZ", old_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

// The gap before Blue shows that the number is stored and not the position: Blue goes into the
// store as 7, not 2.
enum class Colour { Red = 0, Green = 1, Blue = 7 };

} // namespace

TEST_F(Prefs, IntDefaultIsNotStoredUntilSetAndEqualSetRaisesNothing) {
    PrefsInt count(*store_, "count");
    int changes = 0;
    count.OnChange.Add([&] { ++changes; });
    EXPECT_EQ(count.Value(), 0);
    EXPECT_FALSE(store_->HasKey("count"));
    // Set writes the key even though the value equals the default, because until now nothing was
    // stored. OnChange stays silent, since the value was 0 before and after.
    count.Set(0);
    EXPECT_EQ(store_->GetInt("count"), 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(Prefs, ChangedValueIsStoredAndAnnouncedOnce) {
    ASSERT_TRUE(store_->SetInt("n", 3).Ok());
    PrefsInt n(*store_, "n");
    int changes = 0;
    n.OnChange.Add([&] { ++changes; });
    n.Set(5);
    n.Set(5);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store_->GetInt("n"), 5);
    // 5 + 2 = 7 and 7 - 1 = 6 are two real changes, which bring the count from 1 to 3.
    n.Increment(2);
    n.Decrement(1);
    EXPECT_EQ(store_->GetInt("n"), 6);
    EXPECT_EQ(changes, 3);
}

TEST_F(Prefs, FirstReadIsCachedSoLaterOutsideWritesAreNotSeen) {
    PrefsString name(*store_, "name", "none");
    EXPECT_EQ(name.Value(), "none");
    ASSERT_TRUE(store_->SetText("name", "changed"));
    EXPECT_EQ(name.Value(), "none");
    // A new object has no earlier read to hold on to, so it sees the outside write.
    EXPECT_EQ(PrefsString(*store_, "name").Value(), "changed");
}

TEST_F(Prefs, BoolIsTrueOnlyForStoredOneAndAutoSaveWritesTheDefault) {
    struct Case {
        std::optional<int> Stored;
        bool Default, Expected;
    } cases[] = {{1, false, true}, {0, true, false}, {2, true, false}, {-1, true, false}, {std::nullopt, true, true}};
    // A stored number other than 1 reads as false even when the default is true, as 2 and -1 show.
    // The default counts only when the key is missing.
    for (const auto& c : cases) {
        store_->DeleteAll().Ok();
        if (c.Stored) {
            ASSERT_TRUE(store_->SetInt("b", *c.Stored).Ok());
        }
        // 99 stands for "nothing stored" in the failure message, as no case stores that number.
        EXPECT_EQ(PrefsBool(*store_, "b", c.Default).Value(), c.Expected) << c.Stored.value_or(99);
    }
    store_->DeleteAll().Ok();
    PrefsBool saved(*store_, "auto", true, true);
    EXPECT_TRUE(saved.Value());
    EXPECT_EQ(store_->GetInt("auto"), 1);
}

TEST_F(Prefs, EncodingsInTheStore) {
    PrefsFloat volume(*store_, "volume", 1.0f);
    volume.Set(0.1f);
    // The text has twenty decimals. 0.1f is really 0.100000001490116119384765625, so the digits
    // show the float's exact value, cut off by rounding, and not the shorter 0.1.
    EXPECT_EQ(store_->GetText("volume"), "0.10000000149011611938");
    PrefsFloat negative(*store_, "neg");
    negative.Set(-2.5f);
    EXPECT_EQ(store_->GetText("neg"), "-2.50000000000000000000");

    PrefsEnum<Colour> colour(*store_, "colour", Colour::Red);
    colour.Set(Colour::Blue);
    EXPECT_EQ(store_->GetInt("colour"), 7);

    PrefsBool flag(*store_, "flag");
    flag.Set(true);
    EXPECT_EQ(store_->GetInt("flag"), 1);

    PrefsDateTime when(*store_, "when");
    DateTime utc = DateTime::FromParts(2024, 3, 10, 12, 30, 0, DateTimeKind::Utc);
    when.Set(utc);
    // Bit 62 marks a universal time. The ticks of every date up to year 9999 stay below 2^62, so
    // the mark never overlaps them.
    EXPECT_EQ(store_->GetText("when"), std::to_string(utc.Ticks | (std::int64_t{1} << 62)));
}

TEST_F(Prefs, StoredTextThatDoesNotParseReadsAsTheDefault) {
    struct Case {
        const char* Text;
        float Expected;
    } floats[] = {{"2.5", 2.5f}, {" 0.75 ", 0.75f}, {"abc", 9.0f}, {"1,5", 9.0f}, {"", 9.0f}, {"3.0x", 9.0f}};
    // None of the texts means 9, so a 9 shows that the default was taken. Blanks around a number
    // are allowed, but a comma or a trailing letter rejects the whole text instead of yielding the
    // leading 1 or 3.
    for (const auto& c : floats) {
        ASSERT_TRUE(store_->SetText("f", c.Text).Ok());
        EXPECT_EQ(PrefsFloat(*store_, "f", 9.0f).Value(), c.Expected) << c.Text;
    }
    // An integer under a float key is another kind: missing, so the default.
    ASSERT_TRUE(store_->SetInt("f", 4).Ok());
    EXPECT_EQ(PrefsFloat(*store_, "f", 9.0f).Value(), 9.0f);

    DateTime fallback = DateTime::FromParts(1999, 1, 1);
    // The last text does fit a signed 64-bit integer. Its lower 62 bits, however, give 2^62 - 1
    // ticks, which lies far beyond year 9999, so it is refused as a date and not as a number.
    for (const char* text : {"not a number", "12x", "", "9223372036854775807"}) {
        ASSERT_TRUE(store_->SetText("d", text).Ok());
        EXPECT_EQ(PrefsDateTime(*store_, "d", fallback).Value(), fallback) << text;
    }
}

TEST_F(Prefs, DateTimeRoundTripsEveryKindThroughTheBinaryForm) {
    // POSIX zone descriptions count west of Greenwich as positive, so -3 means three hours ahead
    // of universal time. 01:00 on 1 January 2024 is therefore 22:00 on 31 December 2023 in
    // universal time.
    ZoneScope zone("<+03>-3");
    DateTime local = DateTime::FromParts(2024, 1, 1, 1, 0, 0, DateTimeKind::Local);
    // A local time is stored as its universal ticks with the high bit set.
    std::int64_t binary = local.ToBinary();
    // The cast to unsigned keeps the shift from dragging the sign bit along; the top two bits are
    // then 10, which is 2.
    EXPECT_EQ(static_cast<std::uint64_t>(binary) >> 62, 2u);
    EXPECT_EQ(binary & ((std::int64_t{1} << 62) - 1), local.Ticks - 3 * 3600 * DateTime::TicksPerSecond);
    // Just after year 1 the universal ticks go negative and wrap by 2^62.
    DateTime early{3600 * DateTime::TicksPerSecond, DateTimeKind::Local};
    // For the early time the universal ticks are 1 h - 3 h = -2 h, so reading has to undo the
    // wrap. The last two times have equal ticks and differ only in Kind, so they show that Kind
    // itself is kept.
    for (DateTime d : {local, early, DateTime::FromParts(2020, 6, 1, 8, 0, 0, DateTimeKind::Utc),
                       DateTime::FromParts(2020, 6, 1, 8, 0, 0, DateTimeKind::Unspecified)}) {
        PrefsDateTime(*store_, "when").Set(d);
        PrefsDateTime read(*store_, "when");
        EXPECT_EQ(read.Value().Ticks, d.Ticks);
        EXPECT_EQ(read.Value().Kind, d.Kind);
    }
}

TEST(DateTime, CalendarFields) {
    DateTime d = DateTime::FromParts(2024, 3, 10, 23, 59, 58);
    EXPECT_EQ(d.DayOfWeek(), 0); // a Sunday
    EXPECT_EQ(d.AddDays(6).DayOfWeek(), 6);
    EXPECT_EQ(d.Date(), DateTime::FromParts(2024, 3, 10));
    // Two seconds after 23:59:58 is midnight, so the addition has to carry into the next day.
    EXPECT_EQ(d.AddSeconds(2), DateTime::FromParts(2024, 3, 11));
    EXPECT_EQ(DateTime::FromParts(1970, 1, 1, 0, 0, 1).UnixSeconds(), 1);
    EXPECT_EQ(DateTime::FromUnixSeconds(1'700'000'000).ToInvariantText(), "11/14/2023 22:13:20");
    EXPECT_EQ(DateTime::MinValue().DayOfWeek(), 1); // 0001-01-01 was a Monday
}

TEST(DateTime, IsoLocalTextGivesALocalTimeOrNothing) {
    struct Case {
        const char* Text;
        std::optional<DateTime> Expected;
    };
    // Seconds may be left out and a blank may stand for the T, but the time itself is required and
    // each field needs its full width. The text "+027" is there because a general number parser
    // would take the sign and read 27.
    const Case cases[] = {
        {"2027-01-04T12:00", DateTime::FromParts(2027, 1, 4, 12, 0, 0)},
        {"2028-02-29T23:59:59", DateTime::FromParts(2028, 2, 29, 23, 59, 59)},
        {"2031-03-15 08:05", DateTime::FromParts(2031, 3, 15, 8, 5, 0)},
        {"2027-02-29T12:00", std::nullopt}, // not a leap year
        {"2027-13-01T00:00", std::nullopt},
        {"2027-01-04T24:00", std::nullopt},
        {"2027-01-04", std::nullopt},
        {"2027-01-04T12:00:00Z", std::nullopt},
        {"2027-1-4T12:00", std::nullopt},
        {"+027-01-04T12:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto parsed = DateTime::ParseIsoLocal(c.Text);
        ASSERT_EQ(parsed.has_value(), c.Expected.has_value()) << c.Text;
        if (!parsed) continue;
        EXPECT_EQ(*parsed, *c.Expected) << c.Text;
        // Kind is checked separately, as the expected values are built without naming one.
        EXPECT_EQ(parsed->Kind, DateTimeKind::Local) << c.Text;
    }
}

TEST(DateTime, AStartingClockBeginsAtItsTimeAndRunsOn) {
    DateTime start = DateTime::FromParts(2031, 3, 15, 8, 0, 0, DateTimeKind::Local);
    StartingWallClock clock(start);
    DateTime first = clock.Now();
    EXPECT_GE(first, start);
    // The clock moves on between its construction and the first reading, so only a range can be
    // checked. The second reading may equal the first if both fall on the same tick.
    EXPECT_LT(first, start.AddSeconds(5));
    EXPECT_GE(clock.Now(), first);
}
