#include "BatchLog.h"

#include "Errors.h"

namespace batch {
namespace {

// A failed write or close says which file: the user sees it in a box that names no other.
platform::RuntimeError logError(const platform::RuntimeError& e, const std::string& path) {
    return platform::RuntimeError(e.number(), "the batch log could not be written: " + path + " (" +
                                                  e.description() + ")");
}

} // namespace

BatchLog::BatchLog(const std::string& path) : path_(path), file_(path) {}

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
