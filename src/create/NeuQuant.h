#pragma once
// Kohonen-network colour quantiser in its integer form (Anthony Dekker, "Kohonen neural networks
// for optimal colour quantization", 1994), with a network of any size instead of 256 neurons.
//
//   NeuQuant quant(bytes, 16);      // bytes: 3 per pixel
//   quant.Run();                    // learn, unbias, build the index
//   int entry = quant.Search(b0, b1, b2);
//   auto map = quant.ColorMap();    // 3 bytes per entry, by entry number
//
// The three byte positions are what the algorithm calls blue, green and red; the index is built
// on the middle one. Every stage is public so each can be checked on its own.
//
// Unbiasing truncates (a plain shift by the network bias), as in the integer program published
// with the paper; later variants round to nearest and clamp at 255.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pg {

class NeuQuant {
public:
    static constexpr int Cycles = 100;
    static constexpr int Prime1 = 499, Prime2 = 491, Prime3 = 487, Prime4 = 503;
    static constexpr int MinPictureBytes = 3 * Prime4;
    static constexpr int NetBiasShift = 4;
    static constexpr int IntBiasShift = 16, IntBias = 1 << IntBiasShift;
    static constexpr int GammaShift = 10, Gamma = 1 << GammaShift;
    static constexpr int BetaShift = 10, Beta = IntBias >> BetaShift;
    static constexpr int BetaGamma = IntBias << (GammaShift - BetaShift);
    static constexpr int RadiusBiasShift = 6, RadiusBias = 1 << RadiusBiasShift;
    static constexpr int RadiusDec = 30;
    static constexpr int AlphaBiasShift = 10, InitAlpha = 1 << AlphaBiasShift;
    static constexpr int RadBiasShift = 8, RadBias = 1 << RadBiasShift;
    static constexpr int AlphaRadBShift = AlphaBiasShift + RadBiasShift, AlphaRadBias = 1 << AlphaRadBShift;
    static constexpr int DefaultSampleFactor = 10;
    // The index and the integer learning hold for up to 256 neurons (above that the radius powers
    // overflow); larger sizes are taken as 256.
    static constexpr int MaxNetworkSize = 256;

    // The learning plan for a picture of lengthBytes bytes (3 per pixel).
    struct Schedule {
        int SampleFactor = 0;  // 1 for pictures below MinPictureBytes
        int AlphaDec = 0;      // 30 + (SampleFactor - 1) / 3
        int SamplePixels = 0;  // lengthBytes / (3 × SampleFactor)
        int Delta = 0;         // samples between decreases of the rate and radius; at least 1
        int Step = 0;          // bytes between sampled pixels
    };
    static Schedule PlanFor(int lengthBytes, int sampleFactor = DefaultSampleFactor);

    // radpower[i] for i in 0..rad-1 at learning rate alpha.
    static std::vector<int> RadiusPowers(int alpha, int rad);

    // `picture` must outlive the quantiser; networkSize is taken within 1..MaxNetworkSize.
    NeuQuant(std::span<const std::uint8_t> picture, int networkSize, int sampleFactor = DefaultSampleFactor);

    int NetworkSize() const { return netSize_; }
    // Neuron i: the three channels (biased by NetBiasShift while learning) and, after Unbias, its
    // entry number in the fourth slot.
    using Neuron = std::array<int, 4>;
    const std::vector<Neuron>& Network() const { return network_; }
    std::vector<Neuron>& Network() { return network_; }
    const std::vector<int>& Bias() const { return bias_; }
    const std::vector<int>& Freq() const { return freq_; }
    const std::array<int, 256>& NetIndex() const { return netIndex_; }

    // Stages, in the order Run calls them.
    void Learn();
    void Unbias();
    void BuildIndex();
    void Run() { Learn(); Unbias(); BuildIndex(); }

    // Learning steps on biased channel values.
    int Contest(int b, int g, int r);
    void AlterSingle(int alpha, int i, int b, int g, int r);
    void AlterNeighbours(std::span<const int> radPower, int rad, int i, int b, int g, int r);

    // After BuildIndex: the entry number nearest to the colour (sum of channel differences).
    int Search(int b, int g, int r) const;
    // After Unbias: 3 bytes per entry, in entry-number order.
    std::vector<std::uint8_t> ColorMap() const;

private:
    std::span<const std::uint8_t> picture_;
    int netSize_;
    int sampleFactor_;
    std::vector<Neuron> network_;
    std::vector<int> bias_;
    std::vector<int> freq_;
    std::array<int, 256> netIndex_{};
};

} // namespace pg
