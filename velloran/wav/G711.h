// G.711 companding of 16-bit linear samples into the 8-bit µ-law and A-law codes that telephone
// systems store, and back.
//
// A 16-bit sample is taken to G.711's own range (14 bits for µ-law, 13 for A-law) by dropping
// its low bits toward zero, sign and magnitude apart, so that a sample and its negative give
// codes that differ in the sign bit alone. Decoding gives the middle of each code's step, as
// 16-bit values.
#pragma once

#include <cstdint>

namespace wav::g711 {

std::uint8_t linearToUlaw(std::int16_t sample);
std::int16_t ulawToLinear(std::uint8_t code);

std::uint8_t linearToAlaw(std::int16_t sample);
std::int16_t alawToLinear(std::uint8_t code);

} // namespace wav::g711
