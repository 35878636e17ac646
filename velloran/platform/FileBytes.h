// Whole files as bytes, and the text files' decoding: the CSV file, --text-file, the clipboard
// copy of a built WAV file and the settings store are read here (the decoder reads its WAV
// files through the WAV module). Only text files are decoded; a WAV file's bytes stay as they
// are.
#pragma once

#include "Errors.h"

#include <string>

namespace platform {

// Every byte of the file. Throws a RuntimeError: 53 missing file, 76 missing folder,
// 70 no permission, 75 a folder or another access failure.
std::string readFileBytes(const std::string& path);

// Reads from an open descriptor to its end, appending to out. Returns 0, or the errno of the
// read that failed (what was read before it stays in out).
int readAllBytes(int fd, std::string& out);
// The same, reading no more than limit bytes: EFBIG when the file holds more (out then holds
// what was read, at most limit bytes).
int readAllBytes(int fd, std::string& out, size_t limit);

// The error for a path that could not be opened or read with errno e: a missing folder is
// "Path not found", a missing file in an existing folder "File not found".
RuntimeError fileError(const std::string& path, int e);

// A text file's bytes as UTF-8 text: a leading UTF-8 byte order mark dropped, valid UTF-8
// kept, every other byte taken as a Windows-1252 character. Line ends are left as they are.
std::string decodeTextFile(const std::string& bytes);

} // namespace platform
