// Line-oriented text files. Reading takes UTF-8, falling back to Windows-1252 for bytes that
// are not valid UTF-8, and ends a line at CR, LF or CR LF. Writing is UTF-8 with CR LF.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// File bytes as UTF-8 text: valid UTF-8 sequences stay, every other byte is taken as a
// Windows-1252 character.
std::string decodeText(const std::string& bytes);

class TextFileReader {
  public:
    // Reads the whole file; throws a RuntimeError (53 missing file, 76 missing folder,
    // 70 no permission, 75 other access failures, a folder included).
    explicit TextFileReader(const std::string& path);
    // The lines of a text file's bytes already read (decoded as above).
    static TextFileReader fromBytes(const std::string& bytes);

    // True when no line is left.
    bool atEnd() const;
    // The next line without its line end; throws RuntimeError 62 past the end.
    std::string readLine();

  private:
    TextFileReader() = default;
    void split(const std::string& text);

    std::vector<std::string> lines_;
    size_t next_ = 0;
};

class TextFileWriter {
  public:
    // Creates the file afresh (an existing one is emptied); throws a RuntimeError when it
    // cannot.
    explicit TextFileWriter(const std::string& path);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Writes the text and CR LF; throws a RuntimeError when the write fails or the file is
    // closed.
    void writeLine(const std::string& text);
    void close();
    bool isOpen() const { return file_ != nullptr; }

  private:
    std::FILE* file_ = nullptr;
};

} // namespace platform
