/*
 * Keeps the state of one picture's progress record in step with its grid. SetPixel fills one cell
 * and adjusts the flags, but the date, the preview and the listener are left to UpdateProgress,
 * which it calls only when the grid becomes full. After a partial fill those three stay as they
 * were until UpdateProgress is called. ResetData and ForceFinish change the whole grid and end in
 * the same call. The clock behind the dates is one pointer shared by all records.
 */
#include "model/ImageProgressData.h"

#include "base/Log.h"
#include "model/DateTicks.h"
#include "platform/image/ImageCodec.h"

#include <charconv>

namespace pg {
namespace {

const WallClock*& RecordClock() {
    static const WallClock* clock = nullptr;
    return clock;
}

} // namespace

std::int64_t ticks::LocalNow() {
    static const SystemWallClock system;
    return (RecordClock() ? RecordClock() : &system)->Now().Ticks;
}

// The clock is not owned, so it must outlive its use here. The previous one is returned so that a
// caller can put it back, and null brings back the system clock.
const WallClock* ImageProgressData::SetClock(const WallClock* clock) {
    const WallClock* previous = RecordClock();
    RecordClock() = clock;
    return previous;
}

Result<std::vector<std::uint8_t>> EncodeProgressPreview(const ProgressGrid& grid) {
    Image image(grid.Width(), grid.Height(), Rgba8{255, 255, 255, 0});
    if (image.Empty()) return Error("no preview for an empty grid");
    const std::uint8_t* cells = grid.Cells().data();
    for (int x = 0; x < grid.Width(); ++x) {
        // Cells are stored column by column, while the image is addressed by rows: in a grid 3
        // high, cell (2, 1) is at 2 × 3 + 1 = 7.
        const std::uint8_t* column = cells + std::size_t(x) * std::size_t(grid.Height());
        for (int y = 0; y < grid.Height(); ++y)
            if (column[y]) image.Row(y)[std::size_t(x) * 4 + 3] = 255;
    }
    return image::EncodePng(image, image::PngFormat::Alpha);
}

void ImageProgressData::UpdateProgress() {
    DateChange = ticks::LocalNow();
    if (Progress) {
        // Started and WasFinished are only ever raised here, while Finished follows the grid both
        // ways. A pinned picture with an empty grid therefore stays started.
        if (Progress->AnyFilled()) Started = true;
        Finished = Progress->AllFilled();
        if (Finished) WasFinished = true;
        auto preview = EncodeProgressPreview(*Progress);
        if (preview) {
            Preview = std::move(*preview);
        } else {
            Log::Error("progress preview of '" + Key + "': " + preview.Message());
            Preview.reset();
        }
    }
    // Without a grid (a finished picture is kept as a marker only) there is nothing to recompute.
    if (listener_) listener_();
}

bool ImageProgressData::SetPixel(int x, int y) {
    // Taken before the cell is set, so the caller learns whether the picture had a diamond before
    // this one.
    const bool any = AnyDiamondPutted();
    if (!Progress || !Progress->Contains(x, y)) {
        Log::Error("SetPixel(" + std::to_string(x) + ", " + std::to_string(y) + ") outside the grid of '" + Key + "'");
        return any;
    }
    Progress->Set(x, y, true);
    if (!Progress->AllFilled()) {
        Started = true;
        Finished = false;
    } else {
        Started = true;
        Finished = true;
        UpdateProgress();
    }
    return any;
}

float ImageProgressData::ProgressPercent() const {
    if (!Progress || Progress->CellCount() == 0) return 0;
    // A fraction, not a percentage: 30 of 120 cells give 0.25.
    return float(double(Progress->FilledCount()) / double(Progress->CellCount()));
}

void ImageProgressData::ResetData(bool isPin) {
    // Has to come before Finished is cleared, since UpdateProgress below no longer sees a full
    // grid and could not record it.
    if (Finished) WasFinished = true;
    GetStampsAmount().Reset();
    Finished = false;
    Started = isPin;
    LevelTime = 0;
    if (Progress) Progress->Fill(false);
    UpdateProgress();
}

void ImageProgressData::ForceFinish() {
    if (Progress) Progress->Fill(true);
    UpdateProgress();
}

void ImageProgressData::ResetWasFinished() {
    WasFinished = false;
    if (listener_) listener_();
}

// Makes room for the numbers 0 to count: 5 gives six slots, −1 an empty list. It never shrinks the
// list and keeps the times already there. AddNumTime drops the time of a number without a slot, so
// this has to run first.
void ImageProgressData::InitNumTime(std::int32_t count) {
    if (count < -1) return;
    const std::size_t needed = std::size_t(count + 1);
    if (!NumberTime) NumberTime.emplace(needed, 0.0f);
    else if (NumberTime->size() < needed) NumberTime->resize(needed, 0.0f);
}

void ImageProgressData::AddNumTime(std::int32_t number, float seconds) {
    const std::size_t length = NumberTime ? NumberTime->size() : 0;
    if (number < 0 || std::size_t(number) >= length) {
        Log::Error("number: " + std::to_string(number) + ", length: " + std::to_string(length));
        return;
    }
    (*NumberTime)[std::size_t(number)] += seconds;
}

float ImageProgressData::GetNumTime(std::int32_t number) const {
    if (!NumberTime || number < 0 || std::size_t(number) >= NumberTime->size()) return 0;
    return (*NumberTime)[std::size_t(number)];
}

// The first call creates the stamps, even if the caller only reads them, and from then on Write
// stores their block.
StampsAmount& ImageProgressData::GetStampsAmount() {
    if (!Stamps) Stamps.emplace();
    return *Stamps;
}

ZoneStamps& ImageProgressData::GetZoneStamps(std::int32_t zoneIndex) {
    if (!AllZoneStamps) AllZoneStamps.emplace();
    return AllZoneStamps->GetOrAdd(zoneIndex);
}

std::string ImageProgressData::GetStatus() const {
    // Finished is tested first because a completed picture has both flags set.
    if (Finished) return "finished";
    if (Started) return "started";
    return "not started";
}

std::string ImageProgressData::ToString() const {
    auto flag = [](bool v) { return v ? "True" : "False"; };
    std::string size = Progress ? std::to_string(Progress->Width()) + "x" + std::to_string(Progress->Height()) : "null";
    char time[32];
    // to_chars writes no terminating zero, so the text is cut at the end pointer.
    auto end = std::to_chars(time, time + sizeof time, LevelTime).ptr;
    return "KEY: " + Key + ", DATE: " + DateTime{DateChange, DateTimeKind::Local}.ToInvariantText() + ", PROGRESS: " + size +
           ", STARTED: " + flag(Started) + ", FINISHED: " + flag(Finished) + ", TIME: " + std::string(time, end);
}

} // namespace pg
