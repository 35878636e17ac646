// The program's folder: where the executable, segjoin, the segment set and the data files lie.
#pragma once

#include <string>

namespace platform {

// The folder of the running executable, without a trailing slash, unless overridden.
std::string programFolder();

// Makes another folder the program's folder (tests run a copied program folder in-process).
void setProgramFolder(const std::string& folder);

// The running executable's file name without its extension ("velloran"), unless overridden.
std::string programName();
void setProgramName(const std::string& name);

// Makes a folder the current folder; throws a RuntimeError when it cannot.
void changeFolder(const std::string& folder);

bool fileExists(const std::string& path); // an existing file, not a folder

// The user's home folder: $HOME, else the password database's entry, else "/".
std::string homeFolder();

} // namespace platform
