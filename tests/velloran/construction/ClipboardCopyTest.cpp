// The clipboard copy takes a WAV file's bytes as they are, and reports each failed step.
#include "ScriptedHost.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

std::string box(const std::string& error) {
    return "(error):" + error + " in procedure myCopyWavToClipboard of Form frmMain";
}

class ClipboardCopyTest : public ::testing::Test {
  protected:
    std::string clipboard(size_t i) const {
        return std::string(host.clipboardWaves.at(i).begin(), host.clipboardWaves.at(i).end());
    }

    TempDir dir;
    ScriptedHost host;
    construction::frmMain form{host};
};

// What a text file's decoding would change (a byte order mark, bytes that are not UTF-8, CR
// alone, NUL) reaches the clipboard unchanged: a WAV file is never decoded.
TEST_F(ClipboardCopyTest, bytesArriveUnchanged) {
    std::string bytes = "\xEF\xBB\xBFRIFF\r\x00\x80\x93\xFF\r\n";
    bytes += std::string(200000, '\x81'); // more than one read's worth
    bytes += "end";
    writeFile(dir.file("odd.wav"), bytes);
    form.myCopyWavToClipboard(dir.file("odd.wav"));
    EXPECT_TRUE(host.messages.empty()) << host.messageTexts()[0];
    ASSERT_EQ(host.clipboardWaves.size(), 1u);
    EXPECT_EQ(clipboard(0), bytes);
}

// A folder opens but cannot be read: the read says so, the copy that needs its bytes fails
// in turn, and the clipboard gets an empty block.
TEST_F(ClipboardCopyTest, aFolderFailsAtTheRead) {
    form.myCopyWavToClipboard(dir.path().string());
    EXPECT_EQ(host.messageTexts(),
              (std::vector<std::string>{
                  box("75 (Path/File access error: " + dir.path().string() + " (Is a directory))"),
                  box("9 (Subscript out of range)")}));
    ASSERT_EQ(host.clipboardWaves.size(), 1u);
    EXPECT_TRUE(host.clipboardWaves[0].empty());
}

// A file in a folder that does not exist is a missing path, as every other file read says.
TEST_F(ClipboardCopyTest, aMissingFolderIsAPathNotFound) {
    form.myCopyWavToClipboard(dir.file("no/such.wav"));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages[0].text, box("76 (Path not found: " + dir.file("no/such.wav") +
                                         " (No such file or directory))"));
    ASSERT_EQ(host.clipboardWaves.size(), 1u);
    EXPECT_TRUE(host.clipboardWaves[0].empty());
}

} // namespace
