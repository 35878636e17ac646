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

class RuntimeError : public std::runtime_error {
  public:
    RuntimeError(int number, std::string description);
    int number() const { return number_; }
    const std::string& description() const { return description_; }

  private:
    int number_;
    std::string description_;
};

// The catalogue's description of a number ("File not found" for 53).
std::string errorDescription(int number);

// An error with the catalogue's description.
RuntimeError makeError(int number);

// The error that an errno value from a file operation stands for.
RuntimeError errorFromErrno(int errnoValue);

// "(error):53 (File not found) in procedure NAME of Form FORM"
std::string errorReport(const RuntimeError& e, const std::string& procedure,
                        const std::string& form);

} // namespace platform
