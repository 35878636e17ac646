// One segjoin run, started and not yet awaited. A construction awaits its runs at once, except
// that a batch may take over its last run and await it later (see BatchOutput). A run that was
// never awaited is awaited when its object goes: no run outlives its owner.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace construction {

class SegjoinRun {
  public:
    // Starts argv (segjoin's full path, its sources, its destination last) hidden. Throws a
    // RuntimeError when it cannot start.
    explicit SegjoinRun(const std::vector<std::string>& argv);
    SegjoinRun(SegjoinRun&& other) noexcept;
    SegjoinRun& operator=(SegjoinRun&& other) noexcept;
    SegjoinRun(const SegjoinRun&) = delete;
    SegjoinRun& operator=(const SegjoinRun&) = delete;
    ~SegjoinRun();

    // Waits for the run; throws a RuntimeError (1002, naming the destination) when it did not
    // build its destination. Once only.
    void wait();

    const std::string& output() const { return output_; }
    // True when the run writes the file that the path names: the same folder and a name equal
    // without regard to ASCII case, as segjoin matches its destination.
    bool writes(const std::string& path) const;

  private:
    pid_t pid_ = -1;
    std::string output_;
};

} // namespace construction
