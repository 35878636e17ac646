/*
 * Reads files whole and turns failures into numbered errors that name the path. The descriptor
 * readers return an errno value instead of throwing, which lets readFileBytes close the file
 * before it throws through fileError. Decoding is a separate step on bytes already read.
 */
#include "FileBytes.h"

#include "Errors.h"
#include "TextFile.h"
#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

RuntimeError fileError(const std::string& path, int e) {
    if (e == ENOENT) {
        std::error_code ec;
        auto folder = std::filesystem::path(path).parent_path();
        // A bare name has no parent part and stays "File not found". With ec given, a failed check
        // does not throw but counts as a missing folder.
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            return RuntimeError(err::PathNotFound, errorDescription(err::PathNotFound), e, path);
    }
    if (e == EISDIR)
        return RuntimeError(err::PathFileAccessError, errorDescription(err::PathFileAccessError), e,
                            path);
    return errorFromErrno(e, path);
}

int readAllBytes(int fd, std::string& out) {
    return readAllBytes(fd, out, std::string::npos);
}

int readAllBytes(int fd, std::string& out, size_t limit) {
    struct stat st {};
    // A regular file's size is known: one allocation, and usually one read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<size_t>(st.st_size) <= limit)
        out.reserve(out.size() + static_cast<size_t>(st.st_size));
    // The limit counts only what this call appends, since out may already hold bytes.
    const size_t start = out.size();
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        // With limit 100000, a first read of 65536 leaves room for 34464; a second of 40000 is cut
        // to that and gives EFBIG. A file of exactly limit bytes succeeds.
        const size_t room = limit - (out.size() - start);
        if (static_cast<size_t>(n) > room) {
            out.append(buf, room);
            return EFBIG;
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

std::string readFileBytes(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        throw fileError(path, errno);
    std::string bytes;
    struct stat st {};
    // A folder can be opened read-only, so it is recognised here before any read.
    const int failure = (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode))
                            ? EISDIR
                            : readAllBytes(fd.get(), bytes);
    fd.reset();
    if (failure)
        throw fileError(path, failure);
    return bytes;
}

std::string decodeTextFile(const std::string& bytes) {
    // A UTF-8 byte order mark (as editors save it) is not part of the text.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        return decodeText(bytes.substr(3));
    return decodeText(bytes);
}

} // namespace platform
