#include "SetEncoding.h"

#include "Errors.h"
#include "G711.h"

#include <cstdint>
#include <cstring>

namespace alphabet {
namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagALaw = 6;
constexpr std::uint16_t kTagMuLaw = 7;

std::uint32_t le(const std::string& bytes, size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

void put(std::string& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

struct PcmAudio {
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    size_t offset = 0; // of the data chunk's audio
    size_t size = 0;
};

// The audio of a 16-bit PCM WAV file; false when the bytes are anything else.
bool findPcm16(const std::string& bytes, PcmAudio& audio) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    bool pcm16 = false;
    for (size_t pos = 12; pos + 8 <= bytes.size();) {
        const size_t length = le(bytes, pos + 4, 4);
        const size_t body = pos + 8;
        if (length > bytes.size() - body)
            return false; // cut short
        if (bytes.compare(pos, 4, "fmt ") == 0 && length >= 16) {
            audio.channels = static_cast<std::uint16_t>(le(bytes, body + 2, 2));
            audio.rate = le(bytes, body + 4, 4);
            pcm16 = le(bytes, body, 2) == kTagPcm && le(bytes, body + 14, 2) == 16 &&
                    audio.channels > 0 && le(bytes, body + 12, 2) == 2u * audio.channels;
        } else if (bytes.compare(pos, 4, "data") == 0) {
            audio.offset = body;
            audio.size = length - length % (2u * (audio.channels ? audio.channels : 1));
            return pcm16;
        }
        pos = body + length + (length & 1);
    }
    return false;
}

} // namespace

std::string encodeWave(const std::string& bytes, SetEncoding encoding, const std::string& path) {
    if (encoding == SetEncoding::Pcm16)
        return bytes;
    PcmAudio audio;
    if (!findPcm16(bytes, audio))
        throw platform::RuntimeError(platform::err::BadFileMode,
                                     "Not 16-bit PCM WAV audio: " + path);
    const size_t samples = audio.size / 2;
    std::string out = "RIFF";
    put(out, static_cast<std::uint32_t>(4 + 26 + 12 + 8 + samples + (samples & 1)), 4);
    out += "WAVEfmt ";
    put(out, 18, 4);
    put(out, encoding == SetEncoding::MuLaw ? kTagMuLaw : kTagALaw, 2);
    put(out, audio.channels, 2);
    put(out, audio.rate, 4);
    put(out, audio.rate * audio.channels, 4); // bytes a second
    put(out, audio.channels, 2);              // bytes a frame
    put(out, 8, 2);
    put(out, 0, 2); // no extension
    out += "fact";
    put(out, 4, 4);
    put(out, static_cast<std::uint32_t>(samples / audio.channels), 4);
    out += "data";
    put(out, static_cast<std::uint32_t>(samples), 4);
    for (size_t i = 0; i < samples; ++i) {
        const auto sample = static_cast<std::int16_t>(le(bytes, audio.offset + 2 * i, 2));
        out += static_cast<char>(encoding == SetEncoding::MuLaw
                                     ? platform::g711::linearToUlaw(sample)
                                     : platform::g711::linearToAlaw(sample));
    }
    if (samples & 1)
        out += '\0'; // a chunk of odd length is padded
    return out;
}

} // namespace alphabet
