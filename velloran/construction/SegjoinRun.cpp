#include "SegjoinRun.h"

#include "Errors.h"
#include "Interrupt.h"
#include "SystemTexts.h"
#include "Text.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace construction {
namespace {

constexpr std::string_view kPrefix = "segjoin: ";
// A line longer than this is cut: enough for any message and its file name, while a run that
// writes without line ends costs no more memory.
constexpr size_t kMaxLine = 8192;

// "segjoin: 42 percent complete", which segjoin writes after a carriage return as it goes.
// The message is taken without its "segjoin: ".
bool isProgressRecord(std::string_view message) {
    constexpr std::string_view kTail = " percent complete";
    if (message.size() <= kTail.size() || message.substr(message.size() - kTail.size()) != kTail)
        return false;
    const std::string_view number = message.substr(0, message.size() - kTail.size());
    return number.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

std::string segjoinFailureReason(const std::string& lastMessage,
                                 const platform::HiddenOutcome& outcome) {
    if (!lastMessage.empty())
        return lastMessage;
    if (outcome.signal != 0) {
        const char* name = ::sigabbrev_np(outcome.signal);
        return name ? std::string("ended by SIG") + name
                    : "ended by signal " + std::to_string(outcome.signal);
    }
    return "exit status " + std::to_string(outcome.exitStatus);
}

SegjoinRun::SegjoinRun(const std::vector<std::string>& argv) : output_(argv.back()) {
    // A stop asked for before the run starts: it is not started at all.
    platform::throwIfStopRequested();
    child_ = platform::startHiddenCaptured(argv);
}

SegjoinRun::SegjoinRun(SegjoinRun&& other) noexcept
    : child_(std::exchange(other.child_, {})), output_(std::move(other.output_)),
      partialLine_(std::move(other.partialLine_)), lastMessage_(std::move(other.lastMessage_)) {}

SegjoinRun& SegjoinRun::operator=(SegjoinRun&& other) noexcept {
    if (this != &other) {
        await();
        child_ = std::exchange(other.child_, {});
        output_ = std::move(other.output_);
        partialLine_ = std::move(other.partialLine_);
        lastMessage_ = std::move(other.lastMessage_);
    }
    return *this;
}

SegjoinRun::~SegjoinRun() {
    await();
}

platform::HiddenOutcome SegjoinRun::await() {
    if (child_.pid <= 0)
        return {};
    platform::HiddenOutcome outcome =
        platform::awaitHidden(child_, [this](std::string_view bytes) { takeOutput(bytes); });
    takeOutput("\n"); // a last message without its line end
    return outcome;
}

void SegjoinRun::takeOutput(std::string_view bytes) {
    for (const char c : bytes) {
        if (c != '\r' && c != '\n') {
            if (partialLine_.size() < kMaxLine)
                partialLine_ += c;
            continue;
        }
        // A progress record has no line end of its own: a message may follow it on its line.
        const std::string_view line(partialLine_);
        for (size_t at = line.find(kPrefix); at != std::string_view::npos;) {
            const size_t next = line.find(kPrefix, at + kPrefix.size());
            const size_t end = next == std::string_view::npos ? line.size() : next;
            std::string_view message = line.substr(at + kPrefix.size(), end - at - kPrefix.size());
            while (!message.empty() && (message.back() == ' ' || message.back() == '\t'))
                message.remove_suffix(1);
            if (!message.empty() && !isProgressRecord(message))
                lastMessage_ = message;
            at = next;
        }
        partialLine_.clear();
    }
}

void SegjoinRun::wait() {
    const platform::HiddenOutcome outcome = await();
    if (outcome.exitStatus == 0)
        return;
    if (outcome.stopped)
        throw platform::Stopped();
    throw platform::RuntimeError(platform::err::SegjoinFailed,
                                 platform::text::kSegjoinCouldNotBuild + output_ + ": " +
                                     segjoinFailureReason(lastMessage_, outcome));
}

bool SegjoinRun::writes(const std::string& path) const {
    const std::filesystem::path output(output_), candidate(path);
    // segjoin writes the name it is given, exactly.
    if (output.filename() != candidate.filename())
        return false;
    const std::string a = output.has_parent_path() ? output.parent_path().string() : ".";
    const std::string b = candidate.has_parent_path() ? candidate.parent_path().string() : ".";
    struct stat sa, sb;
    // Folders that cannot be told apart count as one.
    return ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 ||
           (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino);
}

} // namespace construction
