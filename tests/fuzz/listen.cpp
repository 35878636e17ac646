// The TTY decoder on arbitrary file contents: reading and decoding never crash, hang or read
// out of bounds; a file it cannot read is a DecodeError naming it; what it prints comes from
// the characters it counted.
#include "FuzzSupport.h"
#include "Listen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = fuzz::scratchFile("input.wav");
    fuzz::writeFile(input, data, size);
    try {
        const listen::Audio audio = listen::readWav(input);
        // The resampler at most doubles the frames a file of this size can hold.
        FUZZ_CHECK(audio.samples.size() <= 2 * size + 2);
        const listen::Decoded d = listen::decode(audio.samples);
        FUZZ_CHECK(d.text.size() <= d.characters);
        FUZZ_CHECK(d.characters == 0 || d.rate > 0);
    } catch (const listen::DecodeError& e) {
        FUZZ_CHECK(std::string(e.what()).ends_with(": " + input));
    }
    return 0;
}
