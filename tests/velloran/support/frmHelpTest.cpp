/*
 * Checks how the help window clamps its size on a resize and which page it opens on loading. The
 * parameterised cases set a size, call Form_Resize by hand and read back the window and its
 * browser; the last test fills in the process-wide program folder and name first, since Form_Load
 * builds the address from them.
 */
#include "frmHelp.h"
#include "ProgramFolder.h"

#include <gtest/gtest.h>

namespace {

struct ResizeCase {
    int width, height;  // dragged to
    int finalW, finalH; // window afterwards
};

class HelpResizeTest : public ::testing::TestWithParam<ResizeCase> {};

// Width and height are clamped separately, and the browser follows the clamped size: 9000 x 1000
// becomes 9000 x 2400, which leaves the browser 8800 x 2000.
TEST_P(HelpResizeTest, windowKeepsItsMinimumAndBrowserFillsIt) {
    const ResizeCase& c = GetParam();
    support::frmHelp form;
    form.Width = c.width;
    form.Height = c.height;
    form.Form_Resize();
    EXPECT_EQ(form.Width, c.finalW);
    EXPECT_EQ(form.Height, c.finalH);
    EXPECT_EQ(form.browserHelp.Left, 100);
    EXPECT_EQ(form.browserHelp.Top, 1);
    EXPECT_EQ(form.browserHelp.Width, c.finalW - 200);
    EXPECT_EQ(form.browserHelp.Height, c.finalH - 400);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HelpResizeTest,
                         ::testing::Values(ResizeCase{100, 100, 2500, 2400},
                                           ResizeCase{2500, 2400, 2500, 2400},
                                           ResizeCase{9000, 1000, 9000, 2400},
                                           ResizeCase{1000, 8000, 2500, 8000}));

TEST(HelpWindowForm, addressIsBuiltFromFolderAndProgramNameAsItStands) {
    platform::setProgramFolder("/opt/my tools/velloran");
    platform::setProgramName("velloran");
    support::frmHelp form;
    form.Form_Load();
    EXPECT_EQ(form.browserHelp.address, "file:///opt/my tools/velloran/velloran.htm");
    EXPECT_EQ(form.Caption, "Velloran");
    platform::setProgramFolder("");
    platform::setProgramName("");
}

} // namespace
