#include "SegjoinRun.h"

#include "Errors.h"
#include "Process.h"
#include "SystemTexts.h"
#include "Text.h"

#include <filesystem>
#include <sys/stat.h>
#include <utility>

namespace construction {

SegjoinRun::SegjoinRun(const std::vector<std::string>& argv)
    : pid_(platform::startProcess(argv, platform::WindowStyle::Hidden)), output_(argv.back()) {}

SegjoinRun::SegjoinRun(SegjoinRun&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), output_(std::move(other.output_)) {}

SegjoinRun& SegjoinRun::operator=(SegjoinRun&& other) noexcept {
    if (this != &other) {
        if (pid_ > 0)
            platform::waitForProcess(pid_, -1);
        pid_ = std::exchange(other.pid_, -1);
        output_ = std::move(other.output_);
    }
    return *this;
}

SegjoinRun::~SegjoinRun() {
    if (pid_ > 0)
        platform::waitForProcess(pid_, -1);
}

void SegjoinRun::wait() {
    const int status = platform::waitForProcess(std::exchange(pid_, -1), -1).exitStatus;
    if (status != 0)
        throw platform::RuntimeError(platform::err::SegjoinFailed,
                                     platform::text::kSegjoinCouldNotBuild + output_);
}

bool SegjoinRun::writes(const std::string& path) const {
    const std::filesystem::path output(output_), candidate(path);
    // segjoin writes the name it is given, exactly.
    if (output.filename() != candidate.filename())
        return false;
    const std::string a = output.has_parent_path() ? output.parent_path().string() : ".";
    const std::string b = candidate.has_parent_path() ? candidate.parent_path().string() : ".";
    struct stat sa, sb;
    // Folders that cannot be told apart count as one.
    return ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 ||
           (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino);
}

} // namespace construction
