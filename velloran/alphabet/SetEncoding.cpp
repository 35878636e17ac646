/*
 * Turns the bytes of a 16-bit PCM WAV file into a G.711 one, held in memory throughout. The chunk
 * layout is checked first, then a new header is written and each two-byte sample becomes one code
 * byte. A request for 16-bit PCM gets its input back as it is.
 */
#include "SetEncoding.h"

#include "Errors.h"
#include "G711.h"
#include "WavChunks.h"
#include "WavWriter.h"

#include <cstdint>

namespace alphabet {

std::string encodeWave(const std::string& bytes, SetEncoding encoding, const std::string& path) {
    if (encoding == SetEncoding::Pcm16)
        return bytes;
    // The originals are our own files: only exact 16-bit PCM, whole, is converted.
    wav::MemoryBytes memory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    const wav::Layout layout = wav::walkChunks(memory, wav::Policy::Strict);
    if (!layout.haveFormat || !layout.haveData || layout.cutShort ||
        wav::sampleEncoding(layout.format, wav::Policy::Strict) != wav::SampleEncoding::Pcm16)
        throw platform::RuntimeError(platform::err::BadFileMode,
                                     "Not 16-bit PCM WAV audio: " + path);
    const uint16_t channels = layout.format.channels;
    // A partial frame at the end is dropped: in stereo a frame is 4 bytes, so 4003 data bytes give
    // 4000, which is 2000 samples counted over both channels.
    const auto audioBytes =
        static_cast<size_t>(layout.dataBytes - layout.dataBytes % (2u * channels));
    const size_t samples = audioBytes / 2;
    std::string out = wav::waveHeader(
        {encoding == SetEncoding::MuLaw ? wav::SampleEncoding::MuLaw : wav::SampleEncoding::ALaw,
         channels, layout.format.rate},
        samples);
    out.reserve(out.size() + samples + 1);
    const auto* audio = reinterpret_cast<const unsigned char*>(bytes.data()) + layout.dataOffset;
    for (size_t i = 0; i < samples; ++i) {
        // The low byte comes first, and the cast restores the sign: FF FF becomes 65535, then -1.
        const auto sample = static_cast<std::int16_t>(audio[2 * i] | audio[2 * i + 1] << 8);
        out += static_cast<char>(encoding == SetEncoding::MuLaw ? wav::g711::linearToUlaw(sample)
                                                                : wav::g711::linearToAlaw(sample));
    }
    if (samples & 1)
        out += '\0'; // a chunk of odd length is padded
    return out;
}

} // namespace alphabet
