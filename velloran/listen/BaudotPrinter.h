// Prints received Baudot codes as a US TTY prints them.
#pragma once

#include <string>

namespace listen {

class BaudotPrinter {
  public:
    explicit BaudotPrinter(bool unshiftOnSpace) : unshiftOnSpace_(unshiftOnSpace) {}
    void feed(int code);
    const std::string& text() const { return text_; }

  private:
    bool unshiftOnSpace_;
    bool figures_ = false;     // a TTY starts in letters
    bool afterReturn_ = false; // a line feed now completes the line end a return began
    std::string text_;
};

} // namespace listen
