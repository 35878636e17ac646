// The program's own files: every file of the program folder and the working folder that the
// program ships, reads or writes. The one list is ProgramFiles.txt; the install rules and the
// build of the segment set read it too.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

enum class FileRole {
    Program,  // an executable
    Library,  // a shared library beside the programs
    Help,     // the help page
    Picture,  // the About window's pictures and the window's icon
    Table,    // a translation table
    Segment,  // a character of the segment set
    Silence,  // the blank and the silences
    Tic,      // a tic file the alphabet builder joins into segments
    Original, // the untouched 16-bit PCM blank or silence the alphabet builder encodes
    Marker,   // the portable program folder's marker
    Record,   // the working folder's seeding record
    Log,      // a batch log
    Chunk,    // a construction's chunk files (a pattern)
    Module,   // a language module (a pattern)
};

struct ProgramFile {
    std::string name; // a * stands for any run of characters
    FileRole role;
};

// The whole list, in its order.
const std::vector<ProgramFile>& programFiles();

// The names whose role is one of roles, in the list's order.
std::vector<std::string> programFileNames(std::initializer_list<FileRole> roles);

// True when a file name (no folder) is one of the program's own files, compared case-blind as
// the program's file lookup compares.
bool isProgramFileName(const std::string& fileName);

} // namespace platform
