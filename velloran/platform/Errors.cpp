#include "Errors.h"

#include <cerrno>
#include <map>

namespace platform {

RuntimeError::RuntimeError(int number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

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

RuntimeError errorFromErrno(int e) {
    switch (e) {
    case ENOENT:
        return makeError(err::FileNotFound);
    case ENOTDIR:
        return makeError(err::PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
        return makeError(err::PermissionDenied);
    case ENOSPC:
        return makeError(err::DiskFull);
    case EIO:
        return makeError(err::DeviceIOError);
    case ENOMEM:
        return makeError(err::OutOfMemory);
    default:
        return makeError(err::PathFileAccessError);
    }
}

std::string errorReport(const RuntimeError& e, const std::string& procedure,
                        const std::string& form) {
    return "(error):" + std::to_string(e.number()) + " (" + e.description() + ") in procedure " +
           procedure + " of Form " + form;
}

} // namespace platform
