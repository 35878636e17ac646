// The batch log: a new file, one line per call, each flushed as it is written.
#pragma once

#include "TextFile.h"

#include <string>

namespace batch {

class BatchLog {
  public:
    // Creates the file afresh; throws a RuntimeError when it cannot.
    explicit BatchLog(const std::string& path);
    BatchLog(const BatchLog&) = delete;
    BatchLog& operator=(const BatchLog&) = delete;

    // Writes the line. Throws a RuntimeError when the log is closed, or when the write fails:
    // then its description names the log.
    void writeLine(const std::string& text);
    bool isOpen() const { return file_.isOpen(); }
    void close();

  private:
    std::string path_;
    platform::TextFileWriter file_;
};

} // namespace batch
