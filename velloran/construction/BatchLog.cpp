/*
 * Keeps log lines in call order while some are still unknown. With waiting_ empty a line goes
 * straight to the file; once hold has queued a gate, later lines queue behind it until settle or
 * close has drain write from the front.
 */
#include "BatchLog.h"

#include "Errors.h"

namespace construction {

BatchLog::BatchLog(const std::string& path) : file_(path) {}

void BatchLog::writeLine(const std::string& text) {
    if (!file_.isOpen())
        throw platform::makeError(platform::err::BadFileNameOrNumber);
    if (waiting_.empty()) {
        file_.writeLine(text);
        return;
    }
    // settle replaces a gate's own lines, so text that follows a gate needs a separate entry.
    if (waiting_.back().isGate)
        waiting_.push_back(Entry{});
    waiting_.back().lines.push_back(text);
}

size_t BatchLog::hold() {
    if (!file_.isOpen())
        throw platform::makeError(platform::err::BadFileNameOrNumber);
    Entry gate;
    gate.isGate = true;
    gate.gate = nextGate_++;
    waiting_.push_back(std::move(gate));
    return waiting_.back().gate;
}

void BatchLog::settle(size_t gate, const std::vector<std::string>& lines) {
    for (Entry& e : waiting_) {
        if (e.isGate && e.gate == gate && !e.settled) {
            e.settled = true;
            e.lines = lines;
            break;
        }
    }
    drain();
}

void BatchLog::drain() {
    while (!waiting_.empty() && (!waiting_.front().isGate || waiting_.front().settled)) {
        Entry& front = waiting_.front();
        // Lines leave one by one: a failed write leaves the rest waiting, in order.
        while (front.written < front.lines.size()) {
            file_.writeLine(front.lines[front.written]);
            // Counted only after the write succeeds, so a later drain resumes at the line that
            // failed.
            ++front.written;
        }
        waiting_.pop_front();
    }
}

void BatchLog::close() {
    for (Entry& e : waiting_)
        e.settled = true;
    try {
        drain();
    } catch (const std::exception&) {
        // The lines still waiting are dropped and the file is closed before the error reaches the
        // caller.
        waiting_.clear();
        file_.close();
        throw;
    }
    file_.close();
}

} // namespace construction
