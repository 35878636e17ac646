// The WAV module on arbitrary file contents, through everything that reads it: the chunk walk
// under both policies, the decoder's sample stream, the WAV layer's open, copy and close, and
// the segment set's conversion to G.711. None of them crash, hang, leak or read out of bounds;
// an error names the file; what the layer accepts copies to a file it opens again; and what
// the conversion makes is a whole G.711 file of as many frames.
#include "Errors.h"
#include "FuzzSupport.h"
#include "Listen.h"
#include "SetEncoding.h"
#include "WavChunks.h"
#include "sonalith.h"

namespace {

int32_t onProgress(uint32_t, uint32_t percent) {
    FUZZ_CHECK(percent <= 100);
    return 0;
}

HWAV openForReading(const std::string& path) {
    return WavOpen(WAV_OPEN_FLAGS, nullptr, path.c_str(), nullptr, 0, 0, WAV_MODE_READ);
}

void walks(const uint8_t* data, size_t size) {
    for (wav::Policy policy : {wav::Policy::Lenient, wav::Policy::Strict}) {
        wav::MemoryBytes bytes(data, size);
        const wav::Layout layout = wav::walkChunks(bytes, policy);
        if (layout.haveData) {
            FUZZ_CHECK(layout.dataOffset + layout.dataBytes <= size);
            FUZZ_CHECK(layout.cutShort == (layout.dataBytes < layout.declaredBytes));
        }
        if (layout.haveFormat && wav::sampleEncoding(layout.format, wav::Policy::Strict))
            FUZZ_CHECK(wav::sampleEncoding(layout.format, wav::Policy::Lenient).has_value());
    }
}

void decodes(const std::string& input, size_t size) {
    try {
        const listen::Audio audio = listen::readWav(input);
        // The resampler at most doubles the frames a file of this size can hold.
        FUZZ_CHECK(audio.samples.size() <= 2 * size + 2);
        const listen::Decoded d = listen::decode(audio.samples);
        FUZZ_CHECK(d.text.size() <= d.characters);
        FUZZ_CHECK(d.characters == 0 || d.rate > 0);
        // Reading the file as a stream gives the same text.
        FUZZ_CHECK(listen::decodeFile(input).text == d.text);
    } catch (const platform::RuntimeError& e) {
        FUZZ_CHECK(e.path() == input);
    }
}

void copies(const std::string& input, const std::string& output) {
    HWAV src = openForReading(input);
    if (!src)
        return;
    // A handle without a format is a file the layer could not read after all.
    HWAVFORMAT format = WavGetFormat(src, WAV_FORMAT_COPY);
    if (!format) {
        FUZZ_CHECK(WavClose(src) == 0);
        return;
    }
    HWAV dst = WavOpen(WAV_OPEN_FLAGS, nullptr, output.c_str(), format, 0, 0, WAV_MODE_CREATE);
    FUZZ_CHECK(dst != nullptr);
    // A source whose audio is cut short may fail to copy; it must not crash.
    (void)WavCopy(src, dst, 0, -1, onProgress, 0, 0);
    FUZZ_CHECK(WavClose(dst) == 0);
    FUZZ_CHECK(WavClose(src) == 0);
    FUZZ_CHECK(WavFormatFree(format) == 0);

    // Whatever was appended, the created file is complete and opens again.
    HWAV again = openForReading(output);
    FUZZ_CHECK(again != nullptr);
    HWAVFORMAT againFormat = WavGetFormat(again, WAV_FORMAT_COPY);
    FUZZ_CHECK(againFormat != nullptr);
    WavFormatFree(againFormat);
    WavClose(again);
}

void converts(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (alphabet::SetEncoding encoding :
         {alphabet::SetEncoding::MuLaw, alphabet::SetEncoding::ALaw}) {
        std::string out;
        try {
            out = alphabet::encodeWave(bytes, encoding, "original.wav");
        } catch (const platform::RuntimeError& e) {
            FUZZ_CHECK(e.description() == "Not 16-bit PCM WAV audio: original.wav");
            return;
        }
        wav::MemoryBytes in(data, size);
        const wav::Layout original = wav::walkChunks(in, wav::Policy::Strict);
        wav::MemoryBytes converted(reinterpret_cast<const unsigned char*>(out.data()), out.size());
        const wav::Layout layout = wav::walkChunks(converted, wav::Policy::Strict);
        FUZZ_CHECK(layout.haveFormat && layout.haveData && !layout.cutShort);
        FUZZ_CHECK(wav::sampleEncoding(layout.format, wav::Policy::Strict) ==
                   (encoding == alphabet::SetEncoding::MuLaw ? wav::SampleEncoding::MuLaw
                                                             : wav::SampleEncoding::ALaw));
        const uint64_t frames = original.dataBytes / original.format.blockAlign;
        FUZZ_CHECK(layout.dataBytes == frames * layout.format.channels);
        FUZZ_CHECK(out.size() % 2 == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = fuzz::scratchFile("input.wav");
    static const std::string output = fuzz::scratchFile("output.wav");
    fuzz::writeFile(input, data, size);
    walks(data, size);
    decodes(input, size);
    copies(input, output);
    converts(data, size);
    return 0;
}
