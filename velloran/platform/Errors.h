// Numbered run-time errors: what every "(error):" line and box reports.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

namespace err {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int BadFileNameOrNumber = 52;
constexpr int FileNotFound = 53;
constexpr int BadFileMode = 54;
constexpr int DeviceIOError = 57;
constexpr int DiskFull = 61;
constexpr int InputPastEndOfFile = 62;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
constexpr int Registry = 1001;      // the registry module's own errors
constexpr int SegjoinFailed = 1002; // segjoin ended without building its destination
} // namespace err

// The one error that crosses a module's edge: the catalogue's number and description, and
// where a system call failed, the system's reason (errno) and the file it failed on.
class RuntimeError : public std::runtime_error {
  public:
    RuntimeError(int number, std::string description);
    RuntimeError(int number, std::string description, int systemError, std::string path);
    int number() const { return number_; }
    const std::string& description() const { return description_; }
    // The errno value behind the error; 0 when no system call failed.
    int systemError() const { return systemError_; }
    // The file or folder the error is about; empty when none.
    const std::string& path() const { return path_; }
    // "Disk full: PATH (No space left on device)": the description, then the file and the
    // system's reason where the error has them.
    std::string detail() const;

  private:
    int number_;
    std::string description_;
    int systemError_ = 0;
    std::string path_;
};

// The text a user reads for an errno value ("No space left on device"): the one place
// that turns errno into words.
std::string systemReason(int errnoValue);

// The catalogue's description of a number ("File not found" for 53).
std::string errorDescription(int number);

// An error with the catalogue's description.
RuntimeError makeError(int number);

// The error that an errno value from a file operation stands for, carrying the value and,
// when given, the path it failed on.
RuntimeError errorFromErrno(int errnoValue, std::string path = {});

// The same error about path, when it names no file of its own.
RuntimeError errorAt(const RuntimeError& e, const std::string& path);

// "(error):53 (File not found) in procedure NAME of Form FORM"; with the file and, where a
// system call failed, its reason: "(error):61 (Disk full: FILE (No space left on device)) ...".
std::string errorReport(const RuntimeError& e, const std::string& procedure,
                        const std::string& form);

} // namespace platform
