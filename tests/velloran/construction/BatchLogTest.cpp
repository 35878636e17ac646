/*
 * Checks when lines reach the file of a log with gates. hold() returns a number for a gate, lines
 * written after it wait, and settle() puts that gate's report where the gate stood. The file is
 * read back while the log is still open, so a line that leaves too early shows as well as one that
 * stays.
 */
#include "BatchLog.h"
#include "Errors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;
using construction::BatchLog;

namespace {

TEST(BatchLog, linesWaitBehindAGateAndLeaveInOrderWhicheverGateSettlesFirst) {
    TempDir dir;
    const std::string path = dir.file("batch.log");
    BatchLog log(path);
    log.writeLine("one");
    const size_t first = log.hold();
    log.writeLine("two");
    const size_t second = log.hold();
    log.writeLine("three");
    EXPECT_EQ(readFile(path), "one\r\n");

    log.settle(second, {"second's report"});
    EXPECT_EQ(readFile(path), "one\r\n"); // still behind the first gate
    log.settle(first, {});
    EXPECT_EQ(readFile(path), "one\r\ntwo\r\nsecond's report\r\nthree\r\n");
    log.writeLine("four"); // nothing waits: straight to the file
    EXPECT_EQ(readFile(path), "one\r\ntwo\r\nsecond's report\r\nthree\r\nfour\r\n");
}

TEST(BatchLog, closingWritesWhatWaitsAndAClosedLogRefusesLines) {
    TempDir dir;
    const std::string path = dir.file("batch.log");
    BatchLog log(path);
    // The gate's number is dropped, so nothing can settle it and only close() can release the
    // line.
    log.hold();
    log.writeLine("behind a gate that never settled");
    log.close();
    EXPECT_EQ(readFile(path), "behind a gate that never settled\r\n");
    EXPECT_FALSE(log.isOpen());
    EXPECT_THROW(log.writeLine("late"), platform::RuntimeError);
    EXPECT_THROW(log.hold(), platform::RuntimeError);
}

} // namespace
