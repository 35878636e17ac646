// A WAV file opened for reading: its bytes mapped, its format checked, its frames read as mono
// samples at the file's own rate.
#pragma once

#include "SampleSource.h"

#include <memory>
#include <string>

namespace listen {

class WavFile : public SampleSource {
  public:
    // Throws DecodeError.
    explicit WavFile(const std::string& path);
    ~WavFile() override;

    const char* encoding() const;
    int sourceRate() const;
    int channels() const;
    size_t size() const override; // frames
    void read(size_t from, size_t count, float* out) const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace listen
