// What the shipped sound files sound like, read from the files: a felled tree is a woody crack
// and a low thud rather than a hiss, and the stings die away instead of stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "support/TestEngine.h"

namespace {

// Decoded sound on which the measurements below work: readWav fills it, rmsDb turns a stretch of
// its samples into a level, and bandShares splits its energy by frequency. A rate of 0 means that
// no format chunk was found, as when the file could not be opened, so the tests assert on it
// before deriving window lengths from it.
struct Wav {
    int rate = 0;
    std::vector<float> samples;
};

// 16-bit mono PCM, as scripts/gen_sounds.py writes it.
Wav readWav(const std::string& name) {
    std::ifstream in(hewn::test::sourceAssets() / "sounds" / (name + ".wav"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wav w;
    // Little-endian, so the bytes are folded in from the highest down: 44 AC 00 00 gives
    // 0x0000AC44, which is 44100.
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(bytes[at + k]);
        return v;
    };
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.data() + at, 4);
        const uint32_t size = u32(at + 4);
        if (id == "fmt ") w.rate = static_cast<int>(u32(at + 12));
        if (id == "data")
            for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2)
                w.samples.push_back(
                    static_cast<float>(static_cast<int16_t>(
                        static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8)) /
                    32767.0f);
        // A chunk of odd length is followed by a pad byte that its size leaves out: 5 bytes of
        // body move on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return w;
}

// Mean square in decibels, the same as 20 log10 of the RMS: a steady 0.5 gives 0.25, about -6 dB.
// The 1e-12 holds silence at -120 dB instead of minus infinity, and the divisor of at least 1
// covers an empty range.
double rmsDb(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return 10 * std::log10(sum / static_cast<double>(std::max<size_t>(1, to - from)) + 1e-12);
}

// Shares of the energy below `low` Hz and above `high` Hz, over frames of 1024 (Hann windowed).
void bandShares(const Wav& w, double low, double high, double& lowShare, double& highShare) {
    constexpr size_t kN = 1024;
    double below = 0, above = 0, all = 0;
    std::vector<double> frame(kN), cosine(kN), sine(kN);
    for (size_t m = 0; m < kN; ++m) {
        cosine[m] = std::cos(2 * std::numbers::pi * static_cast<double>(m) / kN);
        sine[m] = std::sin(2 * std::numbers::pi * static_cast<double>(m) / kN);
    }
    // Frames overlap by half, so what the window fades at one frame's edge lies near the middle of
    // the next.
    for (size_t start = 0; start + kN <= w.samples.size(); start += kN / 2) {
        for (size_t i = 0; i < kN; ++i)
            frame[i] = w.samples[start + i] *
                       (0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / kN));
        for (size_t k = 1; k < kN / 2; ++k) {
            double re = 0, im = 0;
            for (size_t i = 0; i < kN; ++i) {
                // Sine and cosine repeat every kN steps, so k * i can wrap round tables of one
                // period.
                re += frame[i] * cosine[k * i % kN];
                im -= frame[i] * sine[k * i % kN];
            }
            const double e = re * re + im * im;
            // At 48000 Hz, say, bins lie 46.875 Hz apart, and bins 1 to 4 (up to 187.5 Hz) count
            // as below 200.
            const double f = static_cast<double>(k) * w.rate / kN;
            all += e;
            if (f < low) below += e;
            if (f > high) above += e;
        }
    }
    lowShare = below / all;
    highShare = above / all;
}

TEST(SoundShapes, AFelledTreeCracksAndThudsRatherThanHisses) {
    const Wav w = readWav("fell");
    ASSERT_GT(w.rate, 0);
    ASSERT_GT(w.samples.size(), static_cast<size_t>(w.rate / 2));
    double low = 0, high = 0;
    bandShares(w, 200, 4000, low, high);
    EXPECT_GE(low, 0.25) << "no thud: too little of it lies under 200 Hz";
    EXPECT_LE(high, 0.1) << "a hiss: too much of it lies over 4 kHz";
    // The crack: a sudden jump, 5 ms against the 100 ms before it.
    const size_t win = static_cast<size_t>(w.rate) / 200, before = static_cast<size_t>(w.rate) / 10;
    double jump = -1e9;
    // Starting 100 ms in keeps at - before from going under zero.
    for (size_t at = before; at + win < w.samples.size(); at += win)
        jump = std::max(jump, rmsDb(w.samples, at, at + win) - rmsDb(w.samples, at - before, at));
    EXPECT_GE(jump, 12) << "no crack: nothing starts suddenly";
}

TEST(SoundShapes, StingsDieAwayInAShortFade) {
    for (const char* name : {"win", "lose"}) {
        const Wav w = readWav(name);
        ASSERT_GT(w.rate, 0) << name;
        const auto& s = w.samples;
        const double whole = rmsDb(s, 0, s.size());
        const size_t step = static_cast<size_t>(w.rate) / 40;  // 25 ms
        // The last quarter second falls step by step, down to near silence.
        double previous = 1e9;
        for (size_t at = s.size() - 10 * step; at + step <= s.size(); at += step) {
            const double level = rmsDb(s, at, at + step);
            EXPECT_LE(level, previous + 1.0) << name << ": the level rises again in its fade";
            previous = level;
        }
        // Here previous is the level of the last 25 ms; 30 dB down is about a thirtieth of the
        // amplitude.
        EXPECT_LE(previous, whole - 30) << name << " stops while still sounding";
    }
}

}  // namespace
