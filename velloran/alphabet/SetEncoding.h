// The encodings a segment set is built in: 16-bit PCM, as the tics and silences are shipped,
// or the 8-bit G.711 codes that voicemail systems keep their prompts in. segjoin joins files of
// one encoding as their own bytes, so every prompt built from a set is in the set's encoding.
#pragma once

#include <string>

namespace alphabet {

enum class SetEncoding { Pcm16, MuLaw, ALaw };

// A 16-bit PCM WAV file's bytes in the encoding: the same bytes for Pcm16; for the others a WAV
// file of format tag 7 (µ-law) or 6 (A-law), 8 bits a sample, with the 18-byte format chunk and
// the fact chunk such files carry, at the same rate and channel count. Throws a RuntimeError
// naming path when the bytes are not 16-bit PCM WAV audio.
std::string encodeWave(const std::string& bytes, SetEncoding encoding, const std::string& path);

} // namespace alphabet
