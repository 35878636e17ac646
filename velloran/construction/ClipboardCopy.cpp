// Places a built WAV file on the clipboard as wave audio, the whole file byte for byte.
#include "frmMain.h"

#include "Errors.h"
#include "Step.h"

#include <cerrno>
#include <cstdio>

namespace construction {

void frmMain::myCopyWavToClipboard(const std::string& path) {
    // Each step runs under one handler: a failure shows a box and the next step runs.
    auto step = [this](auto&& work) {
        platform::runStep(
            [this](const platform::RuntimeError& e) {
                host_.messageBox(platform::errorReport(e, "myCopyWavToClipboard", "frmMain"));
            },
            work);
    };

    std::FILE* file = nullptr;
    std::vector<unsigned char> buffer;
    long length = 0;
    bool haveBuffer = false;
    std::vector<unsigned char> block;

    step([&] {
        file = std::fopen(path.c_str(), "rb");
        if (!file)
            throw platform::errorFromErrno(errno);
    });
    step([&] {
        if (!file)
            throw platform::makeError(platform::err::BadFileNameOrNumber);
        unsigned char chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            buffer.insert(buffer.end(), chunk, chunk + n);
        if (std::ferror(file))
            throw platform::makeError(platform::err::DeviceIOError);
        haveBuffer = true;
    });
    step([&] {
        if (!file)
            throw platform::makeError(platform::err::BadFileNameOrNumber);
        length = static_cast<long>(buffer.size());
        std::fclose(file);
        file = nullptr;
    });
    step([&] { block.assign(static_cast<size_t>(length), 0); });
    step([&] {
        if (!haveBuffer)
            throw platform::makeError(platform::err::SubscriptOutOfRange);
        std::copy(buffer.begin(), buffer.end(), block.begin());
    });
    step([&] { host_.setClipboardWave(block); });
    if (file)
        std::fclose(file);
}

} // namespace construction
