#include "StagedSet.h"

#include "Errors.h"
#include "FileBytes.h"
#include "ReplaceFile.h"
#include "UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace alphabet {
namespace {

namespace fs = std::filesystem;

// The error a user sees for errno e on path: "Permission denied: /path (Read-only file system)".
platform::RuntimeError errorAt(int e, const std::string& path) {
    return platform::errorFromErrno(e, path);
}

platform::RuntimeError withPath(const platform::RuntimeError& e, const std::string& path) {
    return platform::errorAt(e, path);
}

std::string readBytes(const std::string& path) {
    try {
        return platform::readFileBytes(path);
    } catch (const platform::RuntimeError& e) {
        throw withPath(e, path);
    }
}

// Writes a file that does not exist yet.
void writeNew(const std::string& path, const std::string& bytes) {
    platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd)
        throw errorAt(errno, path);
    size_t done = 0;
    int e = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            e = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (fd.close() != 0 && !e)
        e = errno;
    if (e)
        throw errorAt(e, path);
}

// Replaces each named file of folder by its copy in staged, through the replace helper.
void putInPlace(const std::string& staged, const std::string& folder,
                const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string bytes = readBytes(staged + "/" + name);
        const std::string destination = folder + "/" + name;
        if (const int e = platform::replaceFile(destination, bytes))
            throw errorAt(e, destination);
    }
}

// The names a complete leftover's marker lists, as far as they are files of the set; empty
// when there is no marker (the leftover was never complete).
std::vector<std::string> listedNames(const fs::path& leftover,
                                     const std::vector<std::string>& names) {
    const fs::path marker = leftover / text::kCompleteMarker;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(marker, ec)))
        return {};
    std::istringstream lines(readBytes(marker.string()));
    std::vector<std::string> listed;
    for (std::string line; std::getline(lines, line);)
        if (std::find(names.begin(), names.end(), line) != names.end())
            listed.push_back(line);
    return listed;
}

} // namespace

StagedSet::StagedSet(const std::string& folder) : folder_(folder) {
    std::string pattern = folder + "/" + text::kStagingPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw errorAt(errno, folder);
    path_ = pattern;
}

StagedSet::~StagedSet() {
    if (keep_)
        return;
    // What cannot be removed now is a leftover without a marker: the next build removes it.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string StagedSet::copyIn(const std::string& from, const std::string& name,
                              const Convert& convert) const {
    std::string bytes = readBytes(from);
    if (convert)
        bytes = convert(bytes, from);
    writeNew(path_ + "/" + name, bytes);
    return bytes;
}

void StagedSet::commit(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names)
        list += name + "\n";
    // Written whole or not at all, so that a marker that is there lists every file.
    const std::string marker = path_ + "/" + text::kCompleteMarker;
    if (const int e = platform::replaceFile(marker, list))
        throw errorAt(e, marker);
    // From here on the set is finished by the next build if this one stops.
    keep_ = true;
    putInPlace(path_, folder_, names);
    keep_ = false;
}

void StagedSet::recoverLeftovers(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<fs::path> leftovers, temporaries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(text::kStagingPrefix, 0) == 0) {
            leftovers.push_back(it->path());
            continue;
        }
        for (const std::string& file : names)
            if (platform::isTemporaryOf(folder + "/" + file, name))
                temporaries.push_back(it->path());
    }
    if (ec)
        throw errorAt(ec.value(), folder);

    for (const fs::path& leftover : leftovers) {
        // Only a real folder of ours is looked into; anything else by that name is removed.
        if (fs::is_directory(fs::symlink_status(leftover, ec)))
            putInPlace(leftover.string(), folder, listedNames(leftover, names));
        fs::remove_all(leftover, ec);
        if (ec)
            throw errorAt(ec.value(), leftover.string());
    }
    for (const fs::path& temporary : temporaries) {
        fs::remove(temporary, ec);
        if (ec)
            throw errorAt(ec.value(), temporary.string());
    }
}

} // namespace alphabet
