// The folder lock is held through a run's work and released before its closing box or
// question, so that another process never waits on a person.
#include "BatchFixture.h"
#include "RegistryAPI.h"
#include "frmConstructAlphabet.h"
#include "frmImportFromCSV.h"
#include "frmImportVantorPrompts.h"

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace batchtest {
namespace {

// Watches the lock from the host's callbacks, which is where a test gets control while a click
// handler is still running. The members are public because the runs in kCases are plain lambdas,
// not members of the fixture.
class LockReleasedTest : public BatchFixture {
  public:
    // Probes the lock at every progress report and at every box.
    void probe() {
        // The two records have opposite senses: true here means the lock was held, true in
        // freeAtBox means it was free.
        host.onProgress = [this] {
            heldAtProgress.push_back(!testsupport::folderLockIsFree(program.path().string()));
        };
        host.onMessage = [this](const testsupport::ScriptedHost::MessageBox& box) {
            freeAtBox.emplace_back(box.text,
                                   testsupport::folderLockIsFree(program.path().string()));
        };
    }
    batch::frmSplashScreen& progressForm() { return splash; }
    // The forms were built on the main window, so they go before the base class destroys it.
    void TearDown() override {
        csvForm.reset();
        vantorForm.reset();
        BatchFixture::TearDown();
    }
    std::unique_ptr<batch::frmImportFromCSV> csvForm;
    std::unique_ptr<batch::frmImportVantorPrompts> vantorForm;
    std::vector<bool> heldAtProgress;
    std::vector<std::pair<std::string, bool>> freeAtBox; // each box's text, and the probe
};

// One kind of run: the function sets it up and carries it out, the last two fields say what the
// probe must have seen by its end.
struct Case {
    const char* name;
    std::function<void(LockReleasedTest&, construction::frmMain&, ScriptedHost&, TempDir&)> run;
    std::vector<std::string> closingBoxes; // in order; each one starts with its entry
    bool reportsProgress;                  // the lock is probed at its progress reports
};

// Stores one setting that the Vantor import reads. The key is created before a value is written
// under it.
void setValue(const char* key, const char* name, const std::string& value) {
    using namespace RegistryAPI;
    CreateRegistryKey(HKEY_LOCAL_MACHINE, key);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, key, name, REG_SZ, value);
}

// Case names LockReleasedTest in its function type, so the fixture has to come first and the
// parameter is joined to it here.
class LockReleasedCases : public LockReleasedTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LockReleasedCases, closingBoxesOpenWithTheFolderFree) {
    // Hooked in after SetUp, so a box from loading the main window is not counted.
    probe();
    GetParam().run(*this, *main, host, work);

    std::vector<std::string> boxes;
    for (const auto& [text, isFree] : freeAtBox) {
        boxes.push_back(text);
        EXPECT_TRUE(isFree) << "locked while this box was open: " << text;
    }
    // Stops the test on a missing or an extra box, as the loop below uses one index for both
    // lists.
    ASSERT_EQ(boxes.size(), GetParam().closingBoxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i].rfind(GetParam().closingBoxes[i], 0), 0u) << boxes[i];
    // The probe sees the lock while the work goes on.
    EXPECT_EQ(!heldAtProgress.empty(), GetParam().reportsProgress);
    // Over an empty list this loop checks nothing, which is why the line above first compares the
    // list with reportsProgress.
    for (bool held : heldAtProgress)
        EXPECT_TRUE(held);
    // Catches a lock that is taken again after the last box and then kept.
    EXPECT_TRUE(testsupport::folderLockIsFree(program.path().string()));
}

// The construction case expects no progress report, so it shows only that the lock is free at the
// box and at the end. The other three also show that it was held during the work.
const Case kCases[] = {
    {"construction",
     [](LockReleasedTest&, construction::frmMain& main, ScriptedHost&, TempDir& work) {
         main.txtInputText.Text = "HI";
         main.txtOutputFileName.Text = work.file("hi.wav");
         main.cmdConstructWavFromString_Click();
     },
     {"Done."},
     false},
    {"csvImport",
     [](LockReleasedTest& t, construction::frmMain& main, ScriptedHost& host, TempDir& work) {
         // Kept in the fixture and not in the lambda, because the main window has the form
         // registered and outlives this call.
         t.csvForm = std::make_unique<batch::frmImportFromCSV>(host, main, t.progressForm());
         batch::frmImportFromCSV& form = *t.csvForm;
         main.registerForm(form);
         main.cmdImportPromptsFromCSV_Click();
         main.mnuApplyTranslationTable.Checked = false;
         const std::string csv = work.file("prompts.csv");
         writeFile(csv, "FILE, TEXT\r\n" + work.file("a.wav") + ", Hi\r\n" + work.file("b.wav") +
                            ", OK\r\n");
         // Browse takes its file from this queue, so the answer goes in before the click.
         host.dialogAnswers.push_back(csv);
         form.cmdBrowse_Click();
         // Clears the host's list only. freeAtBox keeps what it has recorded since probe(), so a
         // box raised by Browse would still fail the count.
         host.messages.clear();
         form.cmdCreatePrompts_Click();
         EXPECT_EQ(form.lastRun().built, 2);
     },
     {"Done.  2 rows processed,  2 of them were good.", "Done.  View log file now?"},
     true},
    {"vantorPrompts",
     [](LockReleasedTest& t, construction::frmMain& main, ScriptedHost& host, TempDir& work) {
         const std::string root = work.path().string() + "/vantor/";
         setValue(batch::vantor::kLanguagesKey, batch::vantor::kLanguagesValue, "ENU");
         setValue(batch::vantor::kRootKey, batch::vantor::kRootValue, root);
         fs::create_directories(root + "localize/prompts/ENU");
         // The section name becomes the file name: [Hello] gives Hello.WAV in the same folder.
         writeFile(root + "localize/prompts/ENU/prompt.ini", "[Hello]\r\nText=Hi\r\n");
         t.vantorForm =
             std::make_unique<batch::frmImportVantorPrompts>(host, main, t.progressForm());
         main.registerForm(*t.vantorForm);
         main.mnuVantorPrompts_Click();
         main.mnuApplyTranslationTable.Checked = true;
         host.messages.clear();
         t.vantorForm->cmdCreatePrompts_Click();
         // The closing box does not say whether a prompt was built; the file does.
         EXPECT_TRUE(fs::exists(root + "localize/prompts/ENU/Hello.WAV"));
     },
     {"Done.  View log file now?"},
     true},
    {"alphabet",
     [](LockReleasedTest&, construction::frmMain&, ScriptedHost& host, TempDir&) {
         alphabet::frmConstructAlphabet form(host);
         form.Form_Load();
         form.cmdCreateAlphabet_Click();
     },
     {"Done."},
     true},
};

// The case name ends the test's name, as in
// Runs/LockReleasedCases.closingBoxesOpenWithTheFolderFree/csvImport, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Runs, LockReleasedCases, ::testing::ValuesIn(kCases),
                         [](const auto& run) { return std::string(run.param.name); });

} // namespace
} // namespace batchtest
