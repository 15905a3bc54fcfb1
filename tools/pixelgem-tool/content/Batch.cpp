/*
 * Turns a folder of SVG art into a sorted source list, and a list of jobs into accepted and
 * rejected pictures. Worker threads take job indexes from a shared counter and store each outcome
 * in the slot of that index. The slots are sorted into the two result lists after all workers have
 * been joined, so thread timing does not affect the order.
 */
#include "content/Batch.h"

#include "platform/Files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace pg::content {
namespace {

// Made is set on success; otherwise Reason says why there is no picture.
struct Outcome {
    std::optional<MadePicture> Made;
    std::string Reason;
};

Outcome MakeOne(const PictureJob& job) {
    auto text = files::ReadText(job.Source.Svg, 16u << 20);
    if (!text) return {std::nullopt, text.Message()};
    auto art = SvgArt::Parse(*text);
    if (!art) return {std::nullopt, art.Message()};
    std::vector<int> sizes{job.Options.Size};
    // Only sizes larger than the last one kept are added, so the list strictly rises: size 32 with
    // fallbacks 24, 48, 40, 64 gives 32, 48, 64.
    for (int s : job.FallbackSizes)
        if (s > sizes.back()) sizes.push_back(s);
    std::string reason;
    for (int size : sizes) {
        PictureOptions options = job.Options;
        options.Size = size;
        auto picture = MakePicture(*art, options);
        // An error ends the job at once; only a rejected picture moves on to the next size.
        if (!picture) return {std::nullopt, picture.Message()};
        if (picture->Accepted()) {
            MadePicture made{job, std::move(*picture)};
            // The job was copied with its first size, so the accepted one is recorded here.
            made.Job.Options.Size = size;
            return {std::move(made), {}};
        }
        reason = picture->Rejection;
    }
    return {std::nullopt, reason};
}

} // namespace

std::vector<SourceArt> ListSources(const std::filesystem::path& sourceDir, const std::string& set) {
    nlohmann::json catalog;
    if (auto text = files::ReadText(sourceDir / "catalog.json"); text) {
        // With exceptions turned off, bad JSON gives a discarded value, replaced below by an empty
        // object. Without a catalog file the value stays null, where find() returns end().
        catalog = nlohmann::json::parse(*text, nullptr, false);
        if (catalog.is_discarded() || !catalog.is_object()) catalog = nlohmann::json::object();
    }
    const nlohmann::json* entries = nullptr;
    if (auto it = catalog.find(set); it != catalog.end() && it->is_object()) entries = &*it;

    std::vector<SourceArt> out;
    for (const std::string& file : files::ListFiles(sourceDir / set)) {
        // The length test drops a file named just ".svg", whose icon name would be empty.
        if (!file.ends_with(".svg") || file.size() <= 4) continue;
        SourceArt art{set, file.substr(0, file.size() - 4), {}, {}, sourceDir / set / file};
        if (entries) {
            if (auto it = entries->find(art.Icon); it != entries->end() && it->is_object()) {
                art.Title = it->value("title", "");
                art.Category = it->value("category", "");
            }
        }
        out.push_back(std::move(art));
    }
    std::sort(out.begin(), out.end(), [](const SourceArt& a, const SourceArt& b) { return a.Icon < b.Icon; });
    return out;
}

BatchResult MakePictures(const std::vector<PictureJob>& jobs, int threads,
                         const std::function<void(std::size_t, std::size_t)>& progress) {
    std::vector<Outcome> outcomes(jobs.size());
    std::atomic<std::size_t> next{0}, done{0};
    int count = threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
    // An empty job list still starts one worker, which finds no index to take and ends.
    count = std::max(1, std::min<int>(count, int(jobs.size())));
    std::vector<std::thread> workers;
    for (int t = 0; t < count; ++t)
        workers.emplace_back([&] {
            // fetch_add hands each index to one worker, so no two threads write the same outcome
            // and no lock is needed.
            for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
                outcomes[i] = MakeOne(jobs[i]);
                done.fetch_add(1);
            }
        });
    if (progress) {
        while (done.load() < jobs.size()) {
            progress(done.load(), jobs.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        progress(jobs.size(), jobs.size());
    }
    // Joining must come before the outcomes are read, and is the only wait when no progress
    // callback is given.
    for (auto& w : workers) w.join();

    BatchResult result;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (outcomes[i].Made) result.Accepted.push_back(std::move(*outcomes[i].Made));
        else result.Rejected.push_back({jobs[i], std::move(outcomes[i].Reason)});
    }
    return result;
}

} // namespace pg::content
