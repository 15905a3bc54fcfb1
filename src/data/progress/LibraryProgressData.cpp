#include "data/progress/LibraryProgressData.h"

#include "base/Log.h"
#include "platform/Files.h"
#include "services/config/GameConfig.h"

#include <algorithm>

namespace pg {
namespace {

std::string_view BaseName(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string WithoutQuotesAndSpaces(std::string text) {
    std::erase_if(text, [](char c) { return c == '"' || c == ' '; });
    return text;
}

// Keeps empty parts: "a,,b" gives "a", "" and "b", and an empty text gives one empty part, so the
// result has at least one element.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

} // namespace

std::optional<LibraryProgressData::ProgressFileName> LibraryProgressData::ParseFileName(std::string_view fileName) {
    fileName = BaseName(fileName);
    if (!fileName.ends_with("fs")) return std::nullopt;
    auto dot = fileName.find('.');
    // Exactly one dot is allowed: "12.sfs" gives key "12" as started, while "a.b.sfs" is refused.
    if (dot == std::string_view::npos || fileName.find('.', dot + 1) != std::string_view::npos) return std::nullopt;
    std::string_view extension = fileName.substr(dot + 1);
    if (extension == "sfs") return ProgressFileName{std::string(fileName.substr(0, dot)), FileKind::Started};
    if (extension == "cfs") return ProgressFileName{std::string(fileName.substr(0, dot)), FileKind::Finished};
    return std::nullopt;
}

ImageInfoPtr LibraryProgressData::Find(std::string_view key) const {
    auto it = ImageInfos.find(std::string(key));
    return it == ImageInfos.end() ? nullptr : it->second;
}

void LibraryProgressData::UpdateLibrary(const ImageList& images, const ImageList* userCreatedImages,
                                        const std::vector<std::string>& progressFiles, const PreorderSource& preorder) {
    ImageInfos.clear();
    ImageInfos.reserve(images.size() + (userCreatedImages ? userCreatedImages->size() : 0));
    ImageInfosList.Clear();
    UserCreatedImageInfosList.Clear();
    Daily.Clear();

    for (const ImageInfoPtr& info : images) {
        if (!info) continue;
        ImageInfos[info->Key] = info;
        if (info->daily) {
            if (auto date = ParseDailyDate(info->dailyDate)) {
                Daily.Month(date->Year(), date->Month()).Set(date->Day(), info);
                // A dated daily picture stays out of ImageInfosList and is reached through the
                // calendar or by key. One whose date does not parse falls through and is listed
                // like an ordinary picture.
                continue;
            }
        }
        ImageInfosList.Add(info);
    }
    if (userCreatedImages) {
        for (const ImageInfoPtr& info : *userCreatedImages) {
            if (!info) continue;
            ImageInfos[info->Key] = info;
            UserCreatedImageInfosList.Add(info);
        }
    }

    ApplyReordering();

    for (const std::string& key : GetPreOrderList(preorder)) {
        // A stand-in keeps a pre-ordered picture's place until its page arrives; the "no
        // tutorial picture" key names no picture, so it gets none (an empty cell that never loads).
        if (ImageInfos.count(key) || key == GameConfig::kNoTutorialPictureKey) continue;
        auto placeholder = std::make_shared<ImageInfo>();
        placeholder->Key = key;
        ImageInfos[key] = placeholder;
        ImageInfosList.Add(placeholder);
    }

    ImageInfosInProgressList = ImageInfoList();
    ImageInfosFinishedList = ImageInfoList();
    std::size_t kept = 0;
    for (const std::string& file : progressFiles) {
        auto name = ParseFileName(file);
        if (!name) continue;
        auto it = ImageInfos.find(name->Key);
        if (it == ImageInfos.end()) {
            // A picture being painted stays in the works when the library no longer lists it (a
            // page the server broke, a picture withdrawn): its record and image are on the device.
            if (name->Kind != FileKind::Started || !files::IsSafeFileName(name->Key)) continue;
            auto standIn = std::make_shared<ImageInfo>();
            standIn->Key = name->Key;
            // Goes into the index but not into ImageInfosList, so GetNextImages does not offer it.
            it = ImageInfos.emplace(name->Key, std::move(standIn)).first;
            ++kept;
        }
        (name->Kind == FileKind::Started ? ImageInfosInProgressList : ImageInfosFinishedList).Add(it->second);
    }
    if (kept)
        Log::Info("[ProgressManager] " + std::to_string(kept) +
                  " pictures in progress are not in the library; kept in the works from their records");
    // The user's own pictures count as in progress even without a progress file. This has to wait
    // until the files are read, or a finished one would be added here too.
    for (const ImageInfoPtr& own : UserCreatedImageInfosList) {
        if (!IsInProgress(own) && !IsFinished(own)) ImageInfosInProgressList.Add(own);
    }
}

void LibraryProgressData::ApplyReordering() {
    std::vector<std::pair<std::string, std::int32_t>> moves;
    for (const auto& [key, data] : ReorderedImagesWithDates) moves.emplace_back(key, data.Index);
    // Ascending order keeps pictures already placed from being pushed along. With A B C D and the
    // moves C to 0 and D to 1, the result is C D A B; placing D first would leave it at 2.
    std::stable_sort(moves.begin(), moves.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [key, index] : moves) {
        ImageInfoPtr info = Find(key);
        if (!info) continue;
        ImageInfosList.Remove(info);
        // An index of -1, noted while the picture was missing, becomes 0, and one past the end is
        // clamped by Insert.
        ImageInfosList.Insert(std::size_t(std::max(index, 0)), info);
    }
}

const KeyList& LibraryProgressData::GetPreOrderList(const PreorderSource& preorder) {
    // While the cache holds, the source is not asked again, so a changed order shows only after
    // dirty is set. The returned reference is to the cached list, which a rebuild overwrites.
    if (!dirty && PreOrderArray) return *PreOrderArray;
    std::vector<std::string> keys;
    std::vector<std::string> parts = Split(WithoutQuotesAndSpaces(preorder.PictureOrder ? preorder.PictureOrder() : ""), ',');
    // Text without a comma, empty text included, splits into one part and leaves the choice to
    // PreorderedImages.
    if (parts.size() > 1) {
        keys = std::move(parts);
    } else if (preorder.PreorderedImages) {
        keys = preorder.PreorderedImages();
    }
    if (preorder.FirstImageAfterGdpr) {
        std::string first = preorder.FirstImageAfterGdpr();
        // Removed first so that the key ends up once, at the front, wherever the order had it.
        std::erase(keys, first);
        keys.insert(keys.begin(), first);
    }
    PreOrderArray = KeyList(keys);
    dirty = false;
    return *PreOrderArray;
}

std::vector<ImageInfoPtr> LibraryProgressData::GetNextImages(int count, const PreorderSource& preorder) {
    std::vector<ImageInfoPtr> result;
    if (count <= 0) return result;
    std::vector<ImageInfoPtr> taken;
    for (const ImageInfoPtr& info : ImageInfosList) {
        if (!IsFinished(info)) taken.push_back(info);
    }
    const auto& order = GetPreOrderList(preorder).GetOriginalList();
    // Walking the order backwards and rotating each match to the front leaves the matches in their
    // given order. With A B C D and the order C, A, first A and then C moves up, giving C A B D;
    // the rest keep their sequence.
    for (auto key = order.rbegin(); key != order.rend(); ++key) {
        auto it = std::find_if(taken.begin(), taken.end(), [&](const ImageInfoPtr& info) { return info->Key == *key; });
        if (it != taken.end()) std::rotate(taken.begin(), it, it + 1);
    }
    HashList<ImageInfoPtr> collected;
    for (const ImageInfoPtr& info : taken) {
        if (collected.Count() >= std::size_t(count)) break;
        if (!IsInProgress(info)) collected.Add(info);
    }
    // Pictures in progress only fill places left over by the first pass. Those already collected
    // are refused by Add, and the result is shorter than count when the pictures run out.
    for (const ImageInfoPtr& info : taken) {
        if (collected.Count() >= std::size_t(count)) break;
        collected.Add(info);
    }
    return collected.ToList();
}

// Scans from the end for the last picture not yet started with this complexity, falling back to
// the last one not started of any complexity; null when none is left.
ImageInfoPtr LibraryProgressData::PickForReorder(ImageComplexity complexity) const {
    const auto& list = ImageInfosList.GetOriginalList();
    ImageInfoPtr any;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!IsNotStarted(*it)) continue;
        if ((*it)->Complexity == complexity) return *it;
        if (!any) any = *it;
    }
    return any;
}

void LibraryProgressData::ReorderLibrary(int days, bool oldUser, DateTime today) {
    if (days <= 0 || !oldUser) return;
    std::vector<std::string> noted;
    const ImageComplexity order[] = {ImageComplexity::hard, ImageComplexity::midi, ImageComplexity::easy};
    // Each pass moves up to six pictures, so seven passes make at most 42 moves. As each pick goes
    // to the very front, later picks stand before earlier ones: with enough of each kind, a pass
    // leaves two easy, two midi, then two hard.
    for (int pass = 0; pass < std::min(days, 7); ++pass) {
        for (ImageComplexity complexity : order) {
            for (int pick = 0; pick < 2; ++pick) {
                ImageInfoPtr info = PickForReorder(complexity);
                if (!info) continue;
                ImageInfosList.Remove(info);
                ImageInfosList.Insert(0, info);
                noted.push_back(info->Key);
            }
        }
    }
    // An entry noted earlier keeps its date, since try_emplace does not overwrite.
    for (const std::string& key : noted) ReorderedImagesWithDates.try_emplace(key, ReorderData{-1, today});
    for (auto& [key, data] : ReorderedImagesWithDates) {
        ImageInfoPtr info = Find(key);
        // Every entry is renumbered, not just the new ones, because moving pictures to the front
        // shifts those noted before.
        data.Index = info ? std::int32_t(ImageInfosList.IndexOf(info)) : -1;
    }
    dirty = true;
}

} // namespace pg
