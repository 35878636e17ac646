#include "FileLookup.h"
#include "Module1.h"
#include "ProgramFolder.h"
#include "RegistryAPI.h"
#include "Step.h"
#include "Text.h"
#include "TextFile.h"
#include "Translation.h"
#include "Utf8.h"
#include "WorkingFolder.h"

#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace translation {
namespace {

constexpr auto kRoot = RegistryAPI::HKEY_LOCAL_MACHINE;

// The tables are found whatever the letter case of their names, as the system they come from
// finds them: the working folder's copies, each user's own. When the working folder cannot be
// used (it was reported where it is used), the installed tables are still read.
std::string workingFolderFile(const char* name) {
    std::string folder;
    try {
        folder = platform::workingFolder();
    } catch (const platform::RuntimeError&) {
        folder = platform::programFolder();
    }
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return platform::resolveFileNoCase(folder + name);
}

// A stored path that names the install's own table means the working folder's copy of it:
// the installed one is nobody's to change.
std::string asWorkingCopy(const std::string& path) {
    const std::filesystem::path stored(path);
    struct stat folder, program;
    if (!stored.has_parent_path() || ::stat(stored.parent_path().c_str(), &folder) != 0 ||
        ::stat(platform::programFolder().c_str(), &program) != 0 ||
        folder.st_dev != program.st_dev || folder.st_ino != program.st_ino)
        return path;
    const std::string name = stored.filename().string();
    if (!platform::equalsAsciiNoCase(name, kDictionaryFileName))
        return path;
    return workingFolderFile(kDictionaryFileName);
}

// The two tables read the same lines differently: the dictionary trims its fields' blanks;
// the character table keeps them, and may name a character by its code point.
enum class TableKind { Dictionary, Characters };

// A character given as <U+XXXX> (four to six hex digits, either case): the double quotes
// cannot stand in a field, since the line reader takes them out, and a tab or a
// non-breaking space cannot be seen. Anything that is not such a name stays as it is.
std::string expandCodePoints(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<' && i + 2 < s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') &&
            s[i + 2] == '+') {
            size_t j = i + 3;
            char32_t code = 0;
            while (j < s.size() && j - i - 3 < 6 &&
                   std::isxdigit(static_cast<unsigned char>(s[j]))) {
                const char c = platform::asciiUpper(s[j]);
                code = code * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
                ++j;
            }
            const size_t digits = j - i - 3;
            const bool valid =
                digits >= 4 && code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
            if (valid && j < s.size() && s[j] == '>') {
                platform::utf8::append(code, out);
                i = j + 1;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// A key or value as the tables hold it: upper case, and a single space when empty.
std::string entryText(const std::string& token, TableKind table) {
    std::string s = table == TableKind::Dictionary ? platform::toUpper(platform::trimSpaces(token))
                                                   : platform::toUpper(expandCodePoints(token));
    return s.empty() ? " " : s;
}

// Appends the entries of one table file: the first line is a header and is discarded, and
// every further line that splits into exactly two fields is a key and its value. A failure
// (the file cannot be opened, or has not even a header line) ends the reading of this file;
// the entries read so far stay.
void readTable(const std::string& path, TableKind table, std::vector<std::string>& keys,
               std::vector<std::string>& values, const Module1::DiagSink& diag) {
    platform::TextFileReader file(path);
    file.readLine();
    const std::string delimiter = ",";
    const bool trim = table == TableKind::Dictionary;
    while (!file.atEnd()) {
        std::vector<std::string> fields =
            Module1::GetTokens(file.readLine(), delimiter, trim, diag);
        if (fields.size() != 2)
            continue;
        std::string key = entryText(fields[0], table);
        std::string value = entryText(fields[1], table);
        keys.push_back(std::move(key));
        values.push_back(std::move(value));
    }
}

} // namespace

// Only the first load of a run looks at the registry; reloads keep the path it found.
void Translation::resolveDictionaryPath() {
    const std::string fallback = workingFolderFile(kDictionaryFileName);
    if (!RegistryAPI::RegistryKeyExists(kRoot, kRegistryKey)) {
        dictionaryPath_ = fallback;
        return;
    }
    RegistryAPI::RegValue stored = RegistryAPI::ReadRegistryValue(
        kRoot, kRegistryKey, kRegistryValueName, RegistryAPI::REG_SZ, std::string());
    const std::string* path = std::get_if<std::string>(&stored);
    const std::string storedPath =
        path ? asWorkingCopy(platform::resolveFileNoCase(*path)) : std::string();
    dictionaryPath_ =
        !storedPath.empty() && platform::fileExists(storedPath) ? storedPath : fallback;
}

void Translation::LoadDictionary() {
    const FailureReport report = [this](const platform::RuntimeError& e) {
        reportFailure(e, "LoadDictionary");
    };

    if (dictionaryPath_.empty()) {
        platform::runStep(report, [&] { resolveDictionaryPath(); });
        // A registry that cannot be read counts as one without a value.
        if (dictionaryPath_.empty())
            dictionaryPath_ = workingFolderFile(kDictionaryFileName);
    }

    if (!platform::fileExists(dictionaryPath_)) {
        host_.messageBox(kNoDictionaryMessage);
        return;
    }

    // When the key cannot be created the path is not stored; loading goes on regardless.
    platform::runStep(report, [&] {
        if (!RegistryAPI::RegistryKeyExists(kRoot, kRegistryKey))
            RegistryAPI::CreateRegistryKey(kRoot, kRegistryKey);
        RegistryAPI::WriteRegistryValue(kRoot, kRegistryKey, kRegistryValueName,
                                        RegistryAPI::REG_SZ, dictionaryPath_);
    });

    dictionaryKeys_.emplace();
    dictionaryValues_.emplace();
    platform::runStep(report, [&] {
        readTable(dictionaryPath_, TableKind::Dictionary, *dictionaryKeys_, *dictionaryValues_,
                  diag_);
    });

    charKeys_.emplace();
    charValues_.emplace();
    const std::string charPath = platform::resolveFileNoCase(
        (std::filesystem::path(dictionaryPath_).parent_path() / kCharReplacementFileName).string());
    if (!platform::fileExists(charPath))
        return;
    platform::runStep(report, [&] {
        readTable(charPath, TableKind::Characters, *charKeys_, *charValues_, diag_);
    });
}

} // namespace translation
