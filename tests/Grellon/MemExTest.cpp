/*
 * Runs the heap manager through its public calls and judges it by three things: the value
 * returned, the header in front of a block and the trace lines written. The fixture sets the trace
 * to level 9 and registers a callback that collects lines in captured, which the tests read back,
 * often after clearing it to isolate one call. Blocks are passed as the caller's pointer, but
 * MemSize and the logged free and failure texts use the header address, so headerOf converts
 * between the two. Some tests inject a capacity limit or a raised fault, and TearDown withdraws
 * both before the next test.
 */
#include "grellon.h"

#include "MemEx.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using testsupport::TempDir;
using testsupport::writeFile;

using testsupport::ScopedEnv;

namespace {

struct Line {
    int level;
    std::string text;
};

// Passed to the trace as the callback's user value, so its address must stay valid while tracing
// runs. The instance is needed by levelFilter, and lines keeps the order in which the trace
// delivered them.
struct Captured {
    HTRACE instance = nullptr;
    std::vector<Line> lines;
};

// The built-in filter of the default instance, so that the level in trace.ini decides.
int32_t levelFilter(uintptr_t user, int32_t level, uintptr_t, uintptr_t) {
    // The built-in filter takes the instance as its own user value, so the handle is put in place
    // of the Captured address before delegating.
    auto* c = reinterpret_cast<Captured*>(user);
    return DefaultTraceFilter(reinterpret_cast<uintptr_t>(c->instance), level, 0, 0);
}
// Copies the text into a std::string, so a line stays readable after the trace has reused or
// released its own buffer.
int32_t capture(uintptr_t user, int32_t level, const char* text, uintptr_t, uintptr_t) {
    reinterpret_cast<Captured*>(user)->lines.push_back({level, text});
    return 0;
}

// The cast keeps the low 32 bits, so a 64-bit address appears as its last eight digits and a
// negative size as its two's complement: -5 becomes FFFFFFFB.
std::string hex8(uintptr_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "%08X", static_cast<unsigned>(v));
    return s;
}
std::string hex8(const void* p) {
    return hex8(reinterpret_cast<uintptr_t>(p));
}

// Pure address arithmetic that reads nothing, so it may also be applied to a block that has been
// freed.
void* headerOf(void* block) {
    return static_cast<char*>(block) - MEM_HEADER_SIZE;
}

// The owning heap's handle lies in the first bytes of the header. The memory is read, so the block
// must still be live; memcpy avoids any demand on alignment.
HMEMHEAP heapInHeader(void* block) {
    HMEMHEAP h;
    std::memcpy(&h, headerOf(block), sizeof h);
    return h;
}

// An empty range counts as a match, so callers that want a real check must pass n above 0.
bool allBytes(const void* p, size_t n, unsigned char value) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != value)
            return false;
    return true;
}

// Trace at level 9 into a list of lines; no fault injected into the heaps.
class MemExTest : public ::testing::Test {
  protected:
    // The settings file is written before TraceInit, and the instance is stored before the
    // callback is registered, because levelFilter uses it for the first line that arrives.
    void SetUp() override {
        writeFile(dir.file("trace.ini"), "[TRACE]\nLevel=9\n");
        captured.instance = TraceInit(TRACE_VERSION, this);
        ASSERT_NE(captured.instance, nullptr);
        TraceSetCallback(nullptr, reinterpret_cast<uintptr_t>(&captured), levelFilter, capture, 0,
                         0);
    }
    // The fault settings outlive the fixture and would leak into the next test. TraceTerm is
    // repeated until it no longer returns 0, which undoes the TraceInit of SetUp as well as the
    // one made here to obtain a handle. The callback points into captured, so tracing has to end
    // before the fixture is destroyed.
    void TearDown() override {
        grellon::testing::setHeapCapacity(0);
        grellon::testing::setHeapRaise(false);
        HTRACE d = TraceInit(TRACE_VERSION, this);
        while (TraceTerm(d) == 0) {
        }
    }

    // With nothing captured it returns a placeholder, so that a missing line fails a comparison
    // instead of reading the back of an empty vector. The reference may dangle once another line
    // is appended.
    const Line& last() {
        static const Line none{0, "(no line)"};
        return captured.lines.empty() ? none : captured.lines.back();
    }
    // Counts lines, not occurrences: a line holding the part twice adds 1.
    size_t linesContaining(const std::string& part) {
        size_t n = 0;
        for (const Line& l : captured.lines)
            n += l.text.find(part) != std::string::npos;
        return n;
    }

    TempDir dir;
    // Must stay below dir, since members are constructed in order of declaration and this one
    // takes its path from dir.
    ScopedEnv traceSettings{"SEGJOIN_TRACE_INI", dir.file("trace.ini")};
    Captured captured;
};

TEST_F(MemExTest, allocationIsZeroFilledHeadedByCurrentHeapAndLogged) {
    HMEMHEAP heap = MemInit(0, this);
    ASSERT_NE(heap, nullptr);
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(captured.lines[0].level, 9);
    EXPECT_EQ(captured.lines[0].text, "MemInit : HeapCreate() - " + hex8(heap) + "\n");

    // A null heap handle selects the current heap, here the one MemInit has just made, as the
    // header check below confirms.
    void* block = MemAllocEx(nullptr, 10, 0, "caller.c", 42);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(allBytes(block, 10, 0));
    EXPECT_EQ(heapInHeader(block), heap);
    // MemSize wants the header address and includes the header in its answer, so a request for 10
    // bytes gives 10 plus MEM_HEADER_SIZE.
    EXPECT_EQ(MemSize(heap, headerOf(block)), 10 + MEM_HEADER_SIZE);
    EXPECT_EQ(last().level, 9);
    EXPECT_EQ(last().text, "caller.c(42) : MemAllocEx(0000000A) : SUCCESS - " + hex8(block));

    // Null means success for MemFreeEx. Its log line names the header address, while the
    // allocation line names the caller's pointer.
    EXPECT_EQ(MemFreeEx(nullptr, block, "caller.c", 43), nullptr);
    EXPECT_EQ(last().level, 9);
    EXPECT_EQ(last().text, "caller.c(43) : MemFreeEx(" + hex8(headerOf(block)) + ") : SUCCESS");
}

TEST_F(MemExTest, onlyFlagBitZeroLeavesMemoryUnfilled) {
    struct Case {
        uint32_t flags;
        bool zeroFilled;
    };
    // 0xFFFFFFFE sets every bit except bit 0 and must still zero-fill, which shows that the other
    // flag bits have no say in the filling.
    for (const Case& c : {Case{0, true}, Case{0xFFFFFFFEu, true}, Case{MEM_NO_ZERO_FILL, false}}) {
        SCOPED_TRACE(c.flags);
        // Leave a dirty block behind for the allocator to hand out again.
        void* dirty = MemAllocEx(nullptr, 512, MEM_NO_ZERO_FILL, "t", 1);
        std::memset(dirty, 0xAB, 512);
        ASSERT_EQ(MemFreeEx(nullptr, dirty, "t", 2), nullptr);

        void* block = MemAllocEx(nullptr, 512, c.flags, "t", 3);
        ASSERT_NE(block, nullptr);
        // For the unfilled case one byte other than 0 among the 512 is enough. It comes from the
        // 0xAB filling, so this case depends on the allocator reusing the dirty block.
        EXPECT_EQ(allBytes(block, 512, 0), c.zeroFilled);
        MemFreeEx(nullptr, block, "t", 4);
    }
}

TEST_F(MemExTest, resizingKeepsContentAndZeroFillsTheAddedPart) {
    struct Case {
        int32_t from, to;
    };
    // Covers a small and a large growth, a shrink, and a block of size 0, which must be a real
    // block that can be resized.
    for (const Case& c : {Case{10, 256}, Case{256, 4000}, Case{300, 20}, Case{0, 1}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        auto* block = static_cast<unsigned char*>(MemAllocEx(nullptr, c.from, 0, "t", 1));
        ASSERT_NE(block, nullptr);
        HMEMHEAP heap = heapInHeader(block);
        // The pattern starts 1, 8, 15 and, as 7 is odd, repeats only after 256 bytes, so content
        // copied to a shifted position is noticed.
        for (int32_t i = 0; i < c.from; ++i)
            block[i] = static_cast<unsigned char>(i * 7 + 1);

        auto* moved = static_cast<unsigned char*>(MemReAllocEx(nullptr, block, c.to, 0, "r.c", 9));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(last().text,
                  "r.c(9) : MemReAllocEx(" + hex8(c.to) + ") : SUCCESS - lpBlock " + hex8(moved));
        EXPECT_EQ(heapInHeader(moved), heap);
        EXPECT_EQ(MemSize(heap, headerOf(moved)), c.to + MEM_HEADER_SIZE);
        // Only the shorter length survives. For 10 to 256 these are bytes 0 to 9, and the check
        // below then covers the 246 zero bytes from 10 to 255; for 300 to 20 there is no added
        // part.
        for (int32_t i = 0; i < std::min(c.from, c.to); ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7 + 1)) << i;
        if (c.to > c.from) {
            EXPECT_TRUE(allBytes(moved + c.from, size_t(c.to - c.from), 0));
        }
        EXPECT_EQ(MemFreeEx(nullptr, moved, "t", 2), nullptr);
    }
}

TEST_F(MemExTest, memSizeAnswersOnlyForAnAllocationOfThatHeap) {
    HMEMHEAP heap = MemInit(0, nullptr);
    HMEMHEAP other = MemInit(0, nullptr);
    MemInit(0, nullptr); // blocks below come from yet another heap: `heap` is not current
    void* block = MemAllocEx(nullptr, 100, 0, "t", 1);
    // The owner is read from the header, because the handle returned by the third MemInit is not
    // kept.
    HMEMHEAP owner = heapInHeader(block);
    int notAHeap = 0;

    EXPECT_EQ(MemSize(owner, headerOf(block)), 100 + MEM_HEADER_SIZE);
    struct Case {
        const char* what;
        HMEMHEAP heap;
        const void* address;
    };
    for (const Case& c :
         {Case{"the caller's pointer", owner, block}, Case{"another heap", other, headerOf(block)},
          Case{"an older heap", heap, headerOf(block)},
          Case{"a foreign handle", reinterpret_cast<HMEMHEAP>(&notAHeap), headerOf(block)},
          Case{"a null handle", nullptr, headerOf(block)}}) {
        SCOPED_TRACE(c.what);
        // The answer 0 can't be mistaken for a size, as even an empty block counts its header. The
        // failure is logged at level 3 and shows the address as it was passed.
        EXPECT_EQ(MemSize(c.heap, c.address), 0);
        EXPECT_EQ(last().level, 3);
        EXPECT_EQ(last().text, "MemSize(" + hex8(c.address) + ") : FAILURE");
    }
    EXPECT_EQ(MemFreeEx(nullptr, block, "t", 2), nullptr);
}

TEST_F(MemExTest, blockFromBeforeMemInitIsResizedAndFreedInItsOwnHeap) {
    void* early = MemAllocEx(nullptr, 16, 0, "t", 1);
    ASSERT_NE(early, nullptr);
    // The text has exactly 16 characters, so no terminator is stored and the later checks compare
    // 16 bytes with memcmp.
    std::memcpy(early, "kept across init", 16);
    HMEMHEAP oldHeap = heapInHeader(early);

    HMEMHEAP newHeap = MemInit(0, nullptr);
    ASSERT_NE(newHeap, nullptr);
    EXPECT_NE(newHeap, oldHeap);
    void* later = MemAllocEx(nullptr, 8, 0, "t", 2);
    EXPECT_EQ(heapInHeader(later), newHeap);

    // The null handle does not mean the current heap here: a resize follows the handle in the
    // block's header, so the block stays in oldHeap although newHeap is current.
    void* grown = MemReAllocEx(nullptr, early, 5000, 0, "t", 3);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(heapInHeader(grown), oldHeap);
    EXPECT_EQ(MemSize(oldHeap, headerOf(grown)), 5000 + MEM_HEADER_SIZE);
    EXPECT_EQ(std::memcmp(grown, "kept across init", 16), 0);

    // MemTerm releases nothing: both blocks stay usable.
    EXPECT_EQ(MemTerm(newHeap), 0);
    std::memset(later, 0x11, 8);
    EXPECT_EQ(std::memcmp(grown, "kept across init", 16), 0);
    EXPECT_EQ(MemFreeEx(nullptr, grown, "t", 4), nullptr);
    EXPECT_EQ(MemFreeEx(nullptr, later, "t", 5), nullptr);
}

TEST_F(MemExTest, pointersThatAreNoLiveBlockAreReportedAndChangeNothing) {
    void* neighbour = MemAllocEx(nullptr, 32, 0, "t", 1);
    std::memset(neighbour, 0x77, 32);
    void* freed = MemAllocEx(nullptr, 32, 0, "t", 2);
    ASSERT_EQ(MemFreeEx(nullptr, freed, "t", 3), nullptr);
    void* live = MemAllocEx(nullptr, 32, 0, "t", 4);
    alignas(16) unsigned char foreign[64];
    std::memset(foreign, 0x5A, sizeof foreign);

    struct Case {
        const char* what;
        void* block;
    };
    for (const Case& c : {Case{"already freed", freed}, Case{"never allocated", foreign + 16},
                          Case{"a header address", headerOf(live)}, Case{"null", nullptr}}) {
        SCOPED_TRACE(c.what);
        // Computed on an integer, since subtracting from a null pointer would be undefined. For
        // null the value wraps round below zero, and the same wrapped value is expected back and
        // in the log.
        const uintptr_t header = reinterpret_cast<uintptr_t>(c.block) - MEM_HEADER_SIZE;

        // The failure report at level 1, so that a double free shows at the normal level.
        captured.lines.clear();
        // A failed free returns the header address it worked out, not the pointer it was given, so
        // callers test the result against null.
        EXPECT_EQ(MemFreeEx(nullptr, c.block, "f.c", 7), reinterpret_cast<void*>(header));
        ASSERT_EQ(captured.lines.size(), 1u);
        EXPECT_EQ(captured.lines[0].level, 1);
        EXPECT_EQ(captured.lines[0].text,
                  "Grellon/MemEx(335) : Exception caught in Method MemFreeEx | Data hMem 00000000 "
                  "lpBlock " +
                      hex8(header));

        captured.lines.clear();
        // A failed resize returns null. This report gives the size in decimal, 64, while the
        // ordinary MemReAllocEx lines would write it as 00000040.
        EXPECT_EQ(MemReAllocEx(nullptr, c.block, 64, 0, "f.c", 8), nullptr);
        ASSERT_EQ(captured.lines.size(), 1u);
        EXPECT_EQ(captured.lines[0].level, 1);
        EXPECT_EQ(captured.lines[0].text,
                  "Grellon/MemEx(277) : Exception caught in Method MemReAllocEx | Data hMem "
                  "00000000 lpBlock " +
                      hex8(header) + " sizBlock 64 dwFlags 00000000");
    }
    // The refused calls must not have written to memory the heaps don't own, to an unrelated
    // block, or to the live block whose header address was passed in.
    EXPECT_TRUE(allBytes(foreign, sizeof foreign, 0x5A));
    EXPECT_TRUE(allBytes(neighbour, 32, 0x77));
    EXPECT_EQ(MemSize(heapInHeader(live), headerOf(live)), 32 + MEM_HEADER_SIZE);
    EXPECT_EQ(MemFreeEx(nullptr, live, "t", 5), nullptr);
    EXPECT_EQ(MemFreeEx(nullptr, neighbour, "t", 6), nullptr);
}

TEST_F(MemExTest, fullHeapMovesAllocationToNewHeapAndGivesUpAfter21Attempts) {
    // Set before MemInit, so that first is created under the limit. One block of 40 bytes fits
    // into 64, but two need at least 80, which forces the second one into another heap.
    grellon::testing::setHeapCapacity(64);
    HMEMHEAP first = MemInit(0, nullptr);
    void* a = MemAllocEx(nullptr, 40, 0, "m.c", 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heapInHeader(a), first);

    captured.lines.clear();
    void* b = MemAllocEx(nullptr, 40, 0, "m.c", 2);
    ASSERT_NE(b, nullptr);
    HMEMHEAP second = heapInHeader(b);
    EXPECT_NE(second, first);
    // One line for the new heap and one for the success. The first failed attempt is numbered 0.
    ASSERT_EQ(captured.lines.size(), 2u);
    EXPECT_EQ(captured.lines[0].text,
              "m.c(2) : MemAllocEx(00000028) : Iteration 0 - NEW HeapCreate() - " + hex8(second) +
                  "\n");

    // Too big for any heap: 21 attempts, each followed by a new heap, then the failure.
    captured.lines.clear();
    EXPECT_EQ(MemAllocEx(nullptr, 100, 0, "m.c", 3), nullptr);
    // 21 attempts numbered 0 to 20, then the failure line, make 22. The new handles are not known
    // here, so only the start of each line is compared: rfind from position 0 finds a match at 0
    // or none.
    ASSERT_EQ(captured.lines.size(), 22u);
    for (unsigned n = 0; n < 21; ++n) {
        EXPECT_EQ(captured.lines[n].level, 9);
        EXPECT_EQ(captured.lines[n].text.rfind("m.c(3) : MemAllocEx(00000064) : Iteration " +
                                                   std::to_string(n) + " - NEW HeapCreate() - ",
                                               0),
                  0u)
            << captured.lines[n].text;
    }
    EXPECT_EQ(captured.lines[21].level, 3);
    EXPECT_EQ(captured.lines[21].text, "m.c(3) : MemAllocEx(00000064) : FAILURE");

    // A resize that its own heap cannot hold fails and leaves the block as it was.
    std::memset(a, 0x42, 40);
    // Unlike an allocation, a resize makes no new heap. On failure the caller keeps the old
    // pointer, with its content and size, and still has to free it.
    EXPECT_EQ(MemReAllocEx(nullptr, a, 100, 0, "m.c", 4), nullptr);
    EXPECT_EQ(last().level, 3);
    EXPECT_EQ(last().text, "m.c(4) : MemReAllocEx(00000064) : FAILURE - lpBlock 00000000 | "
                           "lpBlockOld " +
                               hex8(headerOf(a)) + " | GetLastError 0000000C");
    EXPECT_TRUE(allBytes(a, 40, 0x42));
    EXPECT_EQ(MemSize(first, headerOf(a)), 40 + MEM_HEADER_SIZE);
    EXPECT_EQ(MemFreeEx(nullptr, a, "m.c", 5), nullptr);
    EXPECT_EQ(MemFreeEx(nullptr, b, "m.c", 6), nullptr);
}

TEST_F(MemExTest, negativeSizeIsRefusedWithoutMovingHeap) {
    HMEMHEAP heap = MemInit(0, nullptr);
    captured.lines.clear();
    EXPECT_EQ(MemAllocEx(nullptr, -5, 0, "n.c", 1), nullptr);
    // A single line proves that the retry loop was not entered, since each attempt there would
    // have logged a new heap.
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(captured.lines[0].level, 3);
    EXPECT_EQ(captured.lines[0].text, "n.c(1) : MemAllocEx(FFFFFFFB) : FAILURE");

    void* block = MemAllocEx(nullptr, 8, 0, "n.c", 2);
    EXPECT_EQ(heapInHeader(block), heap) << "the failed request made no new heap";
    std::memset(block, 0x33, 8);
    // The refusal covers a resize too: -1 is logged as FFFFFFFF, and the block must remain as it
    // was.
    EXPECT_EQ(MemReAllocEx(nullptr, block, -1, 0, "n.c", 3), nullptr);
    EXPECT_EQ(last().text, "n.c(3) : MemReAllocEx(FFFFFFFF) : FAILURE - lpBlock 00000000 | "
                           "lpBlockOld " +
                               hex8(headerOf(block)) + " | GetLastError 00000016");
    EXPECT_TRUE(allBytes(block, 8, 0x33));
    EXPECT_EQ(MemFreeEx(nullptr, block, "n.c", 4), nullptr);
}

TEST_F(MemExTest, anythingRaisedIsReportedWithItsPositionAndTheLockIsReleased) {
    void* block = MemAllocEx(nullptr, 24, 0, "t", 1);
    const std::string header = hex8(headerOf(block));
    // An invented handle that is easy to recognise in the reports. It serves only while the heap
    // raises, before anything could use it as a heap.
    auto hMem = reinterpret_cast<HMEMHEAP>(uintptr_t{0xABC});
    int hInst = 0;

    // The block is allocated before this switch, because MemAllocEx fails while it is on. Every
    // call below must return its failure value instead of letting the fault through to the caller.
    grellon::testing::setHeapRaise(true);
    EXPECT_EQ(MemInit(0, &hInst), nullptr);
    EXPECT_EQ(MemAllocEx(hMem, 10, 3, "t", 2), nullptr);
    EXPECT_EQ(MemReAllocEx(hMem, block, 48, 1, "t", 3), nullptr);
    EXPECT_EQ(MemFreeEx(hMem, block, "t", 4), headerOf(block));
    EXPECT_EQ(MemSize(hMem, headerOf(block)), 0);
    grellon::testing::setHeapRaise(false);

    // Listed in the order of the calls above. The texts are compared whole, including the number
    // after the source name, so a change there in the heap manager must be repeated here.
    const std::vector<std::string> expected = {
        "Grellon/MemEx(131) : Exception caught in Method MemInit | Data hInst " + hex8(&hInst),
        "Grellon/MemEx(216) : Exception caught in Method MemAllocEx | Data hMem 00000ABC "
        "sizBlock 10 dwFlags 00000003",
        "Grellon/MemEx(277) : Exception caught in Method MemReAllocEx | Data hMem 00000ABC "
        "lpBlock " +
            header + " sizBlock 48 dwFlags 00000001",
        "Grellon/MemEx(335) : Exception caught in Method MemFreeEx | Data hMem 00000ABC lpBlock " +
            header,
        "Grellon/MemEx(359) : Exception caught in Method MemSize | Data hMemLocal 00000ABC "
        "lpBlock " +
            header,
    };
    std::vector<std::string> reports;
    // The trace runs at level 9, so other lines may be mixed in; level 1 picks out the reports.
    // Comparing the vectors then checks their number and order as well.
    for (const Line& l : captured.lines)
        if (l.level == 1)
            reports.push_back(l.text);
    EXPECT_EQ(reports, expected);

    // Another thread can take the lock (a lock left held would hang here), and the block
    // survived untouched.
    void* fromThread = nullptr;
    // The join comes before fromThread is read, so the pointer is not shared between running
    // threads.
    std::thread([&] { fromThread = MemAllocEx(nullptr, 4, 0, "t", 5); }).join();
    EXPECT_NE(fromThread, nullptr);
    EXPECT_EQ(MemSize(heapInHeader(block), headerOf(block)), 24 + MEM_HEADER_SIZE);
    EXPECT_EQ(MemFreeEx(nullptr, block, "t", 6), nullptr);
    EXPECT_EQ(MemFreeEx(nullptr, fromThread, "t", 7), nullptr);
}

TEST_F(MemExTest, linesBelowTheTraceLevelAreNotWritten) {
    // Successes are logged at level 9, so neither the allocation nor the free gets past level 3.
    // At level 1 the report of a caught exception still does.
    ASSERT_EQ(TraceSetLevel(nullptr, 3), 0);
    captured.lines.clear();
    void* block = MemAllocEx(nullptr, 10, 0, "t", 1);
    MemFreeEx(nullptr, block, "t", 2);
    EXPECT_TRUE(captured.lines.empty());
    ASSERT_EQ(TraceSetLevel(nullptr, 1), 0);
    captured.lines.clear();
    MemFreeEx(nullptr, block, "t", 3); // a double free is reported at the normal level
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(linesContaining("Exception caught in Method MemFreeEx"), 1u);
}

TEST_F(MemExTest, threadsAllocateResizeAndFreeAtOnce) {
    const int kThreads = 4;
    const int kRounds = 1500;
    // The workers count problems here instead of using test assertions, and the total is checked
    // after the join.
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while threads run. faults is shared by reference
        // and outlives the threads, which are joined below.
        threads.emplace_back([t, &faults] {
            std::vector<unsigned char*> kept;
            // Fixed start values 1, 18, 35 and 52 give each thread its own sequence of sizes, the
            // same in every run.
            unsigned seed = 17u * unsigned(t) + 1;
            for (int i = 0; i < kRounds; ++i) {
                seed = seed * 1103515245u + 12345u;
                // The shift leaves 0 to 65535, so sizes run from 1 to 300 and the doubled blocks
                // reach at most 600 bytes.
                const int32_t size = int32_t(seed >> 16) % 300 + 1;
                const auto mark = static_cast<unsigned char>(t * 31 + i);
                auto* p = static_cast<unsigned char*>(MemAllocEx(nullptr, size, 0, "thr", 1));
                if (!p) {
                    ++faults;
                    continue;
                }
                std::memset(p, mark, size_t(size));
                auto* q =
                    static_cast<unsigned char*>(MemReAllocEx(nullptr, p, size * 2, 0, "thr", 2));
                // After doubling, the first half must hold this round's mark and the second half
                // zeros. Another thread writing into the block would break one of them.
                if (!q || !allBytes(q, size_t(size), mark) ||
                    !allBytes(q + size, size_t(size), 0)) {
                    ++faults;
                    continue;
                }
                std::memset(q, mark, size_t(size) * 2);
                // Every third round keeps its block, 500 for each thread, so that many blocks
                // outlive several changes of the current heap and are freed in an older one.
                if (i % 3 == 0) {
                    kept.push_back(q); // freed later, interleaved with other threads' work
                } else if (MemFreeEx(nullptr, q, "thr", 3) != nullptr) {
                    ++faults;
                }
                // Happens 30 times in each thread and replaces the current heap while others
                // allocate. Its log line holds no ": SUCCESS", so it doesn't disturb the final
                // count.
                if (i % 50 == 0)
                    MemInit(0, nullptr);
            }
            for (unsigned char* q : kept)
                if (MemFreeEx(nullptr, q, "thr", 4) != nullptr)
                    ++faults;
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(linesContaining("FAILURE"), 0u);
    // Each round makes one allocation, one resize and one free, now or later: 4 * 1500 * 3 = 18000
    // lines. capture has no lock of its own, so the exact count also needs the callbacks to arrive
    // one at a time.
    EXPECT_EQ(linesContaining(": SUCCESS"), size_t(kThreads) * kRounds * 3);
}

} // namespace
