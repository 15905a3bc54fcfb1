/*
 * Reduces a picture of three-byte pixels to a small palette by training a row of colour neurons on
 * samples of it. Learn pulls the neurons towards the sampled colours, Unbias turns them back into
 * byte values and records their palette numbers, and BuildIndex sorts them for lookup; they must
 * run in that order before Search. ColorMap writes the palette under the same numbers Search
 * returns, although sorting has moved the neurons.
 */
#include "create/NeuQuant.h"

#include <algorithm>
#include <climits>

namespace pg {

NeuQuant::Schedule NeuQuant::PlanFor(int lengthBytes, int sampleFactor) {
    Schedule s;
    const bool small = lengthBytes < MinPictureBytes;
    s.SampleFactor = small ? 1 : sampleFactor;
    s.AlphaDec = 30 + (s.SampleFactor - 1) / 3;
    // One pixel in SampleFactor is used: 30000 bytes at factor 10 give 1000 samples.
    s.SamplePixels = lengthBytes / (3 * s.SampleFactor);
    // At least 1, because Learn takes a remainder by it.
    s.Delta = std::max(1, s.SamplePixels / Cycles);
    // The step is a whole number of pixels. A prime that does not divide the length makes the
    // wrapped walk reach every pixel before it repeats one.
    if (small) s.Step = 3;
    else if (lengthBytes % Prime1 != 0) s.Step = 3 * Prime1;
    else if (lengthBytes % Prime2 != 0) s.Step = 3 * Prime2;
    else if (lengthBytes % Prime3 != 0) s.Step = 3 * Prime3;
    else s.Step = 3 * Prime4;
    return s;
}

std::vector<int> NeuQuant::RadiusPowers(int alpha, int rad) {
    std::vector<int> power(std::size_t(std::max(rad, 0)));
    // The pull falls off with the square of the distance: for rad 4, entry 0 has the full alpha ×
    // RadBias and entry 2 has 12/16 of it. A rad of 0 gives an empty table and no division.
    for (int i = 0; i < rad; ++i) power[std::size_t(i)] = alpha * (((rad * rad - i * i) * RadBias) / (rad * rad));
    return power;
}

NeuQuant::NeuQuant(std::span<const std::uint8_t> picture, int networkSize, int sampleFactor)
    : picture_(picture), netSize_(std::clamp(networkSize, 1, MaxNetworkSize)), sampleFactor_(sampleFactor),
      network_(std::size_t(netSize_)), bias_(std::size_t(netSize_), 0), freq_(std::size_t(netSize_), IntBias / netSize_) {
    for (int i = 0; i < netSize_; ++i) {
        // The neurons start as evenly spaced greys, scaled up by NetBiasShift for finer steps:
        // four neurons begin at levels 0, 64, 128 and 192.
        int v = (i << (NetBiasShift + 8)) / netSize_;
        network_[std::size_t(i)] = {v, v, v, 0};
    }
}

int NeuQuant::Contest(int b, int g, int r) {
    // The neuron nearest to the colour is made less likely to win next time (its bias falls); the
    // one returned is the winner with every neuron's bias applied.
    int bestd = INT_MAX, bestbiasd = INT_MAX;
    int bestpos = -1, bestbiaspos = -1;
    for (int i = 0; i < netSize_; ++i) {
        const Neuron& n = network_[std::size_t(i)];
        int dist = std::abs(n[0] - b) + std::abs(n[1] - g) + std::abs(n[2] - r);
        if (dist < bestd) {
            bestd = dist;
            bestpos = i;
        }
        // The bias is shifted down to the scale of the colours; a positive one makes a neuron look
        // nearer than it is.
        int biasdist = dist - (bias_[std::size_t(i)] >> (IntBiasShift - NetBiasShift));
        if (biasdist < bestbiasd) {
            bestbiasd = biasdist;
            bestbiaspos = i;
        }
        // Every neuron loses a share of its frequency and gains bias for it, so one that rarely
        // wins grows more likely to be chosen. This spreads the palette over the picture's
        // colours.
        int betafreq = freq_[std::size_t(i)] >> BetaShift;
        freq_[std::size_t(i)] -= betafreq;
        bias_[std::size_t(i)] += betafreq << GammaShift;
    }
    freq_[std::size_t(bestpos)] += Beta;
    bias_[std::size_t(bestpos)] -= BetaGamma;
    return bestbiaspos;
}

void NeuQuant::AlterSingle(int alpha, int i, int b, int g, int r) {
    // Integer division truncates toward zero, as the published form relies on.
    Neuron& n = network_[std::size_t(i)];
    // Moves the neuron by alpha / InitAlpha of the way: at half strength, 100 goes to 70 for a
    // target of 40.
    n[0] -= (alpha * (n[0] - b)) / InitAlpha;
    n[1] -= (alpha * (n[1] - g)) / InitAlpha;
    n[2] -= (alpha * (n[2] - r)) / InitAlpha;
}

void NeuQuant::AlterNeighbours(std::span<const int> radPower, int rad, int i, int b, int g, int r) {
    // Both ends are exclusive, which keeps the walk inside the network and m below rad, within the
    // table.
    int lo = std::max(i - rad, -1);
    int hi = std::min(i + rad, netSize_);
    int j = i + 1, k = i - 1;
    // Entry 0 stands for the winner itself, which AlterSingle has already moved.
    std::size_t m = 1;
    auto move = [&](Neuron& p, int a) {
        p[0] -= (a * (p[0] - b)) / AlphaRadBias;
        p[1] -= (a * (p[1] - g)) / AlphaRadBias;
        p[2] -= (a * (p[2] - r)) / AlphaRadBias;
    };
    while (j < hi || k > lo) {
        int a = radPower[m++];
        if (j < hi) move(network_[std::size_t(j++)], a);
        if (k > lo) move(network_[std::size_t(k--)], a);
    }
}

void NeuQuant::Learn() {
    const int length = int(picture_.size());
    if (length < 3) return;
    const Schedule plan = PlanFor(length, sampleFactor_);
    int alpha = InitAlpha;
    // The radius is kept scaled up so that it can shrink by less than one neuron at a time.
    int radius = (netSize_ >> 3) * RadiusBias;
    int rad = radius >> RadiusBiasShift;
    // A radius of 1 would reach no neighbour, since the ends are exclusive, so it is treated as 0.
    if (rad <= 1) rad = 0;
    std::vector<int> radPower = RadiusPowers(alpha, rad);

    int pix = 0;
    for (int i = 0; i < plan.SamplePixels;) {
        int b = int(picture_[std::size_t(pix)]) << NetBiasShift;
        int g = int(picture_[std::size_t(pix) + 1]) << NetBiasShift;
        int r = int(picture_[std::size_t(pix) + 2]) << NetBiasShift;
        int j = Contest(b, g, r);
        AlterSingle(alpha, j, b, g, r);
        if (rad != 0) AlterNeighbours(radPower, rad, j, b, g, r);

        pix += plan.Step;
        // Wrapping lands on the start of a pixel only if the length is a multiple of 3.
        if (pix >= length) pix -= length;

        ++i;
        // Learning cools down in stages: strength and reach both shrink, and the table is rebuilt
        // because it depends on both.
        if (i % plan.Delta == 0) {
            alpha -= alpha / plan.AlphaDec;
            radius -= radius / RadiusDec;
            rad = radius >> RadiusBiasShift;
            if (rad <= 1) rad = 0;
            radPower = RadiusPowers(alpha, rad);
        }
    }
}

void NeuQuant::Unbias() {
    for (int i = 0; i < netSize_; ++i) {
        Neuron& n = network_[std::size_t(i)];
        n[0] >>= NetBiasShift;
        n[1] >>= NetBiasShift;
        n[2] >>= NetBiasShift;
        // The number is fixed before BuildIndex reorders the neurons; it is what ties a sorted
        // neuron to its palette entry.
        n[3] = i;
    }
}

void NeuQuant::BuildIndex() {
    // Selection sort on the middle channel (stable in the published way: the first smallest is
    // swapped into place), then netIndex[v] points into the run of neurons near v.
    const int maxNetPos = netSize_ - 1;
    int previousCol = 0, startPos = 0;
    for (int i = 0; i < netSize_; ++i) {
        int smallPos = i;
        int smallVal = network_[std::size_t(i)][1];
        for (int j = i + 1; j < netSize_; ++j)
            if (network_[std::size_t(j)][1] < smallVal) {
                smallPos = j;
                smallVal = network_[std::size_t(j)][1];
            }
        if (i != smallPos) std::swap(network_[std::size_t(i)], network_[std::size_t(smallPos)]);
        if (smallVal != previousCol) {
            // A value that occurs points to the middle of its run, and the gap above it to the
            // next run's start. With middle channels 10, 10, 40, entry 10 becomes 1 and entries 11
            // to 39 become 2.
            netIndex_[std::size_t(previousCol)] = (startPos + i) >> 1;
            for (int j = previousCol + 1; j < smallVal; ++j) netIndex_[std::size_t(j)] = i;
            previousCol = smallVal;
            startPos = i;
        }
    }
    netIndex_[std::size_t(previousCol)] = (startPos + maxNetPos) >> 1;
    for (int j = previousCol + 1; j < 256; ++j) netIndex_[std::size_t(j)] = maxNetPos;
}

int NeuQuant::Search(int b, int g, int r) const {
    int bestd = 1000; // above the largest possible distance, 3 × 255
    int best = -1;
    // Starts near the wanted middle channel and walks outwards both ways, up with i and down with
    // j.
    int i = netIndex_[std::size_t(g)];
    int j = i - 1;
    while (i < netSize_ || j >= 0) {
        if (i < netSize_) {
            const Neuron& p = network_[std::size_t(i)];
            int dist = p[1] - g;
            // The neurons are sorted by this channel, so once it alone is as far off as the best
            // match, nothing further this way can win. A negative distance does not stop the walk,
            // as nearer neurons may follow.
            if (dist >= bestd) i = netSize_;
            else {
                ++i;
                if (dist < 0) dist = -dist;
                dist += std::abs(p[0] - b);
                if (dist < bestd) {
                    dist += std::abs(p[2] - r);
                    if (dist < bestd) {
                        bestd = dist;
                        // The palette number, not the sorted position i.
                        best = p[3];
                    }
                }
            }
        }
        if (j >= 0) {
            const Neuron& p = network_[std::size_t(j)];
            int dist = g - p[1];
            if (dist >= bestd) j = -1;
            else {
                --j;
                if (dist < 0) dist = -dist;
                dist += std::abs(p[0] - b);
                if (dist < bestd) {
                    dist += std::abs(p[2] - r);
                    if (dist < bestd) {
                        bestd = dist;
                        best = p[3];
                    }
                }
            }
        }
    }
    return best;
}

std::vector<std::uint8_t> NeuQuant::ColorMap() const {
    std::vector<std::uint8_t> map(std::size_t(netSize_) * 3);
    for (const Neuron& n : network_) {
        // Placed by palette number, so the result is the same before and after BuildIndex, but
        // Unbias must have run.
        std::size_t at = std::size_t(n[3]) * 3;
        map[at] = std::uint8_t(n[0]);
        map[at + 1] = std::uint8_t(n[1]);
        map[at + 2] = std::uint8_t(n[2]);
    }
    return map;
}

} // namespace pg
