/*
 * Checks that documents turned into object graphs come back unchanged through streams, files and
 * background tasks, and that damaged or foreign input ends in a default or an empty result. The
 * first three tests use Note, whose ToGraph and FromGraph are the mapping the serializer works
 * through. The last two use the legacy progress store: one writes a store and reads it back, the
 * other builds valid graphs of the wrong shape by hand. Tests that touch the disk work in their
 * own TempFolder, and LogCapture separates silent failures, such as a missing file, from reported
 * ones.
 */
#include "data/serialization/LegacyProgress.h"
#include "data/serialization/NrbfBuilder.h"
#include "data/serialization/NrbfLookup.h"
#include "data/serialization/NrbfReader.h"
#include "data/serialization/NrbfWriter.h"
#include "data/serialization/Serializer.h"
#include "data/serialization/SerializerAsync.h"
#include "engine/testing/RunUntilDone.h"
#include "base/Log.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;
using namespace pg::nrbf;

namespace {

// The folder is emptied before use, because leftovers of an earlier run could satisfy a check that
// expects a file to be missing.
fs::path TempFolder(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("pixelgem_nrbf_" + std::string(name) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A small document type as the documents of the game map themselves.
struct Note {
    std::string Text;
    std::int32_t Stars = 0;

    Result<Graph> ToGraph() const {
        GraphBuilder b;
        auto cls = b.Class("Note", "Notes", {{"Text", MemberType::String()}, {"Stars", MemberType::Of(PrimitiveType::Int32)}});
        // The values have to follow the order in which the class lists its members: Text first,
        // then Stars. The root is set before Take hands the graph over.
        b.GetGraph().Root = b.Object(cls, {b.String(Text), Value::Int32(Stars)});
        return b.Take();
    }
    static Result<Note> FromGraph(const Graph& graph) {
        // The pointer is tested before the class name is read through it, so a root that is not an
        // object ends as an error and not as a null access.
        const ObjectNode* root = Value::Of(graph.Root).AsObject();
        if (!root || root->Class->Name != "Note") return Error("not a Note");
        const std::string* text = GetString(*root, "Text");
        // Missing members do not fail the document: no Text gives an empty string, no Stars gives
        // 0. Only the class name decides whether the graph is accepted.
        return Note{text ? *text : "", static_cast<std::int32_t>(GetInt(*root, "Stars").value_or(0))};
    }
};

} // namespace

TEST(Serializer, StreamsReadFromTheStartOrFromWhereTheyAre) {
    // Two graphs and a plain word share one stream, so each read has to stop exactly behind its
    // own graph. One byte too many or too few would spoil the second note or the word "tail".
    std::stringstream stream;
    ASSERT_TRUE(Serializer::Serialize(stream, Note{"first", 1}).Ok());
    ASSERT_TRUE(Serializer::Serialize(stream, Note{"second", 2}).Ok());
    stream << "tail";

    auto first = Serializer::Deserialize<Note>(stream);
    ASSERT_TRUE(first.Ok()) << first.Message();
    EXPECT_EQ(first->Text, "first");
    // LoadFromStream continues after the first graph.
    auto second = Serializer::LoadFromStream<Note>(stream);
    ASSERT_TRUE(second.Ok()) << second.Message();
    EXPECT_EQ(second->Stars, 2);
    std::string rest;
    // Extracting the last word runs into the end of the stream and sets its end-of-file flag, so
    // the Deserialize below also has to start over from a stream in that state.
    stream >> rest;
    EXPECT_EQ(rest, "tail");
    // Deserialize always starts over.
    EXPECT_EQ(Serializer::Deserialize<Note>(stream)->Text, "first");

    // A graph of another class is a cast failure.
    std::stringstream other;
    // An empty store is still a valid graph, so reading the bytes succeeds and the refusal comes
    // from the class check in Note::FromGraph.
    ASSERT_TRUE(Serializer::Serialize(other, legacy::ProgressStore{}).Ok());
    EXPECT_FALSE(Serializer::Deserialize<Note>(other).Ok());
}

TEST(Serializer, FilesFallBackToTheDefault) {
    fs::path dir = TempFolder("files");
    LogCapture log;
    // A missing file gives the default without a word.
    EXPECT_EQ(Serializer::Deserialize(dir / "missing.bin", Note{"default", 0}).Text, "default");
    EXPECT_TRUE(log.Lines().empty());

    // The folder sub does not exist yet, so writing has to create it.
    ASSERT_TRUE(Serializer::Serialize(dir / "sub" / "note.bin", Note{"kept", 5}));
    // The default has 0 stars, so the 5 can only come from the file.
    EXPECT_EQ(Serializer::Deserialize(dir / "sub" / "note.bin", Note{}).Stars, 5);

    // A damaged file gives the default with a log line.
    ASSERT_TRUE(files::WriteAtomic(dir / "bad.bin", std::string_view("\0\1\0\0\0garbage", 12)).Ok());
    EXPECT_EQ(Serializer::Deserialize(dir / "bad.bin", Note{"default", 0}).Text, "default");
    EXPECT_TRUE(log.Contains("[Serializer] read"));

    // A write that cannot happen reports false and leaves what was there.
    ASSERT_TRUE(files::WriteAtomic(dir / "blocker", std::string_view("file")).Ok());
    // Clearing the log makes sure that the line found below belongs to this failed write.
    log.Clear();
    // The parent of this path is a regular file, so neither the folder nor the file in it can be
    // created.
    EXPECT_FALSE(Serializer::Serialize(dir / "blocker" / "note.bin", Note{"x", 1}));
    EXPECT_TRUE(log.Contains("[Serializer] write"));
    fs::remove_all(dir);
}

TEST(SerializerAsync, WorksOffTheMainThreadAndGivesNoneOrTheDefaultOnFailure) {
    Scheduler scheduler;
    ManualClock clock;
    fs::path dir = TempFolder("async");
    auto written = SerializerAsync::Serialize(dir / "note.bin", Note{"async", 4});
    // Each task is run to its end before the next one starts, because the read depends on the file
    // this write leaves behind.
    ASSERT_TRUE(RunUntilDone(written, scheduler, clock));
    EXPECT_TRUE(written.Result());
    auto read = SerializerAsync::Deserialize(dir / "note.bin", Note{});
    ASSERT_TRUE(RunUntilDone(read, scheduler, clock));
    EXPECT_EQ(read.Result().Text, "async");
    auto missing = SerializerAsync::Deserialize(dir / "none.bin", Note{"default", 0});
    ASSERT_TRUE(RunUntilDone(missing, scheduler, clock));
    EXPECT_EQ(missing.Result().Text, "default");

    std::stringstream stream;
    // The task works on the caller's stream and not on a copy, so the stream has to outlive it and
    // stay untouched until it is done.
    auto toStream = SerializerAsync::Serialize(stream, Note{"streamed", 2});
    ASSERT_TRUE(RunUntilDone(toStream, scheduler, clock));
    auto fromStream = SerializerAsync::Deserialize<Note>(stream);
    ASSERT_TRUE(RunUntilDone(fromStream, scheduler, clock));
    // Without a default to fall back on, the stream form returns an optional, and the garbage
    // below comes back empty.
    ASSERT_TRUE(fromStream.Result().has_value());
    EXPECT_EQ(fromStream.Result()->Stars, 2);
    std::stringstream garbage("not a graph");
    auto bad = SerializerAsync::Deserialize<Note>(garbage);
    ASSERT_TRUE(RunUntilDone(bad, scheduler, clock));
    EXPECT_FALSE(bad.Result().has_value());
    fs::remove_all(dir);
}

TEST(LegacyProgress, OldStoreReadsBackEveryRecordField) {
    legacy::ProgressStore store;
    // Finished is left false here while Started, Opened and WasFinished are set, and the second
    // record sets Finished alone. A mix-up between Finished and WasFinished would show in either
    // record.
    ImageProgressData full("cat_01");
    // The sides differ, 3 by 2, so exchanged dimensions would not compare equal. The three cells
    // set here are the FilledCount of 3 expected after reading.
    full.Progress = ProgressGrid(3, 2);
    full.Progress->Set(0, 0, true);
    full.Progress->Set(1, 1, true);
    full.Progress->Set(2, 0, true);
    // The bytes include 0 and 255, so cutting at a zero or reading the values as signed would
    // change the preview.
    full.Preview = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0, 255};
    full.Started = true;
    // This and the other fractions used here, 3.25, 1.5 and 2.5, are exact in binary, which allows
    // plain equality after the round trip.
    full.LevelTime = 12.5f;
    // The value does not fit into 32 bits, so it also shows that the full width is kept.
    full.DateChange = 638400000000000000;
    full.PartTime = 3.25f;
    full.NumberTime = std::vector<float>{0, 1.5f, 2.5f};
    full.Opened = true;
    full.Stamps = StampsAmount{4, 5, 6};
    full.GetZoneStamps(0).stamps = StampsAmount{1, 2, 3};
    full.GetZoneStamps(0).GetNumberStamps(1) = StampsAmount{1, 0, 0};
    full.GetZoneStamps(0).GetNumberStamps(2) = StampsAmount{0, 2, 0};
    // The call is made for its effect: it adds zone 3 without any number stamps. Reading back must
    // keep that list absent, and not turn it into an empty one.
    full.GetZoneStamps(3);
    full.WasFinished = true;
    store.Records.push_back(full);
    // Apart from its key and Finished this record stays bare, so its optional fields have to come
    // back empty and not as default values.
    ImageProgressData bare("dog_02");
    bare.Finished = true;
    store.Records.push_back(bare);

    fs::path dir = TempFolder("legacy");
    fs::path file = dir / "Saves" / "progress1.bin";
    ASSERT_TRUE(Serializer::Serialize(file, store));
    auto read = legacy::ReadProgressFile(file);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->Records.size(), 2u);
    const auto& r = read->Records[0];
    EXPECT_EQ(r.Key, "cat_01");
    ASSERT_TRUE(r.Progress.has_value());
    EXPECT_EQ(*r.Progress, *full.Progress);
    EXPECT_EQ(r.Progress->FilledCount(), 3);
    EXPECT_EQ(r.Preview, full.Preview);
    EXPECT_TRUE(r.Started);
    EXPECT_FALSE(r.Finished);
    EXPECT_EQ(r.LevelTime, 12.5f);
    EXPECT_EQ(r.DateChange, 638400000000000000);
    EXPECT_EQ(r.PartTime, 3.25f);
    EXPECT_EQ(r.NumberTime, full.NumberTime);
    EXPECT_TRUE(r.Opened);
    EXPECT_EQ(r.Stamps, full.Stamps);
    EXPECT_EQ(r.AllZoneStamps, full.AllZoneStamps);
    EXPECT_FALSE(r.AllZoneStamps->Find(3)->numberStamps.has_value());
    EXPECT_TRUE(r.WasFinished);
    const auto& b = read->Records[1];
    EXPECT_EQ(b.Key, "dog_02");
    EXPECT_TRUE(b.Finished);
    EXPECT_FALSE(b.Progress || b.Preview || b.NumberTime || b.Stamps || b.AllZoneStamps);
    fs::remove_all(dir);
}

TEST(LegacyProgress, AGraphThatDoesNotMatchGivesNoneWithALogLine) {
    fs::path dir = TempFolder("legacy_bad");
    LogCapture log;
    EXPECT_FALSE(legacy::ReadProgressFile(dir / "progress1.bin").has_value());
    EXPECT_TRUE(log.Lines().empty());

    struct Case {
        const char* what;
        // Each case builds its graph in the builder it is given and returns the root, so the loop
        // below can give every case a fresh builder.
        std::function<Value(GraphBuilder&)> root;
    };
    const std::vector<Case> cases = {
        {"root without the map",
         [](GraphBuilder& b) { return Value::Of(b.Object(b.Class("Other", "", {{"X", MemberType::Of(PrimitiveType::Int32)}}), {Value::Int32(1)})); }},
        {"map that is a string",
         [](GraphBuilder& b) { return Value::Of(b.Object(b.Class("L", "", {{"ImageProgressDatas", MemberType::String()}}), {b.String("x")})); }},
        {"record with a started flag that is a number", [](GraphBuilder& b) {
             // Started is declared as a number where the store expects a flag. The map and the key
             // are well formed, so the mismatch appears only inside a record.
             auto rec = b.Class("R", "", {{"Key", MemberType::String()}, {"Started", MemberType::Of(PrimitiveType::Int32)}});
             auto map = b.Dictionary(TypeRef::String(), TypeRef::Class("R", "L"),
                                     {{b.String("k"), Value::Of(b.Object(rec, {b.String("k"), Value::Int32(1)}))}});
             return Value::Of(b.Object(b.Class("L", "", {{"ImageProgressDatas", MemberType::Object()}}), {map}));
         }},
    };
    for (const auto& c : cases) {
        GraphBuilder b;
        b.GetGraph().Root = c.root(b).GetNode();
        auto bytes = WriteGraph(b.GetGraph());
        // Writing has to succeed first: it shows that the graph itself is valid, so the failure
        // below comes from its shape and not from unreadable bytes.
        ASSERT_TRUE(bytes.Ok()) << c.what << ": " << bytes.Message();
        ASSERT_TRUE(files::WriteAtomic(dir / "progress1.bin", *bytes).Ok());
        // Cleared in each round, or the log line of an earlier case would satisfy the check for
        // this one.
        log.Clear();
        EXPECT_FALSE(legacy::ReadProgressFile(dir / "progress1.bin").has_value()) << c.what;
        EXPECT_TRUE(log.Contains("progress1.bin")) << c.what;
    }
    fs::remove_all(dir);
}
