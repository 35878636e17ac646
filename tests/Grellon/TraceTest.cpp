/*
 * Exercises the trace calls end to end: a test writes a settings file, the first trace call builds
 * the default instance from it, and messages then pass a filter and a writer. A null handle stands
 * for that default instance, so many tests never call TraceInit. Results are observed through
 * redirected standard output or through callbacks that record into a Captured. The instance
 * belongs to the process rather than to a test, so it has to be ended after each one, or the next
 * test would run with old settings.
 */
#include "grellon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

using testsupport::ScopedEnv;

namespace {

// The tests pass its address as the callbacks' user value; a nonzero writerResult makes the writer
// report failure.
struct Captured {
    std::vector<std::pair<int, std::string>> lines;
    int writerResult = 0;
};

// Passes every level, so what capture records does not depend on the level set.
int32_t acceptAll(uintptr_t, int32_t, uintptr_t, uintptr_t) {
    return 1;
}
int32_t capture(uintptr_t user, int32_t level, const char* text, uintptr_t, uintptr_t) {
    auto* c = reinterpret_cast<Captured*>(user);
    c->lines.emplace_back(level, text);
    return c->writerResult;
}

// Each test gets its own trace.ini and leaves no instance behind.
class TraceTest : public ::testing::Test {
  protected:
    void SetUp() override { ini = dir.file("trace.ini"); }
    void TearDown() override {
        // Joining first gives a handle to the default instance whether or not the test left one.
        // TraceTerm then succeeds once per outstanding TraceInit and returns -1 after the last,
        // which ends the loop.
        HTRACE d = TraceInit(TRACE_VERSION, this);
        while (TraceTerm(d) == 0) {
        }
    }
    void settings(const std::string& text) { writeFile(ini, text); }

    // What the instance writes to standard output while f runs.
    template <typename F> std::string stdoutOf(F f) {
        std::string path = dir.file("stdout.txt");
        // Text already buffered must leave before the descriptor is switched, or it would land in
        // the file.
        fflush(stdout);
        int saved = ::dup(STDOUT_FILENO);
        FILE* out = std::fopen(path.c_str(), "w");
        ::dup2(fileno(out), STDOUT_FILENO);
        f();
        // Flushed while the descriptor still points at the file; after the switch back, f's
        // buffered output would go to the real standard output and be missing from the result.
        fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        std::fclose(out);
        return readFile(path);
    }

    TempDir dir;
    // Declared after dir because its initializer calls dir.file, and members are initialized in
    // declaration order.
    ScopedEnv traceSettings{"SEGJOIN_TRACE_INI", dir.file("trace.ini")};
    std::string ini;
    Captured captured;
};

TEST_F(TraceTest, withoutTraceSectionLevelIsZeroAndNothingIsShown) {
    settings("[OTHER]\nLevel=5\n");
    HTRACE t = TraceInit(TRACE_VERSION, this);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TraceGetLevel(t), 0);
    EXPECT_EQ(TraceLevelIsEnabled(t, 1), 0);
    // A hidden message is not an error: the call still returns 0.
    EXPECT_EQ(TracePrintf(t, 1, "hidden %d\n", 1), 0);
    EXPECT_EQ(TraceTerm(t), 0);
}

TEST_F(TraceTest, settingsAreReadWithoutRegardToCase) {
    // The CRLF line ends are part of the case: a carriage return kept in the value would stop
    // "console" from matching.
    settings("[trace]\r\nlevel = 4\r\noutputto=console\r\n");
    std::string out = stdoutOf([] {
        EXPECT_EQ(TraceGetLevel(nullptr), 4);
        EXPECT_EQ(TracePrintf(nullptr, 4, "to the console %s\n", "ok"), 0);
        EXPECT_EQ(TracePrintf(nullptr, 5, "too detailed\n"), 0);
    });
    EXPECT_EQ(out, "to the console ok\n");
}

TEST_F(TraceTest, quotedSettingsAreReadWithoutTheirQuotes) {
    settings("[TRACE]\nLevel=\"3\"\nOutputTo='Console'\n");
    std::string out = stdoutOf([] {
        EXPECT_EQ(TraceGetLevel(nullptr), 3);
        EXPECT_EQ(TracePrintf(nullptr, 3, "shown\n"), 0);
    });
    EXPECT_EQ(out, "shown\n");
    EXPECT_EQ(readFile(ini), "[TRACE]\nLevel=\"3\"\nOutputTo='Console'\n") << "nothing rewritten";
}

// accepted means that TraceInit yields an instance, console that its message reaches standard
// output. COM1 is accepted, yet prints nothing there.
struct OutputToCase {
    const char* value;
    bool accepted;
    bool console;
};

class TraceOutputToTest : public TraceTest, public ::testing::WithParamInterface<OutputToCase> {};

TEST_P(TraceOutputToTest, outputTargetFollowsSetting) {
    const OutputToCase& c = GetParam();
    settings(std::string("[TRACE]\nLevel=2\nOutputTo=") + c.value + "\n");
    HTRACE t = nullptr;
    std::string out = stdoutOf([&] {
        t = TraceInit(TRACE_VERSION, this);
        if (t)
            TracePrintf(t, 1, "message\n");
    });
    EXPECT_EQ(t != nullptr, c.accepted);
    // Without a debugger attached, debugger output goes nowhere.
    EXPECT_EQ(out, c.console ? "message\n" : "");
    if (t) {
        EXPECT_EQ(TraceTerm(t), 0);
    } else { // every null-handle call tries again and fails the same way
        EXPECT_EQ(TraceGetLevel(nullptr), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TraceOutputToTest,
    ::testing::Values(OutputToCase{"", true, false}, OutputToCase{"Console", true, true},
                      OutputToCase{"console", true, true}, OutputToCase{"COM1", true, false},
                      OutputToCase{"com9", true, false}, OutputToCase{"COMa", false, false},
                      OutputToCase{"COM", false, false}, OutputToCase{"printer", false, false}));

TEST_F(TraceTest, setLevelStoresValidLevelsAndRefusesOthers) {
    settings("[TRACE]\nLevel=1\n");
    HTRACE t = TraceInit(TRACE_VERSION, this);
    ASSERT_EQ(TraceSetCallback(t, reinterpret_cast<uintptr_t>(&captured), acceptAll, capture, 0, 0),
              0);

    // A refused level changes nothing: the level stays at 1, and no message is sent, as the single
    // captured line further down confirms.
    EXPECT_EQ(TraceSetLevel(t, 10), -1);
    EXPECT_EQ(TraceSetLevel(t, -2), -1);
    EXPECT_EQ(TraceGetLevel(t), 1);

    EXPECT_EQ(TraceSetLevel(t, 5), 0);
    EXPECT_EQ(TraceGetLevel(t), 5);
    EXPECT_NE(readFile(ini).find("Level=5"), std::string::npos);
    ASSERT_EQ(captured.lines.size(), 1u);
    // A successful change announces itself as a level 1 message through the current callbacks.
    EXPECT_EQ(captured.lines[0], std::make_pair(1, std::string("TraceLevel=5\n")));

    // -1 re-reads the stored level.
    settings("[TRACE]\nLevel=7\n");
    EXPECT_EQ(TraceSetLevel(t, -1), 0);
    EXPECT_EQ(TraceGetLevel(t), 7);
    // Still one line although acceptAll hides nothing, so re-reading the level sends no
    // announcement.
    EXPECT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(TraceTerm(t), 0);
}

TEST_F(TraceTest, setLevelZeroStoresZeroAndHidesItsOwnMessage) {
    settings("[TRACE]\nLevel=3\nOutputTo=Console\n");
    std::string out = stdoutOf([] {
        // The announcement has level 1 and the old level 3 would show it, so the empty output
        // proves that the new level applies before the message is sent.
        EXPECT_EQ(TraceSetLevel(nullptr, 0), 0);
        EXPECT_EQ(TracePrintf(nullptr, 1, "not shown\n"), 0);
    });
    EXPECT_EQ(out, "");
    EXPECT_NE(readFile(ini).find("Level=0"), std::string::npos);
    EXPECT_NE(readFile(ini).find("OutputTo=Console"), std::string::npos);
}

TEST_F(TraceTest, setLevelWritesNewSettingsFileWithSection) {
    EXPECT_EQ(TraceGetLevel(nullptr), 0);
    EXPECT_EQ(TraceSetLevel(nullptr, 1), 0);
    EXPECT_EQ(readFile(ini), "[TRACE]\nLevel=1\n");
}

// trace.ini is replaced whole, as every settings file: it keeps its mode, and a link to it
// stays a link to the rewritten file.
TEST_F(TraceTest, setLevelKeepsTheSettingsFilesModeAndALinkToIt) {
    // A folder of its own, so that the listing at the end shows the settings file and anything
    // left beside it.
    std::filesystem::create_directory(dir.file("kept"));
    const std::string target = dir.file("kept/trace.ini");
    writeFile(target, "[TRACE]\nLevel=1\n");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    std::filesystem::create_symlink(target, ini);
    EXPECT_EQ(TraceSetLevel(nullptr, 4), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(ini));
    EXPECT_EQ(readFile(target), "[TRACE]\nLevel=4\n");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    for (const auto& e : std::filesystem::directory_iterator(dir.file("kept")))
        EXPECT_EQ(e.path().filename(), "trace.ini") << "a temporary left";
}

TEST_F(TraceTest, unwritableSettingsFileIsIgnored) {
    ScopedEnv unwritable("SEGJOIN_TRACE_INI", "/proc/no-such-folder/trace.ini");
    // The level still changes in memory when it cannot be stored, and the call reports success.
    EXPECT_EQ(TraceSetLevel(nullptr, 2), 0);
    EXPECT_EQ(TraceGetLevel(nullptr), 2);
}

TEST_F(TraceTest, initJoinsTheDefaultInstanceAndCountsTerms) {
    HTRACE a = TraceInit(TRACE_VERSION, this);
    HTRACE b = TraceInit(TRACE_VERSION, this);
    ASSERT_NE(a, nullptr);
    // Both calls return one handle and raise its count to two, so the instance ends at the second
    // TraceTerm. After that the stale handle is refused with -1, except by TraceLevelIsEnabled,
    // which answers 0.
    EXPECT_EQ(a, b);
    EXPECT_EQ(TraceTerm(a), 0);
    EXPECT_EQ(TraceGetLevel(a), 0) << "still usable after the first term";
    EXPECT_EQ(TraceTerm(a), 0);
    EXPECT_EQ(TraceGetLevel(a), -1) << "ended by the second term";
    EXPECT_EQ(TraceTerm(a), -1);
    EXPECT_EQ(TraceLevelIsEnabled(a, 1), 0);
    EXPECT_EQ(TraceOutput(a, 1, "x"), -1);
    EXPECT_EQ(TracePrintf(a, 1, "x"), -1);
    EXPECT_EQ(TraceSetCallback(a, 0, nullptr, nullptr, 0, 0), -1);
}

TEST_F(TraceTest, initRefusesWrongVersionOrModule) {
    EXPECT_EQ(TraceInit(0x101, this), nullptr);
    EXPECT_EQ(TraceInit(TRACE_VERSION, nullptr), nullptr);
}

TEST_F(TraceTest, foreignHandleIsRefused) {
    int notAnInstance[64] = {};
    auto h = reinterpret_cast<HTRACE>(notAnInstance);
    EXPECT_EQ(TraceGetLevel(h), -1);
    EXPECT_EQ(TraceSetLevel(h, 3), -1);
    EXPECT_EQ(TraceTerm(h), -1);
}

TEST_F(TraceTest, callbacksReceiveFormattedTextAndUserValue) {
    settings("[TRACE]\nLevel=9\n");
    ASSERT_EQ(
        TraceSetCallback(nullptr, reinterpret_cast<uintptr_t>(&captured), acceptAll, capture, 0, 0),
        0);
    EXPECT_EQ(
        TracePrintf(nullptr, 2, "%s(%u) : %08X|%-4d|%c|%5.2s", "src", 7u, 0xABCu, -3, 'z', "100%"),
        0);
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(captured.lines[0].first, 2);
    // In %5.2s the precision cuts "100%" to "10" and the width pads it to "   10"; %-4d pads -3 on
    // the right.
    EXPECT_EQ(captured.lines[0].second, "src(7) : 00000ABC|-3  |z|   10");

    captured.writerResult = 5;
    EXPECT_EQ(TracePrintf(nullptr, 2, "fails"), -1);
    EXPECT_EQ(TraceOutput(nullptr, 2, "fails"), -1);
    // A null text has to be refused before the writer runs, since capture builds a std::string
    // from it.
    EXPECT_EQ(TraceOutput(nullptr, 2, nullptr), -1);
}

TEST_F(TraceTest, nullWriterRestoresBuiltInPairEvenWithFilter) {
    settings("[TRACE]\nLevel=2\nOutputTo=Console\n");
    TraceSetCallback(nullptr, reinterpret_cast<uintptr_t>(&captured), acceptAll, capture, 0, 0);
    // With a null writer, the given filter and user value are dropped too. Had acceptAll stayed,
    // the level 3 line below would be printed.
    EXPECT_EQ(TraceSetCallback(nullptr, 99, acceptAll, nullptr, 0, 0), 0);
    std::string out = stdoutOf([] {
        TracePrintf(nullptr, 2, "built-in\n");
        TracePrintf(nullptr, 3, "filtered by the built-in filter\n");
    });
    EXPECT_EQ(out, "built-in\n");
    EXPECT_TRUE(captured.lines.empty());
}

TEST_F(TraceTest, builtInFilterNeverShowsLevelZeroOrBelow) {
    settings("[TRACE]\nLevel=9\n");
    HTRACE t = TraceInit(TRACE_VERSION, this);
    // The built-in filter takes the instance handle as its user value. Here 0 does not mean the
    // default instance: level 1 is refused for it although the level is 9.
    auto user = reinterpret_cast<uintptr_t>(t);
    EXPECT_EQ(DefaultTraceFilter(user, 0, 0, 0), 0);
    EXPECT_EQ(DefaultTraceFilter(user, -1, 0, 0), 0);
    EXPECT_EQ(DefaultTraceFilter(user, 9, 0, 0), 1);
    EXPECT_EQ(DefaultTraceFilter(user, 10, 0, 0), 0);
    EXPECT_EQ(DefaultTraceFilter(0, 1, 0, 0), 0);
    EXPECT_EQ(DefaultTraceWriter(0, 1, "x", 0, 0), -1);
    EXPECT_EQ(TraceTerm(t), 0);
}

TEST_F(TraceTest, longMessagesAreCutToTheBuffer) {
    settings("[TRACE]\nLevel=1\n");
    TraceSetCallback(nullptr, reinterpret_cast<uintptr_t>(&captured), acceptAll, capture, 0, 0);
    std::string big(5000, 'x');
    EXPECT_EQ(TracePrintf(nullptr, 1, "%s", big.c_str()), 0);
    ASSERT_EQ(captured.lines.size(), 1u);
    // One character of the buffer goes to the terminating null; cutting the text is not an error,
    // so the call returned 0.
    EXPECT_EQ(captured.lines[0].second.size(), static_cast<size_t>(TRACE_MESSAGE_SIZE - 1));
}

} // namespace
