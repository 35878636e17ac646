#include "G711.h"

namespace wav::g711 {
namespace {

// The segment of a magnitude: 0 up to firstTop, one more for each doubling above it; 8 is
// beyond the last segment.
int segmentOf(int magnitude, int firstTop) {
    int segment = 0;
    for (int top = firstTop; magnitude > top && segment < 8; top = top * 2 + 1)
        ++segment;
    return segment;
}

int magnitudeOf(std::int16_t sample) {
    return sample < 0 ? -static_cast<int>(sample) : sample;
}

} // namespace

std::uint8_t linearToUlaw(std::int16_t sample) {
    // A 14-bit magnitude, biased by 33 so that each segment's steps double exactly.
    constexpr int kClip = 8159;
    constexpr int kBias = 33;
    int magnitude = magnitudeOf(sample) / 4;
    if (magnitude > kClip)
        magnitude = kClip;
    magnitude += kBias;
    const int segment = segmentOf(magnitude, 0x3F);
    const int code = segment >= 8 ? 0x7F : (segment << 4) | ((magnitude >> (segment + 1)) & 0x0F);
    // Sent inverted, with the sign bit set for the positive half.
    return static_cast<std::uint8_t>(code ^ (sample < 0 ? 0x7F : 0xFF));
}

std::int16_t ulawToLinear(std::uint8_t code) {
    const int inverted = ~code & 0xFF;
    const int segment = (inverted >> 4) & 0x07;
    const int magnitude = ((((inverted & 0x0F) << 3) + 0x84) << segment) - 0x84;
    return static_cast<std::int16_t>(inverted & 0x80 ? -magnitude : magnitude);
}

std::uint8_t linearToAlaw(std::int16_t sample) {
    // A 13-bit sample whose first two segments share one step: a 12-bit magnitude keeps all
    // that the code can hold.
    const int magnitude = magnitudeOf(sample) / 16;
    const int segment = segmentOf(magnitude, 0x0F);
    int code;
    if (segment >= 8)
        code = 0x7F;
    else if (segment < 2)
        code = (segment << 4) | (magnitude & 0x0F);
    else
        code = (segment << 4) | ((magnitude >> (segment - 1)) & 0x0F);
    // Even bits inverted, with the sign bit set for the positive half.
    return static_cast<std::uint8_t>((code | (sample < 0 ? 0x00 : 0x80)) ^ 0x55);
}

std::int16_t alawToLinear(std::uint8_t code) {
    const int plain = code ^ 0x55;
    const int segment = (plain >> 4) & 0x07;
    int magnitude = (plain & 0x0F) << 4;
    if (segment == 0)
        magnitude += 8;
    else
        magnitude = (magnitude + 0x108) << (segment - 1);
    return static_cast<std::int16_t>(plain & 0x80 ? magnitude : -magnitude);
}

} // namespace wav::g711
