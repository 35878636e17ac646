/*
 * Turns errno values and catalogue numbers into RuntimeError objects, and those into text. An
 * errno value is mapped to a number first, and the number then selects the description; the errno
 * and path travel along unchanged. The message behind what(), detail() and the report line share
 * one formatter, so they word an error alike.
 */
#include "Errors.h"

#include <cerrno>
#include <cstring>
#include <map>

namespace platform {

namespace {
// The path and the reason are added independently: a path with systemError 0 gives "File not
// found: a.csv", and neither gives the bare description.
std::string detailOf(const std::string& description, int systemError, const std::string& path) {
    std::string text = description;
    if (!path.empty())
        text += ": " + path;
    if (systemError != 0)
        text += " (" + systemReason(systemError) + ")";
    return text;
}
} // namespace

// The base class is initialised before the members and copies the text, so moving description
// afterwards loses nothing.
RuntimeError::RuntimeError(int number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

// what() is the whole detail, so that a caller that reports any exception names the file too.
RuntimeError::RuntimeError(int number, std::string description, int systemError, std::string path)
    : std::runtime_error(detailOf(description, systemError, path)), number_(number),
      description_(std::move(description)), systemError_(systemError), path_(std::move(path)) {}

std::string RuntimeError::detail() const {
    return detailOf(description_, systemError_, path_);
}

std::string systemReason(int errnoValue) {
    // strerror's text is the system's own and reads the same in every message.
    char buffer[256];
    // This strerror_r returns the text's address, which need not be in buffer, so the result must
    // be used and not the buffer.
    const char* text = strerror_r(errnoValue, buffer, sizeof buffer);
    return text;
}

std::string errorDescription(int number) {
    static const std::map<int, std::string> catalogue = {
        {err::InvalidProcedureCall, "Invalid procedure call or argument"},
        {err::Overflow, "Overflow"},
        {err::OutOfMemory, "Out of memory"},
        {err::SubscriptOutOfRange, "Subscript out of range"},
        {err::BadFileNameOrNumber, "Bad file name or number"},
        {err::FileNotFound, "File not found"},
        {err::BadFileMode, "Bad file mode"},
        {err::DeviceIOError, "Device I/O error"},
        {err::DiskFull, "Disk full"},
        {err::InputPastEndOfFile, "Input past end of file"},
        {err::PermissionDenied, "Permission denied"},
        {err::PathFileAccessError, "Path/File access error"},
        {err::PathNotFound, "Path not found"},
    };
    auto it = catalogue.find(number);
    // Numbers without an entry, such as err::Registry (1001), end here, so their errors need a
    // description of their own.
    return it != catalogue.end() ? it->second : "Application-defined or object-defined error";
}

RuntimeError makeError(int number) {
    return RuntimeError(number, errorDescription(number));
}

namespace {
// ENOENT alone cannot tell a missing folder from a missing file; fileError makes that distinction
// before it falls back on this mapping.
int numberForErrno(int e) {
    switch (e) {
    case ENOENT:
        return err::FileNotFound;
    case ENOTDIR:
        return err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return err::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
        return err::DiskFull;
    case EIO:
        return err::DeviceIOError;
    case ENOMEM:
        return err::OutOfMemory;
    default:
        return err::PathFileAccessError;
    }
}
} // namespace

RuntimeError errorFromErrno(int e, std::string path) {
    int number = numberForErrno(e);
    return RuntimeError(number, errorDescription(number), e, std::move(path));
}

// A path already in e wins, so an outer caller can add its file without hiding a more exact one.
// The result is a plain RuntimeError even when e is a derived class such as Stopped.
RuntimeError errorAt(const RuntimeError& e, const std::string& path) {
    return RuntimeError(e.number(), e.description(), e.systemError(),
                        e.path().empty() ? path : e.path());
}

std::string errorReport(const RuntimeError& e, const std::string& procedure,
                        const std::string& form) {
    // The file and the system's reason follow the description inside the parentheses, so that
    // the line still starts "(error):61 (Disk full" for those who read it.
    return "(error):" + std::to_string(e.number()) + " (" + e.detail() + ") in procedure " +
           procedure + " of Form " + form;
}

} // namespace platform
