/*
 * Learns a palette of netsize colours from a buffer of three-byte pixels, then overwrites each
 * whole pixel with its nearest palette colour. The lambdas share the network and its bias,
 * frequency and radius tables by reference, so the stages must run in the order written. Learning
 * works on values scaled by 16; unbiasing brings them back to bytes, which the green index and the
 * search rely on. The picture stays untouched until the final loop. Rounding is part of the
 * result, so rearranging the arithmetic can change output bytes.
 */
#pragma once
// A second, separate rendering of Dekker's integer Kohonen-network colour quantiser, kept for
// tests only. It is laid out the way the paper's integer program is: one function, the network as
// rows of four ints, a learning loop that walks the picture by a prime step, then unbiasing (by
// truncation), the green index, the colour map and the index search, with the network size and
// the sampling factor as arguments. The game's quantiser is a class with stages of its own; the
// tests compare both byte for byte.
//
//   std::vector<std::uint8_t> bytes = ...;                  // 3 per pixel
//   pgtest::neuquant_reference::Reduce(bytes, 40);           // in place, at most 40 colours
#include <array>
#include <cstdint>
#include <vector>

namespace pgtest::neuquant_reference {

// The length should be a multiple of 3. netsize must be at least 1, so that contest has a winner
// to index, and samplefac at least 1, as it is a divisor. An empty picture passes through
// unchanged.
inline void Reduce(std::vector<std::uint8_t>& picture, int netsize, int samplefac = 10) {
    const int lengthcount = int(picture.size());
    const int ncycles = 100;
    const int netbiasshift = 4;
    const int intbiasshift = 16, intbias = 1 << intbiasshift;
    const int gammashift = 10;
    const int betashift = 10, beta = intbias >> betashift;
    const int betagamma = intbias << (gammashift - betashift);
    const int initrad = netsize >> 3;
    const int radiusbiasshift = 6, radiusbias = 1 << radiusbiasshift;
    const int initradius = initrad * radiusbias;
    const int radiusdec = 30;
    const int alphabiasshift = 10, initalpha = 1 << alphabiasshift;
    const int radbiasshift = 8, radbias = 1 << radbiasshift;
    const int alpharadbshift = alphabiasshift + radbiasshift, alpharadbias = 1 << alpharadbshift;
    const int prime1 = 499, prime2 = 491, prime3 = 487, prime4 = 503;
    const int minpicturebytes = 3 * prime4;
    const int maxnetpos = netsize - 1;

    const auto size = static_cast<std::size_t>(netsize);
    std::vector<std::array<int, 4>> network(size);
    std::vector<int> bias(size), freq(size);
    // Holds one strength per distance from the winner. rad starts at no more than initrad and
    // shrinks, so this size suffices; the minimum of one keeps the table non-empty for small
    // networks.
    std::vector<int> radpower(static_cast<std::size_t>(initrad > 0 ? initrad : 1));
    int netindex[256] = {};

    // initnet
    for (int i = 0; i < netsize; i++) {
        int* p = network[std::size_t(i)].data();
        // Spreads the neurons evenly along the grey diagonal: with netsize 40, neuron 20 starts at
        // (20 << 12) / 40 = 2048, which is grey 128 times 16.
        p[0] = p[1] = p[2] = (i << (netbiasshift + 8)) / netsize;
        freq[std::size_t(i)] = intbias / netsize;
        bias[std::size_t(i)] = 0;
    }

    // Finds two winners by summed channel differences: the truly nearest neuron, whose frequency
    // and bias are adjusted, and the nearest after bias, which is returned to be moved. Ties keep
    // the lower position because the comparisons are strict.
    auto contest = [&](int b, int g, int r) {
        int bestd = 0x7fffffff;
        int bestbiasd = bestd;
        int bestpos = -1, bestbiaspos = bestpos;
        for (int i = 0; i < netsize; i++) {
            const int* n = network[std::size_t(i)].data();
            int dist = n[0] - b;
            if (dist < 0) dist = -dist;
            int a = n[1] - g;
            if (a < 0) a = -a;
            dist += a;
            a = n[2] - r;
            if (a < 0) a = -a;
            dist += a;
            if (dist < bestd) {
                bestd = dist;
                bestpos = i;
            }
            // A positive bias makes a neuron seem closer. One win costs 65536 of bias, which after
            // the shift by 12 is 16 distance units, or one step of a colour byte.
            int biasdist = dist - ((bias[std::size_t(i)]) >> (intbiasshift - netbiasshift));
            if (biasdist < bestbiasd) {
                bestbiasd = biasdist;
                bestbiaspos = i;
            }
            // Frequency decays by about 1/1024 per contest and the loss is credited to bias, so
            // neurons that rarely win become easier to choose. This follows the distance test,
            // which must see the old bias.
            int betafreq = freq[std::size_t(i)] >> betashift;
            freq[std::size_t(i)] -= betafreq;
            bias[std::size_t(i)] += betafreq << gammashift;
        }
        freq[std::size_t(bestpos)] += beta;
        bias[std::size_t(bestpos)] -= betagamma;
        return bestbiaspos;
    };
    auto altersingle = [&](int alpha, int i, int b, int g, int r) {
        int* n = network[std::size_t(i)].data();
        // Moves the neuron by alpha/1024 of the gap; at the initial alpha of 1024 it lands exactly
        // on the pixel. Division truncates towards zero, whereas a right shift would round
        // negative gaps down and give other bytes.
        n[0] -= (alpha * (n[0] - b)) / initalpha;
        n[1] -= (alpha * (n[1] - g)) / initalpha;
        n[2] -= (alpha * (n[2] - r)) / initalpha;
    };
    auto alterneigh = [&](int rad, int i, int b, int g, int r) {
        int lo = i - rad;
        // Both limits are exclusive, so -1 and netsize keep the walk inside the network.
        if (lo < -1) lo = -1;
        int hi = i + rad;
        if (hi > netsize) hi = netsize;
        int j = i + 1, k = i - 1;
        int q = 0;
        while ((j < hi) || (k > lo)) {
            // One step outwards serves both sides with the same strength. The count starts at 1
            // because altersingle has already moved the winner, and it ends at rad - 1, the last
            // entry filled.
            int a = radpower[std::size_t(++q)];
            if (j < hi) {
                int* p = network[std::size_t(j)].data();
                p[0] -= (a * (p[0] - b)) / alpharadbias;
                p[1] -= (a * (p[1] - g)) / alpharadbias;
                p[2] -= (a * (p[2] - r)) / alpharadbias;
                j++;
            }
            if (k > lo) {
                int* p = network[std::size_t(k)].data();
                p[0] -= (a * (p[0] - b)) / alpharadbias;
                p[1] -= (a * (p[1] - g)) / alpharadbias;
                p[2] -= (a * (p[2] - r)) / alpharadbias;
                k--;
            }
        }
    };

    // learn
    if (lengthcount < minpicturebytes) samplefac = 1;
    const int alphadec = 30 + ((samplefac - 1) / 3);
    // The number of pixels to learn from, not bytes: 30000 bytes at factor 10 give 1000 samples,
    // so delta is 10 and the rates decay 100 times.
    const int samplepixels = lengthcount / (3 * samplefac);
    int delta = samplepixels / ncycles;
    int alpha = initalpha;
    int radius = initradius;
    int rad = radius >> radiusbiasshift;
    // A radius of 1 would reach no neighbour, so it becomes 0 and the neighbour step is skipped.
    // Networks below 16 colours start that way.
    if (rad <= 1) rad = 0;
    // Strength falls off with the square of the distance. For 40 colours rad is 5, so entry 1 is
    // 1024 * (24 * 256 / 25) = 1024 * 245, about 0.96 of full strength.
    for (int i = 0; i < rad; i++) radpower[std::size_t(i)] = alpha * (((rad * rad - i * i) * radbias) / (rad * rad));
    int step;
    // Small pictures are read pixel by pixel. Larger ones jump by a prime number of pixels that
    // does not divide the length, which scatters the samples over the picture before positions
    // repeat.
    if (lengthcount < minpicturebytes) step = 3;
    else if ((lengthcount % prime1) != 0) step = 3 * prime1;
    else if ((lengthcount % prime2) != 0) step = 3 * prime2;
    else if ((lengthcount % prime3) != 0) step = 3 * prime3;
    else step = 3 * prime4;

    int pix = 0;
    int i = 0;
    while (i < samplepixels) {
        int b = picture[std::size_t(pix)] << netbiasshift;
        int g = picture[std::size_t(pix + 1)] << netbiasshift;
        int r = picture[std::size_t(pix + 2)] << netbiasshift;
        int j = contest(b, g, r);
        altersingle(alpha, j, b, g, r);
        if (rad) alterneigh(rad, j, b, g, r);
        pix += step;
        // One subtraction is enough, because the step does not exceed the length.
        if (pix >= lengthcount) pix -= lengthcount;
        i++;
        // Fewer than 100 samples leave delta at 0, which would make the remainder below divide by
        // zero.
        if (delta == 0) delta = 1;
        if (i % delta == 0) {
            // The first decay at factor 10 takes alpha from 1024 to 993 and, with 40 colours,
            // radius from 320 to 310. The table must then be refilled, as it depends on both.
            alpha -= alpha / alphadec;
            radius -= radius / radiusdec;
            rad = radius >> radiusbiasshift;
            if (rad <= 1) rad = 0;
            for (j = 0; j < rad; j++) radpower[std::size_t(j)] = alpha * (((rad * rad - j * j) * radbias) / (rad * rad));
        }
    }

    // unbiasnet
    for (int n = 0; n < netsize; n++) {
        for (int c = 0; c < 3; c++) network[std::size_t(n)][std::size_t(c)] >>= netbiasshift;
        // Records the neuron's number before sorting moves the rows; the palette is later ordered
        // by it.
        network[std::size_t(n)][3] = n;
    }

    // inxbuild
    int previouscol = 0, startpos = 0;
    // A selection sort by green that fills netindex as it goes. Greens 10, 10, 10, 40 give index 1
    // for green 10, the middle of its run, and index 3 for greens 11 to 39, the next row up.
    for (int n = 0; n < netsize; n++) {
        int smallpos = n;
        int smallval = network[std::size_t(n)][1];
        for (int m = n + 1; m < netsize; m++) {
            if (network[std::size_t(m)][1] < smallval) {
                smallpos = m;
                smallval = network[std::size_t(m)][1];
            }
        }
        if (n != smallpos) {
            // Swaps the whole row, so the neuron's number travels with its colour.
            for (int c = 0; c < 4; c++) {
                int t = network[std::size_t(smallpos)][std::size_t(c)];
                network[std::size_t(smallpos)][std::size_t(c)] = network[std::size_t(n)][std::size_t(c)];
                network[std::size_t(n)][std::size_t(c)] = t;
            }
        }
        if (smallval != previouscol) {
            netindex[previouscol] = (startpos + n) >> 1;
            for (int m = previouscol + 1; m < smallval; m++) netindex[m] = n;
            previouscol = smallval;
            startpos = n;
        }
    }
    netindex[previouscol] = (startpos + maxnetpos) >> 1;
    for (int m = previouscol + 1; m < 256; m++) netindex[m] = maxnetpos;

    // colour map, by original neuron number
    std::vector<int> where(size);
    // Inverts the sorted order, so that map entry n is the colour of neuron n and the number
    // returned by the search can index it directly.
    for (int n = 0; n < netsize; n++) where[std::size_t(network[std::size_t(n)][3])] = n;
    std::vector<std::uint8_t> map;
    for (int n = 0; n < netsize; n++)
        for (int c = 0; c < 3; c++) map.push_back(std::uint8_t(network[std::size_t(where[std::size_t(n)])][std::size_t(c)]));

    auto inxsearch = [&](int b, int g, int r) {
        // Above the largest possible distance, 3 * 255 = 765, so the first row examined is
        // accepted.
        int bestd = 1000;
        int best = -1;
        // Starts at the row indexed for this green and walks outwards both ways, trying the upper
        // side first; on equal distances the earlier find stays.
        int up = netindex[g];
        int down = up - 1;
        while ((up < netsize) || (down >= 0)) {
            if (up < netsize) {
                const int* p = network[std::size_t(up)].data();
                int dist = p[1] - g;
                // Rows are sorted by green, so once green alone is as far as the best match, later
                // rows on this side cannot win. With a best of 12 and green 100, a row of green
                // 112 ends the upward walk.
                if (dist >= bestd) up = netsize;
                else {
                    up++;
                    if (dist < 0) dist = -dist;
                    int a = p[0] - b;
                    if (a < 0) a = -a;
                    dist += a;
                    if (dist < bestd) {
                        a = p[2] - r;
                        if (a < 0) a = -a;
                        dist += a;
                        if (dist < bestd) {
                            bestd = dist;
                            best = p[3];
                        }
                    }
                }
            }
            if (down >= 0) {
                const int* p = network[std::size_t(down)].data();
                int dist = g - p[1];
                if (dist >= bestd) down = -1;
                else {
                    down--;
                    if (dist < 0) dist = -dist;
                    int a = p[0] - b;
                    if (a < 0) a = -a;
                    dist += a;
                    if (dist < bestd) {
                        a = p[2] - r;
                        if (a < 0) a = -a;
                        dist += a;
                        if (dist < bestd) {
                            bestd = dist;
                            best = p[3];
                        }
                    }
                }
            }
        }
        return best;
    };

    for (int at = 0; at + 2 < lengthcount; at += 3) {
        // Turns the neuron number into a byte offset, three bytes per map entry.
        int e = inxsearch(picture[std::size_t(at)], picture[std::size_t(at + 1)], picture[std::size_t(at + 2)]) * 3;
        picture[std::size_t(at)] = map[std::size_t(e)];
        picture[std::size_t(at + 1)] = map[std::size_t(e + 1)];
        picture[std::size_t(at + 2)] = map[std::size_t(e + 2)];
    }
}

} // namespace pgtest::neuquant_reference
