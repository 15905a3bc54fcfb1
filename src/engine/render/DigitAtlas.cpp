/*
 * Adds up digit advances to measure a number, and searches the rendered sizes for one tall enough.
 */
#include "engine/render/DigitAtlas.h"

namespace pg {

float DigitSize::NumberWidth(int number) const {
    if (number < 0) number = -number;
    float width = 0;
    // Runs once even for 0, which has one digit.
    do {
        width += Digits[std::size_t(number % 10)].Advance;
        number /= 10;
    } while (number > 0);
    return width;
}

const DigitSize* DigitAtlas::Pick(float digitHeight) const {
    if (Empty()) return nullptr;
    for (const DigitSize& s : Sizes)
        if (s.Ascent - s.Descent >= digitHeight) return &s;
    return &Sizes.back();
}

} // namespace pg
