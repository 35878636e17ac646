/*
 * Checks what BatchLog promises its callers: opening empties an existing file, each line is in the
 * file as its text plus CR LF by the time writeLine returns, and a line that cannot be written
 * raises platform::RuntimeError.
 */
#include "BatchLog.h"
#include "Errors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;
using batch::BatchLog;

namespace {

TEST(BatchLog, writesEachLineAtOnceAndAClosedLogRefusesLines) {
    TempDir dir;
    const std::string path = dir.file("batch.log");
    // Old content, so that the empty read after opening shows that the constructor truncates.
    writeFile(path, "an earlier run");
    BatchLog log(path);
    EXPECT_EQ(readFile(path), "");
    log.writeLine("one");
    EXPECT_EQ(readFile(path), "one\r\n");
    log.writeLine("");
    log.writeLine("    three");
    EXPECT_EQ(readFile(path), "one\r\n\r\n    three\r\n");
    log.close();
    EXPECT_FALSE(log.isOpen());
    try {
        log.writeLine("late");
        FAIL() << "a closed log took a line";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), platform::err::BadFileNameOrNumber);
    }
}

TEST(BatchLog, aFailedWriteNamesTheLog) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to make a write fail";
    // /dev/full can be opened but fails writes with ENOSPC, so the error has to come from
    // writeLine.
    BatchLog log("/dev/full");
    try {
        log.writeLine("line");
        FAIL() << "a write to a full device passed";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), platform::err::DiskFull);
        EXPECT_EQ(e.detail(), "Disk full: /dev/full (No space left on device)");
    }
}

} // namespace
