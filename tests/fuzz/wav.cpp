// The WAV layer on arbitrary file contents: opening, reading the format, copying into a new
// file and closing never crash, leak or read out of bounds, and a file it accepts copies to an
// output that it opens again.
#include "FuzzSupport.h"
#include "sonalith.h"

namespace {

int32_t onProgress(uint32_t, uint32_t percent) {
    FUZZ_CHECK(percent <= 100);
    return 0;
}

HWAV openForReading(const std::string& path) {
    return WavOpen(WAV_OPEN_FLAGS, nullptr, path.c_str(), nullptr, 0, 0, WAV_MODE_READ);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = fuzz::scratchFile("input.wav");
    static const std::string output = fuzz::scratchFile("output.wav");
    fuzz::writeFile(input, data, size);

    HWAV src = openForReading(input);
    if (!src)
        return 0;
    // A handle without a format is a file the layer could not read after all.
    HWAVFORMAT format = WavGetFormat(src, WAV_FORMAT_COPY);
    if (!format) {
        FUZZ_CHECK(WavClose(src) == 0);
        return 0;
    }

    HWAV dst = WavOpen(WAV_OPEN_FLAGS, nullptr, output.c_str(), format, 0, 0, WAV_MODE_CREATE);
    FUZZ_CHECK(dst != nullptr);
    const int32_t copied = WavCopy(src, dst, 0, -1, onProgress, 0, 0);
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
    (void)copied; // a source whose audio is cut short may fail to copy; it must not crash
    return 0;
}
