// The picture lists of the progress store, rebuilt from a library and a "Progress" folder listing.
#include "ProgressFixture.h"

#include "data/progress/HashList.h"
#include "data/progress/LibraryProgressData.h"

#include <gtest/gtest.h>

using namespace pg;
using namespace pg::testing;

namespace {

// The lambdas hold copies, so the source stays usable after the arguments are gone and gives the
// same answers each time. `first` is the key of the picture meant to lead the pre-order.
PreorderSource Preorder(std::string pictureOrder, std::vector<std::string> configured = {}, std::string first = "first") {
    PreorderSource source;
    source.PictureOrder = [pictureOrder] { return pictureOrder; };
    source.PreorderedImages = [configured] { return configured; };
    source.FirstImageAfterGdpr = [first] { return first; };
    return source;
}

// Compares lists by key, in list order.
std::vector<std::string> Keys(const ImageInfoList& list) { return KeysOf(list.GetOriginalList()); }

} // namespace

TEST(HashList, KeepsOrderAndRefusesDuplicates) {
    // The second "b" is dropped and the first keeps its place.
    HashList<std::string> list(std::vector<std::string>{"b", "a", "b", "c"});
    EXPECT_EQ(list.ToList(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_FALSE(list.Add("a"));
    // A refused insert does not move the item already in the list.
    EXPECT_FALSE(list.Insert(0, "c"));
    EXPECT_TRUE(list.Insert(1, "d"));
    EXPECT_TRUE(list.Insert(99, "e")); // past the end appends
    EXPECT_EQ(list.ToList(), (std::vector<std::string>{"b", "d", "a", "c", "e"}));
    EXPECT_EQ(list.IndexOf("c"), 3);
    EXPECT_EQ(list.IndexOf("zz"), -1);
    EXPECT_TRUE(list.Remove("d"));
    EXPECT_FALSE(list.Remove("d"));
    EXPECT_FALSE(list.Contains("d"));
    // The list is b, a, c, e at this point, so this takes out "b" and leaves a, c, e.
    list.RemoveAt(0);
    list.RemoveAt(17); // ignored
    EXPECT_FALSE(list.Contains("b"));
    EXPECT_TRUE(list.Add("b")); // a removed item may come back
    EXPECT_EQ(list.ToList(), (std::vector<std::string>{"a", "c", "e", "b"}));
    // Searches in list order: "a" does not match, and "c" comes before "e".
    EXPECT_EQ(list.FirstOrDefault([](const std::string& s) { return s > "b"; }), "c");
    // Without a match the result is a default-made item: "" for strings, null for the shared
    // pointers in the next test.
    EXPECT_EQ(list.FirstOrDefault([](const std::string& s) { return s == "q"; }), "");
}

TEST(HashList, EntriesAreMembersByIdentity) {
    // Two separate objects with equal keys. The list tells them apart by pointer, so both get in
    // and removing one leaves the other.
    ImageInfoPtr a = Entry("same");
    ImageInfoPtr b = Entry("same");
    HashList<ImageInfoPtr> list;
    EXPECT_TRUE(list.Add(a));
    EXPECT_TRUE(list.Add(b));
    EXPECT_FALSE(list.Add(a));
    EXPECT_TRUE(list.Remove(b));
    EXPECT_TRUE(list.Contains(a));
    EXPECT_EQ(list.FirstOrDefault([](const ImageInfoPtr& i) { return i->Key == "other"; }), nullptr);
}

TEST(ProgressLists, FolderListingFilesPicturesAsStartedOrFinished) {
    LibraryProgressData data;
    ImageList images = Entries({"A", "B", "D"});
    ImageInfoPtr own = Entry("own_1");
    ImageInfoPtr ownDone = Entry("own_2");
    ImageList ownImages{own, ownDone};
    // Names, full paths, a three-part name, a picture nobody knows, other extensions.
    std::vector<std::string> files = {"/data/Progress/A.sfs", "B.cfs", "C.cfs", "x.y.sfs", "D.sfs.tmp0123456789abcdef",
                                      "D.txt", "own_2.cfs", ".sfs"};
    data.UpdateLibrary(images, &ownImages, files, Preorder(""));

    EXPECT_EQ(Keys(data.ImageInfosInProgressList), (std::vector<std::string>{"A", "own_1"}));
    EXPECT_EQ(Keys(data.ImageInfosFinishedList), (std::vector<std::string>{"B", "own_2"}));
    EXPECT_EQ(Keys(data.UserCreatedImageInfosList), (std::vector<std::string>{"own_1", "own_2"}));
    // Own pictures are known but not in the display list; the first-picture placeholder is.
    EXPECT_EQ(Keys(data.ImageInfosList), (std::vector<std::string>{"A", "B", "D", "first"}));
    EXPECT_EQ(data.Find("own_1"), own);
    EXPECT_TRUE(data.IsNotStarted(data.Find("D")));
    EXPECT_EQ(data.Find("C"), nullptr);
    EXPECT_TRUE(data.ImageProgressDatas.empty()); // no record is read by a rebuild

    // A second library replaces the first: entries, lists and calendar start again; a picture in
    // progress the new library does not list stays in the works, a finished one does not.
    data.UpdateLibrary(Entries({"B"}), nullptr, {"A.sfs", "C.cfs"}, Preorder(""));
    EXPECT_EQ(Keys(data.ImageInfosList), (std::vector<std::string>{"B", "first"}));
    EXPECT_EQ(Keys(data.ImageInfosInProgressList), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(data.ImageInfosFinishedList.Empty());
    EXPECT_TRUE(data.UserCreatedImageInfosList.Empty());
    ASSERT_NE(data.Find("A"), nullptr);
    EXPECT_EQ(data.Find("C"), nullptr);
}

TEST(ProgressLists, DailyPicturesGoToTheCalendarAndLaterEntriesWin) {
    LibraryProgressData data;
    auto daily = [](const char* key, const char* date) {
        ImageInfoPtr info = Entry(key);
        info->daily = true;
        info->dailyDate = date;
        return info;
    };
    ImageList images{daily("d1", "2022-03-05"), daily("d2", "2022-03-05"), daily("d3", "03/06/2022 00:00:00"),
                     daily("bad", "2022-02-30"), daily("junk", "soon"), Entry("plain"), Entry("plain")};
    ImageInfoPtr lastPlain = images.back();
    data.UpdateLibrary(images, nullptr, {}, Preorder(""));

    // d1 and d2 share this day and the later entry takes it; d1 can still be found by key.
    EXPECT_EQ(data.Daily.Find(2022, 3, 5)->Key, "d2");
    // The slash form has the month first, so 03/06 is the sixth of March, not the third of June.
    EXPECT_EQ(data.Daily.Find(2022, 3, 6)->Key, "d3");
    // Months are numbered in one run as year * 12 plus the month counted from zero, so March 2022
    // is 2022 * 12 + 2 = 24266.
    EXPECT_EQ(data.Daily.Monthly().begin()->first, 2022 * 12 + 2);
    // Dates that do not parse leave the picture in the display list; both "plain" entries are
    // listed, the map keeps the later one.
    EXPECT_EQ(Keys(data.ImageInfosList), (std::vector<std::string>{"bad", "junk", "plain", "plain", "first"}));
    EXPECT_EQ(data.Find("plain"), lastPlain);
    EXPECT_EQ(data.Find("d1")->Key, "d1");

    // Asking for a month without pictures gives a usable empty one, already labelled with its year
    // and month.
    DailyMonthPictures& april = data.Daily.Month(2023, 4);
    EXPECT_EQ(april.year, 2023);
    EXPECT_EQ(april.month, 4);
    EXPECT_EQ(april.Get(1), nullptr);
}

TEST(ProgressLists, PreorderListComesFromRemoteTextOrTheConfiguredList) {
    struct Case {
        const char* pictureOrder;
        std::vector<std::string> expected;
    };
    // The first picture leads in each case and keys are not repeated. Quotes and blanks around
    // keys are stripped. The text "k1" has no comma and falls back to the configured list just as
    // empty text does, while "k1,,k2" keeps its empty middle key.
    const std::vector<Case> cases = {
        {R"("k1", "k2")", {"first", "k1", "k2"}},
        {R"("k1", "first", "k1")", {"first", "k1"}},
        {"", {"first", "c1", "c2"}},
        {"k1", {"first", "c1", "c2"}},
        {"k1,,k2", {"first", "k1", "", "k2"}},
    };
    for (const auto& c : cases) {
        // A new object for each case, because the list is cached once built.
        LibraryProgressData data;
        EXPECT_EQ(data.GetPreOrderList(Preorder(c.pictureOrder, {"c1", "first", "c2"})).ToList(), c.expected)
            << c.pictureOrder;
    }
}

TEST(ProgressLists, PreorderListIsCachedUntilAReorderingAndFillsPlaceholders) {
    LibraryProgressData data;
    std::string remote = "p1,p2";
    PreorderSource source = Preorder("");
    // Replaces the copying lambda with one that reads `remote` by reference, so a later change of
    // the text shows through the same source.
    source.PictureOrder = [&remote] { return remote; };
    data.UpdateLibrary(Entries({"p2", "x"}), nullptr, {"p1.sfs"}, source);
    EXPECT_EQ(Keys(data.ImageInfosList), (std::vector<std::string>{"p2", "x", "first", "p1"}));
    EXPECT_EQ(Keys(data.ImageInfosInProgressList), (std::vector<std::string>{"p1"})); // its file says so

    remote = "q1,q2";
    // The remote text has changed, yet the old keys come back: the list built during UpdateLibrary
    // is still in use.
    EXPECT_EQ(data.GetPreOrderList(source).ToList(), (std::vector<std::string>{"first", "p1", "p2"}));
    data.ReorderLibrary(1, true, DateTime::FromParts(2024, 1, 1));
    EXPECT_EQ(data.GetPreOrderList(source).ToList(), (std::vector<std::string>{"first", "q1", "q2"}));

    // Without a tutorial picture the list still starts with the "none" key, but the library gets
    // no empty stand-in for it.
    LibraryProgressData noTutorial;
    noTutorial.UpdateLibrary(Entries({"x"}), nullptr, {}, Preorder("", {"c1"}, "000"));
    EXPECT_EQ(noTutorial.GetPreOrderList(Preorder("", {"c1"}, "000")).ToList(), (std::vector<std::string>{"000", "c1"}));
    EXPECT_EQ(Keys(noTutorial.ImageInfosList), (std::vector<std::string>{"x", "c1"}));
}

TEST(ProgressLists, NextImagesPreferUnstartedAndPreordered) {
    struct Case {
        const char* what;
        std::vector<std::string> inProgress;
        std::vector<std::string> finished;
        std::string pictureOrder;
        int count;
        std::vector<std::string> expected;
    };
    // Pictures not started come first, with the pre-ordered ones leading, and started ones fill up
    // what is left. In the third case three are asked for but just two are not finished, so the
    // result is e, the unstarted one, then b.
    const std::vector<Case> cases = {
        {"first two in progress", {"a", "b"}, {}, "", 3, {"c", "d", "e"}},
        {"all in progress", {"a", "b", "c", "d", "e"}, {}, "", 3, {"a", "b", "c"}},
        {"finished ones are never offered", {"b"}, {"a", "c", "d"}, "", 3, {"e", "b"}},
        {"pre-ordered lead in their order", {}, {}, "d,b", 3, {"d", "b", "a"}},
        {"pre-ordered but started waits", {"d"}, {}, "d,b", 2, {"b", "a"}},
        {"nothing asked", {}, {}, "", 0, {}},
        {"negative count", {}, {}, "", -2, {}},
    };
    for (const auto& c : cases) {
        LibraryProgressData data;
        std::vector<std::string> files;
        for (const auto& k : c.inProgress) files.push_back(k + ".sfs");
        for (const auto& k : c.finished) files.push_back(k + ".cfs");
        PreorderSource source = Preorder(c.pictureOrder, {}, "zz");
        data.UpdateLibrary(Entries({"a", "b", "c", "d", "e"}), nullptr, files, source);
        data.ImageInfosList.Remove(data.Find("zz")); // only the five pictures of the case
        EXPECT_EQ(KeysOf(data.GetNextImages(c.count, source)), c.expected) << c.what;
    }
}

TEST(ProgressLists, DailyReorderingMovesUnstartedPicturesUpAndIsReappliedOnRebuild) {
    using C = ImageComplexity;
    // Builds new entries on each call, so a rebuild starts from the library's own order and not
    // from entries already moved.
    auto library = [] {
        return ImageList{Entry("e1", C::easy), Entry("h1", C::hard), Entry("m1", C::midi), Entry("s1", C::supereasy),
                         Entry("h2", C::hard), Entry("e2", C::easy), Entry("h3", C::hard)};
    };
    DateTime today = DateTime::FromParts(2024, 5, 2);

    LibraryProgressData notOld;
    notOld.UpdateLibrary(library(), nullptr, {}, Preorder("", {}, "e1"));
    // Two ways to ask for nothing: the flag set to false here, and a count of 0 below. Neither may
    // move or record a picture.
    notOld.ReorderLibrary(3, false, today);
    EXPECT_EQ(Keys(notOld.ImageInfosList), (std::vector<std::string>{"e1", "h1", "m1", "s1", "h2", "e2", "h3"}));
    EXPECT_TRUE(notOld.ReorderedImagesWithDates.empty());
    notOld.ReorderLibrary(0, true, today);
    EXPECT_TRUE(notOld.ReorderedImagesWithDates.empty());

    LibraryProgressData data;
    // h3 is finished, so the last unstarted hard picture is h2.
    data.UpdateLibrary(library(), nullptr, {"h3.cfs"}, Preorder("", {}, "e1"));
    // Each pick moves the last unstarted picture of its kind to the front. Starting from e1 h1 m1
    // s1 h2 e2 h3, picking h2, h1 and m1 gives m1 h1 h2 e1 s1 e2 h3; m1 again changes nothing.
    // Then e2 goes to the front, which leaves e1 as the last easy one, and it follows. The
    // supereasy s1 is not picked.
    data.ReorderLibrary(1, true, today);
    // Picks: hard h2, then hard h1; midi m1 twice (the only one, still the last midi picture);
    // easy e2, then easy e1.
    EXPECT_EQ(Keys(data.ImageInfosList), (std::vector<std::string>{"e1", "e2", "m1", "h1", "h2", "s1", "h3"}));
    // Six picks but five entries, since m1 was picked twice.
    ASSERT_EQ(data.ReorderedImagesWithDates.size(), 5u);
    // The index is the place in the finished order, not the front position the picture was first
    // moved to: h1, m1, e2 and e1 went in ahead of h2, which puts it at 4.
    EXPECT_EQ(data.ReorderedImagesWithDates["h2"].Index, 4);
    EXPECT_EQ(data.ReorderedImagesWithDates["e2"].Index, 1);
    EXPECT_EQ(data.ReorderedImagesWithDates["h1"].Date, today);

    // A fresh library in its own order: the moved pictures return to their places.
    data.UpdateLibrary(library(), nullptr, {"h3.cfs"}, Preorder("", {}, "e1"));
    EXPECT_EQ(Keys(data.ImageInfosList), (std::vector<std::string>{"e1", "e2", "m1", "h1", "h2", "s1", "h3"}));

    // Nothing eligible: every pick does nothing.
    LibraryProgressData done;
    // One picture is finished and the other started, so no unstarted one is left to pick.
    done.UpdateLibrary(Entries({"a", "b"}), nullptr, {"a.cfs", "b.sfs"}, Preorder("", {}, "a"));
    done.ReorderLibrary(2, true, today);
    EXPECT_EQ(Keys(done.ImageInfosList), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(done.ReorderedImagesWithDates.empty());
}
