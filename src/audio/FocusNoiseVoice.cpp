/*
 * Generates four colours of noise from one random stream per voice and adds them into a mix
 * buffer. The constructor has to run first, because it fills the row buffer and sets the
 * coefficients the filters depend on. From then on add() picks a kind once per block and hands
 * over to a loop compiled for that kind, which draws from next() and updates the kind's filter
 * state frame by frame. Since the kinds share the generator, rendering one also moves on the
 * random values the others will get.
 */
#include "audio/FocusNoiseVoice.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace orvane {

namespace {

// One sample of one kind. Pink draws exactly two values: the first renews a row, the second is
// added on top of the rows' sum, so its sequence does not depend on which row was renewed.
template <FocusSoundKind kind>
inline double sample(FocusNoiseVoice& v, double lowPass, double highPass) {
    if constexpr (kind == FocusSoundKind::white) {
        return 0.2 * v.next();
    } else if constexpr (kind == FocusSoundKind::forest) {
        double r = v.next();
        v.forestLow += lowPass * (r - v.forestLow);
        v.forestBass += highPass * (v.forestLow - v.forestBass);
        return v.forestLow - v.forestBass;
    } else if constexpr (kind == FocusSoundKind::pink) {
        v.pinkCounter += 1;
        // The number of trailing zero bits picks the row: counts 1, 2, 3, 4 give rows 0, 1, 0, 2,
        // so higher rows change half as often. The OR with 0x8000 caps the result at 15, the last
        // row, even when the counter wraps to 0.
        int row = std::countr_zero(v.pinkCounter | 0x8000u);
        double fresh = v.next();
        v.pinkSum += fresh - v.pinkRows[row];
        v.pinkRows[row] = fresh;
        double p = (v.pinkSum + v.next()) * 0.065;
        v.pinkDC += v.pinkDCCoefficient * (p - v.pinkDC);
        return p - v.pinkDC;
    } else {
        double r = v.next();
        v.brownLow += v.brownCoefficient * (r - v.brownLow);
        v.brownDC += v.dcCoefficient * (v.brownLow - v.brownDC);
        return v.brownScale * (v.brownLow - v.brownDC);
    }
}

template <FocusSoundKind kind>
void addKind(FocusNoiseVoice& v, double* mix, int n, double weight, double step, double lowPass, double highPass) {
    if (step == 0 && weight == 1) {
        for (int i = 0; i < n; ++i) mix[i] += sample<kind>(v, lowPass, highPass);
        return;
    }
    for (int i = 0; i < n; ++i) {
        // Grown before use: from weight 0 with step 0.25, four frames get 0.25, 0.5, 0.75 and 1.
        weight += step;
        mix[i] += sample<kind>(v, lowPass, highPass) * weight;
    }
}

} // namespace

FocusNoiseVoice::FocusNoiseVoice(std::uint64_t seed, double* rows, double sampleRate)
    : state(seed == 0 || seed == 1 ? 1 : seed), pinkRows(rows) {
    for (int i = 0; i < pinkRowCount; ++i) {
        pinkRows[i] = next();
        pinkSum += pinkRows[i];
    }
    brownCoefficient = smoothingCoefficient(20, sampleRate);
    // White input through this one-pole filter keeps the fraction a / (2 - a) of its variance, so
    // dividing by the root brings brown to about the level of white's 0.2.
    brownScale = 0.2 / std::sqrt(brownCoefficient / (2 - brownCoefficient));
    dcCoefficient = smoothingCoefficient(2, sampleRate);
    pinkDCCoefficient = smoothingCoefficient(10, sampleRate);
}

double FocusNoiseVoice::smoothingCoefficient(double hertz, double sampleRate) {
    return 1 - std::exp(-2 * std::numbers::pi * hertz / sampleRate);
}

double FocusNoiseVoice::unitValue(std::uint64_t bits) {
    // Exponent bits 0x3FF put the double in [1, 2). Zero bits give 1 and so -1; the top bit alone
    // gives 1.5 and so 0.
    std::uint64_t pattern = (0x3FFull << 52) | (bits >> 12);
    double value;
    std::memcpy(&value, &pattern, sizeof value);
    return 2 * value - 3;
}

void FocusNoiseVoice::add(FocusSoundKind kind, double* mix, int n, double weight, double step, double lowPass,
                          double highPass) {
    switch (kind) {
    case FocusSoundKind::forest: addKind<FocusSoundKind::forest>(*this, mix, n, weight, step, lowPass, highPass); break;
    case FocusSoundKind::white: addKind<FocusSoundKind::white>(*this, mix, n, weight, step, lowPass, highPass); break;
    case FocusSoundKind::pink: addKind<FocusSoundKind::pink>(*this, mix, n, weight, step, lowPass, highPass); break;
    case FocusSoundKind::brown: addKind<FocusSoundKind::brown>(*this, mix, n, weight, step, lowPass, highPass); break;
    }
}

} // namespace orvane
