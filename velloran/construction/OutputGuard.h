// What a prompt may never be written over. A construction replaces its output, so an output
// that is one of the program's own files (in the program folder or the working folder) would
// break every later construction, and one that is a device, a pipe or a folder would be
// replaced by a WAV file. A name with a control character is refused too: the programs and
// the file system would each read a different name from it.
#pragma once

#include "Errors.h"

#include <optional>
#include <string>
#include <vector>

namespace construction {

// True when the text holds a NUL or another control character (0x01-0x1F, 0x7F).
bool hasControlCharacter(const std::string& name);

// The name as a message shows it: each control character as \xNN.
std::string printableName(const std::string& name);

// Why an output path may not be written, or nothing when it may. Refused: a name with a
// control character; a name of the program's own files (case-blind) in the program folder or
// the working folder, or one of `alsoRefused` (same folder by device and inode, name
// case-blind); an existing output that is not a regular file or a symbolic link to one (or to
// nothing); a link that leads through /proc to a process's open file (/dev/stdout).
std::optional<platform::RuntimeError>
outputRefusal(const std::string& path, const std::vector<std::string>& alsoRefused = {});

// Throws outputRefusal's error, which names the path.
void refuseUnsafeOutput(const std::string& path, const std::vector<std::string>& alsoRefused = {});

} // namespace construction
