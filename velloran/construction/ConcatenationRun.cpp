// The concatenation run: segment names go into segjoin command lines, a chunk file is made
// after every 801 characters, and each command is run and awaited in turn. A batch may take
// over the last command's run and await it later (see BatchOutput).
//
// Each chunk run reads the chunk before it, so a chunk file is removed as soon as the run that
// reads it has ended, and an old chunk file (of an earlier construction) before a run writes
// its name again: a construction holds at most two chunk files, and disk use grows with the
// text rather than with its square.
#include "frmMain.h"

#include "Errors.h"
#include "OutputGuard.h"
#include "ProgramFolder.h"
#include "SegjoinRun.h"
#include "Step.h"
#include "WorkingFolder.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace construction {
namespace {

// Characters joined per segjoin run before the run goes into a chunk file.
constexpr size_t kCharactersPerRun = 800;

// Clears a read-only output file's read-only state, leaving its other permissions alone. A
// symbolic link is left alone: the new file replaces the link, never its target.
void makeWritable(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
            throw platform::RuntimeError(
                platform::err::PermissionDenied,
                platform::errorDescription(platform::err::PermissionDenied), errno, path);
    }
}

// A chunk file's path in the working folder.
std::string chunkPath(size_t number) {
    return platform::workingFolder() + "/MultiWAVChunk" + std::to_string(number) + ".wav";
}

// Removes a chunk file that no run needs any more. One that cannot be removed costs only disk
// space, and a run that must write its name again says so itself.
void removeChunk(const std::string& path) {
    ::unlink(path.c_str());
}

// Removes chunk files that their readers have finished with, one at a time, beside the next
// run: freeing a large file costs the file system time that a construction need not wait for.
// Every removal has ended when the remover goes (before the construction lets go of the
// folder).
class ChunkRemover {
  public:
    ChunkRemover() = default;
    ~ChunkRemover() { finish(); }
    ChunkRemover(const ChunkRemover&) = delete;
    ChunkRemover& operator=(const ChunkRemover&) = delete;

    void remove(const std::string& path) {
        if (path.empty())
            return;
        finish();
        try {
            worker_ = std::thread(removeChunk, path);
        } catch (const std::system_error&) {
            removeChunk(path); // no thread to spare: removed here
        }
    }
    void finish() {
        if (worker_.joinable())
            worker_.join();
    }

  private:
    std::thread worker_;
};

// Hands the chunk file a run reads to the remover once that run has ended, however it ended.
class ChunkReadBy {
  public:
    ChunkReadBy(ChunkRemover& remover, std::string path)
        : remover_(remover), path_(std::move(path)) {}
    ~ChunkReadBy() { remover_.remove(path_); }
    ChunkReadBy(const ChunkReadBy&) = delete;
    ChunkReadBy& operator=(const ChunkReadBy&) = delete;

  private:
    ChunkRemover& remover_;
    std::string path_;
};

} // namespace

void frmMain::AddToCommandLine(const std::string& argument, bool quoted) {
    if (bNewCommandLine) {
        bNewCommandLine = false;
        commandArgs_.clear();
    }
    commandArgs_.push_back({argument, quoted});
}

std::string frmMain::commandLine() const {
    std::string text = "segjoin ";
    for (const CommandArgument& a : commandArgs_)
        text += (a.quoted ? "\"" + a.value + "\"" : a.value) + " ";
    return text;
}

void frmMain::RunCommandLine(bool lastRun) {
    // segjoin is started by full path from the program folder, with an argument vector: a
    // path can neither split into two arguments nor add one.
    std::vector<std::string> argv{platform::programFolder() + "/segjoin"};
    for (const CommandArgument& a : commandArgs_)
        argv.push_back(a.value);
    outcome_.built = false;
    SegjoinRun run(argv);
    if (lastRun && batchOutput_ && batchOutput_->takesLastRun()) {
        batchOutput_->lastRunStarted(std::move(run));
        return;
    }
    run.wait();
    outcome_.built = true;
}

void frmMain::ConcatenateSegments(const SegmentSequence& sequence, const std::string& outputPath) {
    refuseUnsafeOutput(outputPath);
    size_t characterCount = 0;
    size_t chunkNumber = 0;
    std::string lastChunk; // the chunk file the next run reads, if any
    ChunkRemover remover;
    AddToCommandLine(sequence.leading);
    for (const CharacterGroup& group : sequence.groups) {
        for (const std::string& name : group)
            AddToCommandLine(name);
        if (++characterCount > kCharactersPerRun) {
            characterCount = 0;
            ++chunkNumber;
            const std::string chunk = chunkPath(chunkNumber);
            AddToCommandLine(chunk, true);
            {
                ChunkReadBy reading(remover, lastChunk);
                // Written afresh, not renamed over an old file (which the file system would
                // first have to write out).
                removeChunk(chunk);
                RunCommandLine();
            }
            lastChunk = chunk;
            bNewCommandLine = true;
            AddToCommandLine(chunk, true);
        }
    }
    for (const std::string& name : sequence.closing)
        AddToCommandLine(name);
    AddToCommandLine(outputPath, true);
    ChunkReadBy reading(remover, lastChunk);
    // A read-only mark that cannot be cleared is reported; the final run is still tried.
    platform::runStep([this](const platform::RuntimeError& e) { reportConstructError(e); },
                      [&] { makeWritable(outputPath); });
    // A run that reads a chunk file is awaited, so that the chunk file goes with it.
    RunCommandLine(chunkNumber == 0);
}

} // namespace construction
