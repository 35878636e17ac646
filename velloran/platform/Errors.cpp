#include "Errors.h"

#include <cerrno>
#include <cstring>
#include <map>

namespace platform {

RuntimeError::RuntimeError(int number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

RuntimeError::RuntimeError(int number, std::string description, int systemError, std::string path)
    : std::runtime_error(description), number_(number), description_(std::move(description)),
      systemError_(systemError), path_(std::move(path)) {}

std::string RuntimeError::detail() const {
    std::string text = description_;
    if (!path_.empty())
        text += ": " + path_;
    if (systemError_ != 0)
        text += " (" + systemReason(systemError_) + ")";
    return text;
}

std::string systemReason(int errnoValue) {
    // strerror's text is the system's own and reads the same in every message.
    char buffer[256];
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
    return it != catalogue.end() ? it->second : "Application-defined or object-defined error";
}

RuntimeError makeError(int number) {
    return RuntimeError(number, errorDescription(number));
}

namespace {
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

std::string errorReport(const RuntimeError& e, const std::string& procedure,
                        const std::string& form) {
    return "(error):" + std::to_string(e.number()) + " (" + e.description() + ") in procedure " +
           procedure + " of Form " + form;
}

} // namespace platform
