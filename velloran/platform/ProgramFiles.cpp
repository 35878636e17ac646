/*
 * Parses the built-in text list of names and roles once, on first use, and answers queries from
 * the result. Both the lookup by role and the name test go through programFiles(), so they share
 * one vector that stays unchanged once built. An unknown role word throws out of the call that
 * triggered the parse, and the next call parses again.
 */
#include "ProgramFiles.h"

#include "ProgramFilesList.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>

namespace platform {
namespace {

FileRole roleNamed(const std::string& word) {
    static const std::map<std::string, FileRole> roles = {
        {"program", FileRole::Program},   {"library", FileRole::Library},
        {"help", FileRole::Help},         {"picture", FileRole::Picture},
        {"table", FileRole::Table},       {"segment", FileRole::Segment},
        {"silence", FileRole::Silence},   {"tic", FileRole::Tic},
        {"original", FileRole::Original}, {"marker", FileRole::Marker},
        {"record", FileRole::Record},     {"log", FileRole::Log},
        {"chunk", FileRole::Chunk},       {"module", FileRole::Module},
    };
    const auto found = roles.find(word);
    if (found == roles.end())
        throw std::logic_error("ProgramFiles.txt: unknown role " + word);
    return found->second;
}

char folded(char c) {
    // The cast matters: tolower is undefined for negative values, which a plain char holds for
    // bytes above 127 where char is signed.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// A name against a list entry, case-blind; a * matches any run of characters.
bool matches(const char* pattern, const char* name) {
    for (; *pattern; ++pattern, ++name) {
        if (*pattern == '*') {
            for (const char* rest = name;; ++rest) {
                // The first try leaves the * empty, then each one takes in one more character:
                // "a*.c" against "ab.c" tries "b.c", then ".c", which fits.
                if (matches(pattern + 1, rest))
                    return true;
                // Tested after the attempt, so a * at the pattern's end still matches an exhausted
                // name.
                if (!*rest)
                    return false;
            }
        }
        if (!*name || folded(*pattern) != folded(*name))
            return false;
    }
    return !*name;
}

} // namespace

const std::vector<ProgramFile>& programFiles() {
    static const std::vector<ProgramFile> files = [] {
        std::vector<ProgramFile> list;
        std::istringstream lines(generated::kProgramFilesText);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string name, role;
            // Fields split at white space, so a listed name cannot contain a blank; words after
            // the role are ignored.
            fields >> name >> role;
            list.push_back({name, roleNamed(role)});
        }
        return list;
    }();
    return files;
}

std::vector<std::string> programFileNames(std::initializer_list<FileRole> roles) {
    std::vector<std::string> names;
    for (const ProgramFile& file : programFiles())
        if (std::find(roles.begin(), roles.end(), file.role) != roles.end())
            names.push_back(file.name);
    return names;
}

bool isProgramFileName(const std::string& fileName) {
    return std::any_of(programFiles().begin(), programFiles().end(), [&](const ProgramFile& file) {
        return matches(file.name.c_str(), fileName.c_str());
    });
}

} // namespace platform
