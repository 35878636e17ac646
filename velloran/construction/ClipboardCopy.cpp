// Places a built WAV file on the clipboard as wave audio, the whole file byte for byte.
#include "frmMain.h"

#include "Errors.h"
#include "FileBytes.h"
#include "Step.h"
#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

    platform::UniqueFd fd;
    std::string buffer; // the file's bytes as read, never decoded
    size_t length = 0;
    bool haveBuffer = false;
    std::vector<unsigned char> block;

    step([&] {
        fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd)
            throw platform::fileError(path, errno);
    });
    step([&] {
        if (!fd)
            throw platform::makeError(platform::err::BadFileNameOrNumber);
        if (const int e = platform::readAllBytes(fd.get(), buffer))
            throw platform::fileError(path, e);
        haveBuffer = true;
    });
    step([&] {
        if (!fd)
            throw platform::makeError(platform::err::BadFileNameOrNumber);
        length = buffer.size();
        fd.reset();
    });
    step([&] { block.assign(length, 0); });
    step([&] {
        // Nothing read, or a block that could not be made as large as the file.
        if (!haveBuffer || block.size() != buffer.size())
            throw platform::makeError(platform::err::SubscriptOutOfRange);
        std::copy(buffer.begin(), buffer.end(), block.begin());
    });
    step([&] { host_.setClipboardWave(block); });
}

} // namespace construction
