/*
 * Checks which paths count as files that a batch has written. The fixture records b.wav once, in a
 * folder that also holds a link to the folder itself, a link to the file and an unrelated file,
 * and each case asks about one spelling. The last test works without the fixture and covers an
 * empty record, a deleted file and clearing.
 */
#include "BatchWrittenFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;
using construction::BatchWrittenFiles;

namespace {

struct SpellingCase {
    const char* name;
    const char* path; // in the folder of the recorded b.wav
    bool contained;
};

void PrintTo(const SpellingCase& c, std::ostream* os) {
    *os << c.path;
}

class BatchWrittenFilesTest : public ::testing::TestWithParam<SpellingCase> {
  protected:
    void SetUp() override {
        writeFile(dir.file("b.wav"), "batch");
        writeFile(dir.file("other.wav"), "other");
        fs::create_directory(dir.path() / "sub");
        // The link leads back to the folder it lies in, so link/b.wav and b.wav are the same
        // directory entry, while alias.wav below is an entry of its own.
        fs::create_directory_symlink(dir.path(), dir.path() / "link");
        fs::create_symlink(dir.file("b.wav"), dir.path() / "alias.wav");
        written.add(dir.file("b.wav"));
    }
    TempDir dir;
    BatchWrittenFiles written;
};

// A build replaces the name in its folder: the folder may be spelled any way, but a link at
// the name is replaced itself, not the batch's file it points to.
TEST_P(BatchWrittenFilesTest, holdsTheNameInItsRealFolder) {
    EXPECT_EQ(written.contains(dir.file(GetParam().path)), GetParam().contained);
}

INSTANTIATE_TEST_SUITE_P(Spellings, BatchWrittenFilesTest,
                         ::testing::Values(SpellingCase{"sameName", "b.wav", true},
                                           SpellingCase{"linkedFolder", "link/b.wav", true},
                                           SpellingCase{"dotFolder", "./b.wav", true},
                                           SpellingCase{"throughASubfolder", "sub/../b.wav", true},
                                           SpellingCase{"linkAtTheName", "alias.wav", false},
                                           SpellingCase{"otherFile", "other.wav", false},
                                           SpellingCase{"missingFolder", "missing/b.wav", false},
                                           SpellingCase{"folderItself", "sub/..", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(BatchWrittenFiles, aRemovedFileStillCountsByNameAndClearForgetsAll) {
    TempDir dir;
    BatchWrittenFiles written;
    EXPECT_FALSE(written.contains(dir.file("b.wav")));
    writeFile(dir.file("b.wav"), "batch");
    written.add(dir.file("b.wav"));
    // With the file gone it can no longer be looked up itself, so both matches below have to rest
    // on its folder, which still exists, and its name.
    fs::remove(dir.path() / "b.wav");
    EXPECT_TRUE(written.contains(dir.file("b.wav")));
    EXPECT_TRUE(written.contains(dir.file("./b.wav")));
    written.clear();
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(written.contains(dir.file("b.wav")));
}

} // namespace
