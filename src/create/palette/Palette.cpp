/*
 * Counts colours, chooses a few to stand for them, and finds the closest of a palette to a given
 * colour. The counts from Histogram are the input ReducePalette expects, and its result can be
 * searched with Nearest. ReducePalette sorts by count first, and its later steps lean on that
 * order: seeding starts from entry 0, and a cluster's first member is its most frequent one.
 */
#include "create/palette/Palette.h"

#include "create/palette/ColorSpace.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace pg::palette {
namespace {

// Leaves out the square root, which does not change which of two distances is smaller. The seeding
// also needs the squared value as it is.
float Distance2(const Lab& a, const Lab& b) {
    float dl = a.L - b.L, da = a.A - b.A, db = a.B - b.B;
    return dl * dl + da * da + db * db;
}

int NearestCentroid(const std::vector<Lab>& centroids, const Lab& c) {
    int best = 0;
    float bestD = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < centroids.size(); ++i) {
        float d = Distance2(centroids[i], c);
        // The strict comparison keeps the lowest index on a tie, so equal distances cannot make a
        // colour hop between clusters.
        if (d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

// Ties between equally frequent colours go by red, then green, blue and opacity, so the palette
// never depends on the order of the input.
std::uint32_t OrderKey(Rgba8 c) {
    return (std::uint32_t(c.R) << 24) | (std::uint32_t(c.G) << 16) | (std::uint32_t(c.B) << 8) | c.A;
}

} // namespace

std::vector<WeightedColor> Histogram(std::span<const Rgba8> pixels) {
    std::vector<WeightedColor> out;
    std::unordered_map<std::uint32_t, std::size_t> index;
    for (Rgba8 p : pixels) {
        // try_emplace records the position a new colour will take in out and leaves a known
        // colour's entry alone. The count starts at 0 because the line after adds one in both
        // cases: red, blue, red gives red 2, blue 1.
        auto [it, added] = index.try_emplace(p.Packed(), out.size());
        if (added) out.push_back({p, 0});
        ++out[it->second].Count;
    }
    return out;
}

std::vector<Rgba8> ReducePalette(std::span<const WeightedColor> colors, int maxColors) {
    std::vector<WeightedColor> input;
    for (const auto& c : colors)
        if (c.Count > 0) input.push_back(c);
    // Most frequent first; ties by colour value so the order never depends on the input order.
    std::sort(input.begin(), input.end(), [](const WeightedColor& a, const WeightedColor& b) {
        return a.Count != b.Count ? a.Count > b.Count : OrderKey(a.Color) < OrderKey(b.Color);
    });
    std::vector<Rgba8> out;
    if (maxColors <= 0 || input.empty()) return out;
    // When the colours already fit, they are returned as they are and no clustering takes place.
    if (int(input.size()) <= maxColors) {
        for (const auto& c : input) out.push_back(c.Color);
        return out;
    }

    std::vector<Lab> labs;
    labs.reserve(input.size());
    for (const auto& c : input) labs.push_back(ToLab(c.Color));

    // Seeds: the most frequent colour, then greedily the colour with the largest weighted squared
    // distance to its nearest seed (k-means++ without the randomness).
    std::vector<Lab> centroids{labs[0]};
    std::vector<float> nearest(labs.size());
    for (std::size_t i = 0; i < labs.size(); ++i) nearest[i] = Distance2(labs[i], labs[0]);
    while (int(centroids.size()) < maxColors) {
        std::size_t pick = 0;
        double best = 0;
        for (std::size_t i = 0; i < labs.size(); ++i) {
            // Frequency can outweigh distance: a squared distance of 0.04 seen 10 times scores 0.4
            // and beats 0.09 seen 4 times, which scores 0.36.
            double score = double(nearest[i]) * input[i].Count;
            if (score > best) {
                best = score;
                pick = i;
            }
        }
        // Every colour now coincides with a seed, as happens when colours differ only in opacity.
        // The palette then comes out shorter than maxColors.
        if (best <= 0) break;
        centroids.push_back(labs[pick]);
        // Only the new seed can bring a colour closer, so comparing with that one is enough.
        for (std::size_t i = 0; i < labs.size(); ++i) nearest[i] = std::min(nearest[i], Distance2(labs[i], labs[pick]));
    }

    // No cluster has index -1, so the first round always counts as changed and assigns every
    // colour.
    std::vector<int> cluster(labs.size(), -1);
    // Ends when no colour changes its cluster, or after 40 rounds. Either way cluster holds a
    // valid index for each colour, which the steps below rely on.
    for (int iteration = 0; iteration < 40; ++iteration) {
        bool changed = false;
        for (std::size_t i = 0; i < labs.size(); ++i) {
            int c = NearestCentroid(centroids, labs[i]);
            if (c != cluster[i]) {
                cluster[i] = c;
                changed = true;
            }
        }
        if (!changed) break;
        std::vector<double> sumL(centroids.size()), sumA(centroids.size()), sumB(centroids.size()), weight(centroids.size());
        for (std::size_t i = 0; i < labs.size(); ++i) {
            double w = input[i].Count;
            // Weighting by count pulls the mean towards the frequent colours.
            sumL[cluster[i]] += labs[i].L * w;
            sumA[cluster[i]] += labs[i].A * w;
            sumB[cluster[i]] += labs[i].B * w;
            weight[cluster[i]] += w;
        }
        // A cluster that lost its members keeps its old centroid, which avoids dividing by zero.
        for (std::size_t c = 0; c < centroids.size(); ++c)
            if (weight[c] > 0)
                centroids[c] = {float(sumL[c] / weight[c]), float(sumA[c] / weight[c]), float(sumB[c] / weight[c])};
    }

    // Each cluster is shown by its most frequent member; input is sorted by count, so the first
    // member met is that one.
    std::vector<int> representative(centroids.size(), -1);
    std::vector<double> clusterWeight(centroids.size());
    for (std::size_t i = 0; i < labs.size(); ++i) {
        if (representative[cluster[i]] < 0) representative[cluster[i]] = int(i);
        clusterWeight[cluster[i]] += input[i].Count;
    }
    std::vector<int> order;
    // Clusters without members have no representative and are left out of the palette.
    for (std::size_t c = 0; c < centroids.size(); ++c)
        if (representative[c] >= 0) order.push_back(int(c));
    // Sorts by the count of the whole cluster, not of its representative: members seen 5 and 4
    // times total 9 and go before a single colour seen 8 times. Equal totals keep the order in
    // which they were seeded.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return clusterWeight[a] > clusterWeight[b]; });
    for (int c : order) out.push_back(input[representative[c]].Color);
    return out;
}

// Converts the whole palette again on each call, so the cost grows with its length. On a tie the
// earlier entry wins.
int Nearest(std::span<const Rgba8> palette, Rgba8 c) {
    Lab lab = ToLab(c);
    int best = 0;
    float bestD = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        float d = Distance2(ToLab(palette[i]), lab);
        if (d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

} // namespace pg::palette
