#include "BatchLog.h"

#include "Errors.h"

namespace batch {
namespace {

// A failed open, write or close says on which file and why ("Disk full: PATH (No space left
// on device)"): the user sees it in a box that names no other.
platform::RuntimeError logError(const platform::RuntimeError& e, const std::string& path) {
    return platform::errorAt(e, path);
}

platform::TextFileWriter createLog(const std::string& path) {
    try {
        return platform::TextFileWriter(path);
    } catch (const platform::RuntimeError& e) {
        throw logError(e, path);
    }
}

} // namespace

BatchLog::BatchLog(const std::string& path) : path_(path), file_(createLog(path)) {}

void BatchLog::writeLine(const std::string& text) {
    if (!file_.isOpen())
        throw platform::makeError(platform::err::BadFileNameOrNumber);
    try {
        file_.writeLine(text);
    } catch (const platform::RuntimeError& e) {
        throw logError(e, path_);
    }
}

void BatchLog::close() {
    try {
        file_.close();
    } catch (const platform::RuntimeError& e) {
        throw logError(e, path_);
    }
}

} // namespace batch
