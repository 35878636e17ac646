// Helpers shared by the test suites: temporary folders, running programs, WAV fixtures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

struct RunResult {
    int exitCode = -1; // the low 8 bits as a shell sees them; -1 when killed or not started
    std::string out;   // standard output
    std::string err;   // standard error
    // Peak resident memory in kilobytes of this program or of any process it waited for:
    // this run's alone, unlike RUSAGE_CHILDREN, which covers every child the test has had.
    long maxRssKb = 0;
};

// Runs a program from an argument vector (no shell), with extra environment variables and
// an optional working folder and standard input, and collects its output.
RunResult run(const std::vector<std::string>& argv,
              const std::map<std::string, std::string>& env = {}, const std::string& cwd = {},
              const std::string& input = {});

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    int format = 0;           // libsndfile's format word
    std::vector<int> samples; // interleaved, read as 32-bit integers
};

// Reads a WAV file's audio; fails the calling test when it cannot be read.
WavData readWav(const std::string& path);

// Writes 16-bit PCM (or another libsndfile subtype) from 32-bit-scaled sample values.
void writeWav(const std::string& path, const std::vector<int>& samples, int sampleRate = 8000,
              int channels = 1, int subtype = 0 /* 16-bit PCM */);

// Where the build puts the program folder, and the tests' fixtures.
std::string binDir();
std::string fixturesDir();

// Copies the built program folder (executables, libraries, WAV and text data) into dest, so a
// test can write there without touching build/bin or other tests.
void copyProgramFolder(const std::string& dest);

// Another open of a folder that takes its lock, as another process would; released when it
// goes.
class FolderLockHolder {
  public:
    explicit FolderLockHolder(const std::string& folder);
    ~FolderLockHolder() { release(); }
    FolderLockHolder(const FolderLockHolder&) = delete;
    FolderLockHolder& operator=(const FolderLockHolder&) = delete;
    // True when it now holds the lock (it does not wait).
    bool take();
    void release();

  private:
    int fd_;
};

// True when another open of the folder could take its lock now; it is let go again at once.
bool folderLockIsFree(const std::string& folder);

// Sets an environment variable (unsets it, for a null value) for the object's lifetime and
// puts the old state back afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value);
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// A private copy of the built program folder that this process takes as its program folder,
// with a settings file and trace settings of its own; all undone at the end. The current
// folder goes back to "/" afterwards, since constructions change into the program folder.
class PrivateProgramFolder {
  public:
    PrivateProgramFolder();
    ~PrivateProgramFolder();

    const fs::path& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

  private:
    TempDir dir_;
    ScopedEnv registry_;
    ScopedEnv trace_;
    ScopedEnv remote_;
};

// True when a program can be found on PATH.
bool haveProgram(const std::string& name);

// Decodes a TTY WAV file with our own decoder (velloran/listen) at the given rate: "45.45",
// "50", "75", "110", or "auto". A file it cannot read fails the calling test.
std::string decodeTty(const std::string& wavPath, const std::string& rate = "45.45");

// The same with minimodem, an independent decoder: TDD at 45.45 baud (which unshifts on
// space), else Baudot at the given rate. Callers check haveProgram("minimodem") first.
std::string decodeTtyWithMinimodem(const std::string& wavPath, const std::string& rate = "45.45");

} // namespace testsupport
