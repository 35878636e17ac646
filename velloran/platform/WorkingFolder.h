// The working folder: where the program writes (batch logs, chunk files, the alphabet
// builder's files) and what each user may change (the segment set, the two tables).
//
// A portable program folder (one with the marker file beside the program, as the build writes
// it and an install does not) is its own working folder. An installed program uses
// $XDG_DATA_HOME/velloran (~/.local/share/velloran) for every user, root included, so that no
// run ever writes into the installed files. VELLORAN_HOME overrides both.
//
// A working folder other than the program folder is seeded on first use with the program
// folder's data files, built in a temporary folder and renamed into place. A seeded file the
// user never changed follows the installed one after an upgrade; a changed one stays theirs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

constexpr const char* kPortableMarker = "velloran.portable";
constexpr const char* kWorkingFolderVariable = "VELLORAN_HOME";
// The seeding record inside a seeded working folder: each file's checksum at seeding.
constexpr const char* kSeedRecord = ".velloran-seeded";

struct WorkingFolderPlace {
    enum class Source { Environment, Portable, DataHome };
    std::string path; // absolute
    Source source;
};

// Where the working folder is, and why; touches nothing.
WorkingFolderPlace locateWorkingFolder();

// The working folder, made and seeded (or brought up to date with the install) at its first
// use in this process. Throws a RuntimeError naming the folder and VELLORAN_HOME when the
// folder cannot be made, seeded or written.
std::string workingFolder();

// Makes the next workingFolder() find, seed and check the folder again (tests).
void forgetWorkingFolder();

// The data files a working folder is seeded with: everything a construction and the alphabet
// builder read from it.
const std::vector<std::string>& seededFileNames();

// Records that the named files of a seeded working folder are about to be written with these
// bytes: each one whose bytes are the installed file's then follows the install after an
// upgrade, as a seeded file the user never changed does, whatever the folder held before. The
// others, and a folder without a seeding record (the program folder itself), are left as they
// are. Throws a RuntimeError naming the record when it cannot be written.
void recordInstalledCopies(const std::string& folder,
                           const std::vector<std::pair<std::string, std::string>>& bytesByName);

// The working folder's checksum of a file's bytes (64-bit FNV-1a, as 16 hex digits).
std::string contentChecksum(const std::string& bytes);

} // namespace platform
