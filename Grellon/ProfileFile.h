// A small reader and writer of "private profile" settings files: [Section] headers and
// Key=Value lines, names matched without regard to case.
#pragma once

#include <string>
#include <vector>

namespace grellon {

class ProfileFile {
  public:
    explicit ProfileFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The value's leading integer (optional sign, decimal digits); the default when the
    // key is missing, 0 when its value does not start with a number.
    long readInt(const std::string& section, const std::string& key, long defaultValue) const;

    // The value with surrounding blanks removed, at most maxLength characters; the default
    // when the key is missing.
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& defaultValue, size_t maxLength) const;

    // Sets the key, creating the file, section and key as needed and keeping every other
    // line. The file is replaced whole and keeps its mode, owner and group; a symbolic link
    // to it stays and its target is replaced. False when it cannot be written.
    bool writeString(const std::string& section, const std::string& key,
                     const std::string& value) const;

  private:
    bool find(const std::string& section, const std::string& key, std::string& value) const;

    std::string path_;
};

// The file's lines without their line ends ("\n" or "\r\n"); false when it cannot be
// read. Plain system calls: the library starts no stream or locale machinery.
bool readTextLines(const std::string& path, std::vector<std::string>& lines);

// trace.ini: $SEGJOIN_TRACE_INI, else $XDG_CONFIG_HOME/trace.ini, else ~/.config/trace.ini.
std::string traceSettingsPath();

} // namespace grellon
