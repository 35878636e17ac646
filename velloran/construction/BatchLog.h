// The batch log: one line per call, each flushed as it is written. A prompt whose last
// segjoin run is still going holds the lines that follow it until its outcome is known, so the
// log reads in order however the runs overlap.
#pragma once

#include "TextFile.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace construction {

class BatchLog {
  public:
    // Creates the file afresh; throws a RuntimeError when it cannot.
    explicit BatchLog(const std::string& path);
    BatchLog(const BatchLog&) = delete;
    BatchLog& operator=(const BatchLog&) = delete;

    // Writes the line, or keeps it behind an unsettled gate. Throws a RuntimeError when a
    // write fails or the log is closed.
    void writeLine(const std::string& text);
    bool isOpen() const { return file_.isOpen(); }

    // A place in the log whose lines come later: every line written meanwhile waits behind it.
    size_t hold();
    // Puts the gate's lines in its place and writes what waited behind it, up to the next
    // unsettled gate.
    void settle(size_t gate, const std::vector<std::string>& lines);
    // Writes whatever still waits (an unsettled gate stands for no lines), then closes.
    void close();

  private:
    struct Entry {
        bool isGate = false;
        bool settled = false;
        size_t gate = 0;
        std::vector<std::string> lines;
        size_t written = 0; // of lines
    };
    void drain();

    platform::TextFileWriter file_;
    std::deque<Entry> waiting_;
    size_t nextGate_ = 0;
};

} // namespace construction
