/*
 * Exercises the About window: its version text, the language menu it builds from module files in
 * the program folder, and the way a chosen language reaches the open windows. ScriptedHost stands
 * in for the user: tests queue pop-up answers in it and then look at the menus, refreshes and busy
 * changes it recorded. A test creates its module files before calling Load, which fills the menu.
 * Program folder, program name and current language are global, so the fixture sets them up and
 * clears them around each test.
 */
#include "frmAbout.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "TestSupport.h"
#include "modLocalize.h"

#include <gtest/gtest.h>

using namespace testsupport;
using support::frmAbout;

namespace {

// Spelled as UTF-8 bytes, so the comparison does not depend on the encoding of this source file.
const std::string kJapaneseFont = "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7"
                                  "\xE3\x83\x83\xE3\x82\xAF";

TEST(AboutVersion, majorAndRevisionCarryTheSignBlank) {
    // The blank before a number is where a minus sign would go. "Build" adds a blank of its own,
    // hence two before 17, while the minor number gets none.
    EXPECT_EQ(support::VersionText(1, 0, 17), " 1.0 Build  17");
    EXPECT_EQ(support::VersionText(0, 1, 0), " 0.1 Build  0");
    EXPECT_EQ(support::VersionText(2, 10, 3), " 2.10 Build  3");
}

// Another open window, to see a language switch reach every window.
struct OtherForm : forms::Form {
    const char* formName() const override { return "frmOther"; }
    std::vector<forms::Control*> controls() override { return {&label, &button}; }
    bool Auto_Init() override {
        // Counted so that a test can tell one call per switch from none or several.
        ++autoInits;
        return true;
    }
    forms::Label label;
    forms::CommandButton button;
    int autoInits = 0;
};

class AboutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setProgramFolder(dir.path().string());
        platform::setProgramName("velloran");
        modLocalize::ResetLanguageState();
    }
    // Without this reset, a language chosen in one test would still be current in the next.
    void TearDown() override {
        modLocalize::ResetLanguageState();
        platform::setProgramFolder("");
        platform::setProgramName("");
    }
    // An empty file is enough: the menu goes by the module's name, as in velloran_JPN.dll.
    void module(const std::string& code) { writeFile(dir.file("velloran_" + code + ".dll"), ""); }
    // Joins each item's caption with its Tag, the language id as text, giving for example
    // "Japanese=1041".
    std::vector<std::string> captions(const frmAbout& form) {
        std::vector<std::string> out;
        for (const auto& item : form.mnuLanguageList)
            out.push_back(item.Caption + "=" + item.Tag);
        return out;
    }

    TempDir dir;
    ScriptedHost host;
};

TEST_F(AboutTest, loadShowsTheVersionAndOffersNoLanguageWithoutTwoModules) {
    frmAbout form(host);
    // These captions are in place before Load runs.
    EXPECT_EQ(form.Caption, "Velloran");
    EXPECT_EQ(form.lblVersionTitle.Caption, "Version:");
    EXPECT_TRUE(form.lblVersionTitle.Bold);
    EXPECT_EQ(form.lblChangeLanguage.Caption, "Change Language");
    EXPECT_TRUE(form.lblChangeLanguage.Link);
    EXPECT_FALSE(form.mnuSelectLanguage.Visible);
    form.Load();
    const support::ProgramVersion v = support::programVersion();
    EXPECT_EQ(form.lblVersion.Caption, support::VersionText(v.major, v.minor, v.revision));
    EXPECT_EQ(captions(form), std::vector<std::string>{"No loaded languages=1033"});

    // One module is still no choice, so the list keeps its single placeholder, and a second Load
    // adds no further item.
    module("ENU");
    form.Load();
    EXPECT_EQ(captions(form), std::vector<std::string>{"No loaded languages=1033"});

    // Choosing it makes US English current.
    modLocalize::CurrentLanguageId = 1041;
    // An answer is the index of the item picked in the pop-up.
    host.popupAnswers = {0};
    form.lblChangeLanguage_Click();
    EXPECT_EQ(host.popupMenus, std::vector<std::vector<std::string>>{{"No loaded languages"}});
    EXPECT_EQ(host.popupChecked, std::vector<std::optional<size_t>>{std::nullopt})
        << "1041 is no item of the menu: none is marked";
    // The placeholder acts like a real item: its Tag, 1033, becomes the current language.
    EXPECT_EQ(modLocalize::CurrentLanguageId, 1033);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(AboutTest, choosingJapaneseGivesEveryOpenWindowItsFont) {
    module("ENU");
    module("JPN");
    frmAbout form(host);
    // Not handed to the About window or the host; being constructed is enough for the switch to
    // find it.
    OtherForm other;
    form.Load();
    // The menu follows the folder listing, so compare without its order.
    std::vector<std::string> items = captions(form);
    std::sort(items.begin(), items.end());
    ASSERT_EQ(items, (std::vector<std::string>{"English (United States)=1033", "Japanese=1041"}));

    // The assertion above guarantees exactly two items, so the English one is at 1 - japanese.
    const int japanese = form.mnuLanguageList[0].Tag == "1041" ? 0 : 1;
    host.popupAnswers = {static_cast<size_t>(japanese)};
    form.lblChangeLanguage_Click();
    EXPECT_EQ(modLocalize::CurrentLanguageId, 1041);
    for (forms::Form* f : std::vector<forms::Form*>{&form, &other}) {
        for (forms::Control* c : f->controls()) {
            EXPECT_EQ(c->Font.charset, 128) << f->formName();
            EXPECT_EQ(c->Font.name, kJapaneseFont) << f->formName();
        }
    }
    EXPECT_EQ(other.autoInits, 1);
    EXPECT_NE(std::find(host.formsRefreshed.begin(), host.formsRefreshed.end(), "frmOther"),
              host.formsRefreshed.end());
    // Busy goes on once and off once around the whole switch, not once per window.
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(form.mnuLanguageList.size(), 2u) << "a switch does not rebuild the menu";

    // The menu marks the language that is current: English when it opened, Japanese now.
    host.popupAnswers = {std::nullopt};
    form.lblChangeLanguage_Click();
    // One entry for each time the menu opened. With Japanese at index 0 this expects 1, then 0.
    EXPECT_EQ(host.popupChecked,
              (std::vector<std::optional<size_t>>{static_cast<size_t>(1 - japanese), japanese}));
    EXPECT_EQ(modLocalize::CurrentLanguageId, 1041) << "dismissing the menu changes nothing";

    // Back to English: the default character set and no font name.
    form.mnuLanguageList_Click(1 - japanese);
    EXPECT_EQ(other.label.Font.charset, 1);
    EXPECT_EQ(other.label.Font.name, "");
}

TEST_F(AboutTest, okHidesAndTheNextOpeningKeepsTheMenuUntilTheWindowIsClosed) {
    module("ENU");
    module("JPN");
    frmAbout form(host);
    form.Load();
    form.cmdOK_Click();
    // OK only hides the window; it is Form_Unload below that clears Loaded.
    EXPECT_EQ(host.formsHidden, std::vector<std::string>{"frmAbout"});
    // A dismissed pop-up changes nothing.
    form.lblChangeLanguage_Click();
    // No answer was queued, which counts as dismissing the menu, so no switch starts.
    EXPECT_TRUE(host.busyChanges.empty());

    form.Form_Unload();
    EXPECT_FALSE(form.Loaded);
    // Removed after the unload, so the next Load has to look at the folder again. Only ENU is
    // left, which brings back the placeholder.
    fs::remove(dir.path() / "velloran_JPN.dll");
    form.Load();
    EXPECT_EQ(captions(form), std::vector<std::string>{"No loaded languages=1033"});
}

} // namespace
