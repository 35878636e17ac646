/*
 * Reads and updates settings files by treating them as a list of text lines. Each lookup or write
 * loads the file afresh, since the object keeps just the path, so outside edits are seen by the
 * next call. A lookup walks the lines while tracking whether the current section is the wanted
 * one. A write walks them the same way, changes or inserts one line and hands the whole text to
 * replaceFile.
 */
#include "ProfileFile.h"

#include "ReplaceFile.h"
#include "UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace grellon {
namespace {

std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

bool sameName(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Lines of the file without their line ends; empty when the file cannot be read.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    if (!readTextLines(path, lines))
        lines.clear();
    return lines;
}

// "[name]" gives name; anything else gives false.
bool sectionName(const std::string& line, std::string& name) {
    std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[')
        return false;
    size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    // Text after the bracket is ignored: "[ Trace ] x" gives "Trace", and "[]" gives an empty
    // name.
    name = trim(t.substr(1, close - 1));
    return true;
}

bool keyValue(const std::string& line, std::string& key, std::string& value) {
    // Splitting at the first sign keeps later ones in the value: "a = b=c" gives "a" and "b=c".
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    // A value in matching quotes is read without them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

void makeParentFolder(const std::string& path) {
    size_t slash = path.rfind('/');
    // A bare name or a file directly under the root has no folder to make; otherwise one level is
    // created, not a chain of missing ones.
    if (slash == std::string::npos || slash == 0)
        return;
    ::mkdir(path.substr(0, slash).c_str(), 0755); // an existing folder is fine
}

} // namespace

bool ProfileFile::find(const std::string& section, const std::string& key,
                       std::string& value) const {
    bool inSection = false;
    for (const std::string& line : readLines(path_)) {
        std::string name, k, v;
        if (sectionName(line, name)) {
            // Recomputed at each header, so a section that appears twice is searched in both
            // places, and the first matching key wins.
            inSection = sameName(name, section);
        } else if (inSection && keyValue(line, k, v) && sameName(k, key)) {
            value = v;
            return true;
        }
    }
    return false;
}

long ProfileFile::readInt(const std::string& section, const std::string& key,
                          long defaultValue) const {
    std::string v;
    if (!find(section, key, v))
        return defaultValue;
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    // Overflow counts as no number, while trailing text is ignored: "12ms" gives 12, and "0x1F"
    // gives 0 because parsing stops at the x.
    if (end == v.c_str() || errno == ERANGE)
        return 0;
    return n;
}

std::string ProfileFile::readString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, size_t maxLength) const {
    std::string v;
    if (!find(section, key, v))
        v = defaultValue;
    // The default is cut too, and the limit counts bytes.
    if (v.size() > maxLength)
        v.resize(maxLength);
    return v;
}

bool ProfileFile::writeString(const std::string& section, const std::string& key,
                              const std::string& value) const {
    std::vector<std::string> lines = readLines(path_);
    const std::string entry = key + "=" + value;

    bool inSection = false, sectionSeen = false, done = false;
    // Tracks the place after the section's last non-blank line. For the lines "[A]", "x=1", "" and
    // "[B]", a new key in A goes to index 2, before the blank line that separates the sections.
    size_t insertAt = lines.size();
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name, k, v;
        if (sectionName(lines[i], name)) {
            if (inSection)
                break; // the section ended without the key

            inSection = sameName(name, section);
            sectionSeen = sectionSeen || inSection;
            if (inSection)
                insertAt = i + 1;
        } else if (inSection) {
            if (keyValue(lines[i], k, v) && sameName(k, key)) {
                lines[i] = entry;
                // Stopping at the first match agrees with find, which returns the first one as
                // well.
                done = true;
            } else if (!trim(lines[i]).empty()) {
                insertAt = i + 1;
            }
        }
    }
    if (!done) {
        if (!sectionSeen) {
            lines.push_back("[" + section + "]");
            insertAt = lines.size();
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    }

    makeParentFolder(path_);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // A link to the settings (kept with other settings files) stays a link.
    return platform::replaceFile(path_, text, {.sync = true, .throughLinks = true}) == 0;
}

std::string traceSettingsPath() {
    // A variable set to an empty string counts as unset; if HOME is unset or empty too, the path
    // starts at the current folder.
    if (const char* p = std::getenv("SEGJOIN_TRACE_INI"); p && *p)
        return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::string(x) + "/trace.ini";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/trace.ini";
}

bool readTextLines(const std::string& path, std::vector<std::string>& lines) {
    const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return false;
    std::string text;
    char block[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd.get(), block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        text.append(block, static_cast<size_t>(n));
    }
    // Lines are split once the whole file is in, so a failed read adds nothing to the caller's
    // list.
    if (!ok)
        return false;
    size_t start = 0;
    // A final line feed adds no empty line: "a\n\nb\n" gives "a", "" and "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

} // namespace grellon
