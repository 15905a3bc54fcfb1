// `pixelgem-tool decode KEY.sfs`: a stored progress record as JSON.
#include "Command.h"

#include "model/ImageProgressData.h"
#include "platform/image/ImageCodec.h"
#include "platform/json/Json.h"

#include <cstdio>

namespace pg::tool {
namespace {

// Prints a stored progress record as JSON for reading by eye or by script. The decoder at the end
// is chosen by file name, parses the bytes into ImageProgressData and passes that to RecordJson,
// which uses the two stamp helpers for the nested counts. Parts the record does not hold are
// written as null instead of being dropped, so the top-level members are the same for every
// record.
json::Value StampsJson(const StampsAmount& s) {
    json::Value out = json::Value::object();
    out["1x1"] = s.amount1x1;
    out["1x3"] = s.amount1x3;
    out["3x1"] = s.amount3x1;
    return out;
}

// An absent map gives null and a present but empty one gives [], so the two stay distinguishable
// in the output.
json::Value NumberStampsJson(const std::optional<OrderedIntMap<StampsAmount>>& map) {
    if (!map) return nullptr;
    json::Value out = json::Value::array();
    for (const auto& [number, stamps] : *map) {
        json::Value entry = json::Value::object();
        entry["number"] = number;
        // Merges the counts into the entry beside its number: number 5 with counts 2, 0 and 1
        // gives number 5, 1x1 2, 1x3 0, 3x1 1 in one flat object.
        entry.update(StampsJson(stamps));
        out.push_back(std::move(entry));
    }
    return out;
}

json::Value RecordJson(const ImageProgressData& data) {
    json::Value out = json::Value::object();
    out["kind"] = "progress record";
    out["key"] = data.Key;
    if (data.Progress) {
        json::Value grid = json::Value::object();
        grid["width"] = data.Progress->Width();
        grid["height"] = data.Progress->Height();
        grid["filled"] = data.Progress->FilledCount();
        out["grid"] = std::move(grid);
    } else {
        out["grid"] = nullptr;
    }
    out["status"] = data.GetStatus();
    out["started"] = data.Started;
    out["finished"] = data.Finished;
    out["was_finished"] = data.WasFinished;
    out["level_time"] = data.LevelTime;
    out["part_time"] = data.PartTime;
    // The raw ticks are kept next to the text, so the exact stored number can be compared whatever
    // the formatting leaves out.
    out["date_change"] = {{"ticks", data.DateChange},
                          {"text", DateTime{data.DateChange, DateTimeKind::Local}.ToInvariantText()}};
    out["number_time"] = data.NumberTime ? json::Value(*data.NumberTime) : json::Value(nullptr);
    out["stamps"] = data.Stamps ? StampsJson(*data.Stamps) : json::Value(nullptr);
    if (data.AllZoneStamps) {
        json::Value zones = json::Value::array();
        for (const auto& [zone, stamps] : *data.AllZoneStamps) {
            json::Value z = json::Value::object();
            z["zone"] = zone;
            z["stamps"] = StampsJson(stamps.stamps);
            z["numbers"] = NumberStampsJson(stamps.numberStamps);
            z["temp_numbers"] = NumberStampsJson(stamps.numberTempStamps);
            zones.push_back(std::move(z));
        }
        out["zones"] = std::move(zones);
    } else {
        out["zones"] = nullptr;
    }
    if (data.Preview) {
        json::Value preview = json::Value::object();
        preview["bytes"] = data.Preview->size();
        // A preview that cannot be decoded does not fail the record: its byte count stays, and an
        // error text takes the place of width and height.
        auto image = image::DecodePng(*data.Preview);
        if (image) {
            preview["width"] = image->Width();
            preview["height"] = image->Height();
        } else {
            preview["error"] = image.Message();
        }
        out["preview"] = std::move(preview);
    } else {
        out["preview"] = nullptr;
    }
    return out;
}

// Matching looks only at the .sfs ending, not at the bytes, so a file with other content is still
// taken and fails in FromBytes. The returned string is the error message, empty on success, and
// nothing is printed until parsing has succeeded.
DecoderRegistration progressRecordDecoder{Decoder{
    "progress record",
    0,
    [](const std::vector<std::uint8_t>&, const std::string& fileName) { return fileName.ends_with(".sfs"); },
    [](const std::vector<std::uint8_t>& bytes, const std::string&) -> std::string {
        auto data = ImageProgressData::FromBytes(bytes);
        if (!data) return data.Message();
        std::printf("%s\n", json::Dump(RecordJson(*data)).c_str());
        return {};
    },
}};

} // namespace
} // namespace pg::tool
