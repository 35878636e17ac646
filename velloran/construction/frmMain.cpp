#include "frmMain.h"

#include "AlphabetStatus.h"
#include "Errors.h"
#include "Module1.h"
#include "OpenInViewer.h"
#include "Process.h"
#include "ProgramFolder.h"
#include "Rates.h"
#include "SiteSettings.h"
#include "Step.h"
#include "SystemTexts.h"
#include "Text.h"
#include "WaitingNotice.h"
#include "WorkingFolder.h"
#include "WorkingFolderLock.h"
#include "mdlPriority.h"

#include <cstdlib>
#include <optional>

namespace construction {

namespace {

const char kForm[] = "frmMain";

forms::MenuItem menu(const char* caption, bool checked = false) {
    forms::MenuItem m;
    m.Caption = caption;
    m.Checked = checked;
    return m;
}

forms::MenuItem separator(bool visible = true) {
    forms::MenuItem m;
    m.Separator = true;
    m.Visible = visible;
    return m;
}

// The file a construction writes for an output path: a relative one lies in the working folder,
// where the construction runs segjoin.
std::string constructionPath(const std::string& path) {
    if (path.empty() || path.front() == '/')
        return path;
    try {
        return platform::workingFolder() + "/" + path;
    } catch (const platform::RuntimeError&) {
        return path; // the construction reports the folder itself
    }
}

} // namespace

std::string defaultOutputPath() {
    return platform::homeFolder() + "/TTYOutput.wav";
}

frmMain::frmMain(forms::Host& host) : host_(host), translation_(host), alphabet_(host) {
    Caption = forms::kAppTitle;
    Frame1.Caption = "Text to convert into TTY/TDD WAV file";
    cmdConstructWavFromString.Caption = "Create WAV File";
    frameBackupGreetings.Caption = "Output file name";
    txtOutputFileName.Text = defaultOutputPath();
    cmdBrowse.Caption = "Browse...";
    Frame2.Caption = "Diagnostic Output";
    cmdExit.Caption = "Exit";

    mnuFile = menu("File");
    mnuCreateAlphabet = menu("Create Alphabet");
    seperator4 = separator();
    mnuEditDictionary = menu("Edit Dictionary");
    mnuReloadDictionary = menu("Reload Dictionary");
    mnuApplyTranslationTable = menu("Apply Dictionary Translation to Input Text", true);
    mnuTtyRate = menu("TTY Rate");
    mnuTtyRate45 = menu("45.45 baud", true);
    mnuTtyRate50 = menu("50 baud");
    mnuVerifyPrompts = menu("Verify prompts after building");
    seperator6 = separator();
    mnuVantorPrompts = menu("Construct Vantor Prompts");
    mnuVantorPrompts.Visible = false;
    seperator3 = separator(false);
    cmdImportPromptsFromCSV = menu("Import prompt text from CSV");
    seperator2 = separator();
    mnuExit = menu("Exit");
    mainHelp = menu("Help");
    mnuHelp = menu("Help");
    seperator = separator();
    mnuAbout = menu("About");

    // The tables' loading writes its diagnostic lines through this window.
    translation_.setDiagOutput([this](const std::string& line) { DiagOutput(line); });
    alphabet_.onBuilt = [this](double rate) { alphabetBuilt(rate); };
}

void frmMain::Form_Load(bool refuseRemoteSession) {
    mdlPriority::SetProcessPriority(mdlPriority::BELOW_NORMAL_PRIORITY_CLASS);
    if (refuseRemoteSession && platform::isRemoteSession()) {
        host_.messageBox(text::kRemoteSession);
        host_.endProgram();
        return;
    }
    setBatchOutput(nullptr);
    setTtyRate(settings::readTtyRate());
    mnuVerifyPrompts.Checked = settings::readVerifyPrompts();
    LoadDictionary();
}

double frmMain::ttyRate() const {
    return mnuTtyRate50.Checked ? 50 : 45.45;
}

void frmMain::setTtyRate(double rate) {
    mnuTtyRate45.Checked = rate != 50;
    mnuTtyRate50.Checked = rate == 50;
    showAlphabetCaption();
}

// A menu choice holds for this session even when it cannot be stored; the box says so.
void frmMain::keepSetting(const std::function<void()>& write) {
    try {
        write();
    } catch (const platform::RuntimeError& e) {
        host_.messageBox(text::kSettingNotKept + e.detail());
    }
}

void frmMain::mnuTtyRate45_Click() {
    setTtyRate(45.45);
    keepSetting([] { settings::writeTtyRate(45.45); });
}

void frmMain::mnuTtyRate50_Click() {
    setTtyRate(50);
    keepSetting([] { settings::writeTtyRate(50); });
}

void frmMain::mnuVerifyPrompts_Click() {
    mnuVerifyPrompts.Checked = !mnuVerifyPrompts.Checked;
    keepSetting([on = mnuVerifyPrompts.Checked] { settings::writeVerifyPrompts(on); });
}

void frmMain::ShowAlphabetStatus() {
    alphabetRate_.reset();
    alphabetProblem_.clear();
    try {
        const alphabet::AlphabetStatus status =
            alphabet::ReadAlphabetStatus(platform::workingFolder());
        alphabetRate_ = status.rate;
        if (!status.rate)
            alphabetProblem_ = alphabet::RateCaption(status);
    } catch (const platform::RuntimeError& e) {
        alphabetProblem_ = "unknown (" + e.detail() + ")";
    }
    showAlphabetCaption();
}

void frmMain::showAlphabetCaption() {
    if (!alphabetRate_) {
        lblAlphabet.Caption = alphabetProblem_.empty() ? "" : "Alphabet: " + alphabetProblem_;
        return;
    }
    lblAlphabet.Caption = "Alphabet: " + tty::rateText(*alphabetRate_) + " baud";
    if (*alphabetRate_ != ttyRate())
        lblAlphabet.Caption += " (the site's TTYs use " + tty::rateText(ttyRate()) + " baud)";
}

void frmMain::alphabetBuilt(double rate) {
    ShowAlphabetStatus();
    const double built = rate > 0 ? rate : alphabetRate_.value_or(0);
    if (built > 0 && built != ttyRate())
        host_.messageBox("The prompts will be at " + tty::rateText(built) +
                         " baud while the site's TTYs use " + tty::rateText(ttyRate()) + " baud.");
}

double frmMain::builtRate() {
    if (!builtRate_) {
        builtRate_ = 0;
        // A set that cannot be read is reported by the construction that uses it.
        try {
            builtRate_ = alphabet::ReadAlphabetStatus(platform::workingFolder()).rate.value_or(0);
        } catch (const platform::RuntimeError&) {
        }
    }
    return *builtRate_;
}

std::optional<std::string> frmMain::readBackReport(Outcome& outcome) {
    if (!outcome.built || !outcome.readBack)
        return std::nullopt;
    std::optional<std::string> report = ReadBackReport(*outcome.readBack);
    if (report && !outcome.misread) {
        outcome.misread = true;
        outcome.firstMisread = platform::trimSpaces(*report);
    }
    return report;
}

void frmMain::DiagOutput(const std::string& line) {
    if (batchOutput_) {
        batchOutput_->DiagOutput(line);
    } else {
        txtDiag.Text += line + "\r\n";
    }
}

std::string frmMain::constructErrorReport(const platform::RuntimeError& e) {
    return platform::errorReport(e, "cmdConstructWavFromString_Click", kForm);
}

void frmMain::reportConstructError(const platform::RuntimeError& e) {
    if (!outcome_.failed)
        outcome_.firstError = e.detail();
    outcome_.failed = true;
    // The report is the last resort: when it cannot be written either (a batch log that could
    // not be opened), the construction still goes on with its next step.
    try {
        DiagOutput(constructErrorReport(e));
    } catch (const std::exception&) {
    }
}

void frmMain::batchWrote(const std::string& outputPath) {
    batchWritten_.add(constructionPath(outputPath));
}

bool frmMain::confirmReplacingBatchOutput(const std::string& outputPath) {
    if (batchWritten_.empty() || !batchWritten_.contains(constructionPath(outputPath)))
        return true;
    if (host_.messageBox(text::replaceQuestion(outputPath), forms::MsgButtons::YesNo,
                         forms::kAppTitle) != forms::MsgResult::Yes)
        return false;
    // One Yes is enough: the user has seen that the window holds a batch's prompt.
    batchWritten_.clear();
    return true;
}

void frmMain::cmdConstructWavFromString_Click() {
    outcome_ = {};
    if (txtInputText.Text.empty()) {
        host_.messageBox(text::kEmptyInput);
        return;
    }
    // After a batch the window still holds its last prompt and file: a build over a file the
    // batch wrote asks first, before anything is touched (the box, the clipboard, the lock).
    if (!bBatchMode() && !confirmReplacingBatchOutput(txtOutputFileName.Text))
        return;
    std::optional<platform::WorkingFolderLock> lock;
    // The diagnostic box says so while another process constructs; it is cleared for this
    // run's lines once the lock is held.
    lock.emplace(forms::waitingNotice(host_, txtDiag.Text));
    const std::string outputPath = txtOutputFileName.Text;

    // A failed step is reported and the command goes on with the next one.
    auto step = [this](auto&& work) {
        platform::runStep([this](const platform::RuntimeError& e) { reportConstructError(e); },
                          work);
    };

    std::string text;
    SegmentSequence sequence;
    bool skip = false;
    step([&] { host_.setBusy(true); });
    ShiftState = ShiftUndetermined;
    if (!bBatchMode()) {
        txtDiag.Text.clear();
        builtRate_.reset();
    }
    bNewCommandLine = true;
    // segjoin finds the segment set in the working folder, its current folder; without it
    // nothing can be built.
    bool inWorkingFolder = false;
    step([&] {
        platform::changeFolder(platform::workingFolder());
        inWorkingFolder = true;
    });
    step([&] { text = PrepareInputText(txtInputText.Text); });
    step([&] { DiagOutput("File path=" + outputPath); });
    step([&] { DiagOutput("Original String=" + platform::toUpper(txtInputText.Text)); });
    if (mnuApplyTranslationTable.Checked) {
        text = " " + text;
        step([&] { text = FilterDictionary(text); });
        step([&] { text = FilterCharReplacement(text); });
        step([&] {
            if (platform::equalsNoCase(text, translation::kSkipMarker)) {
                outcome_.skipped = true;
                skip = true;
                DiagOutput(text::kSkipped);
            }
        });
    }
    if (!skip && inWorkingFolder) {
        step([&] {
            sequence = EncodeTextToSegments(text, ShiftState,
                                            [this](const std::string& line) { DiagOutput(line); });
        });
        // Verifying: the dropped characters are listed once, and the built file is read back
        // against what was sent.
        if (mnuVerifyPrompts.Checked) {
            if (!sequence.unsent.empty()) {
                outcome_.misread = true;
                outcome_.firstMisread = platform::trimSpaces(NotSentLine(sequence.unsent));
                step([&] { DiagOutput(NotSentLine(sequence.unsent)); });
            }
            step([&] {
                outcome_.readBack =
                    ReadBackCheck{outputPath, sequence.sentText, ttyRate(), builtRate()};
            });
        }
        bool wroteOutput = false; // the last run, the one to the output, built it
        step([&] {
            ConcatenateSegments(sequence, outputPath);
            wroteOutput = outcome_.built;
        });
        // A run the batch took over is recorded by the batch once it has built the file.
        if (bBatchMode() && wroteOutput)
            batchWrote(outputPath);
        // A run the batch took over is read back by the batch once it has ended.
        step([&] {
            if (std::optional<std::string> report = readBackReport(outcome_))
                DiagOutput(*report);
        });
        step([&] { DiagOutput("New Text=" + sequence.encodedText); });
    }
    step([&] { DiagOutput(""); });
    step([&] { host_.setBusy(false); });
    // The closing box waits on the user, not on the folder: another process may construct
    // meanwhile. Inside a batch this only leaves the batch's own hold on the lock.
    lock.reset();

    if (!bBatchMode()) {
        if (!skip && !outcome_.built) {
            // Copying a missing or stale file and saying "Done." would hide the failure; and
            // the recording before it must not stand in for this one at the next paste.
            step([&] { host_.clearClipboardWave(); });
            // The box names the cause when it lies elsewhere (a chunk file, the working
            // folder): the diagnostic lines may be many.
            const std::string& cause = outcome_.firstError;
            const bool namesElsewhere =
                !cause.empty() && cause.find(outputPath) == std::string::npos;
            step([&] {
                host_.messageBox(text::kNotBuilt + outputPath +
                                 (namesElsewhere ? "\n" + cause : ""));
            });
        } else if (outcome_.misread) {
            // Built, but not what a TTY should show: the box says so instead of "Done.", and
            // the file does not go to the clipboard, where it would be pasted by habit.
            step([&] { host_.clearClipboardWave(); });
            step([&] {
                host_.messageBox(text::kMisread + outputPath + "\n" + outcome_.firstMisread);
            });
        } else {
            // Without a clipboard (the command line) the output is not read back for it.
            if (host_.hasClipboard())
                step([&] { myCopyWavToClipboard(outputPath); });
            step([&] { host_.messageBox(platform::text::kDone); });
        }
    }
}

void frmMain::cmdBrowse_Click() {
    const std::string remembered = txtOutputFileName.Text;
    try {
        forms::FileDialogOptions options;
        options.title = text::kBrowseTitle;
        options.defaultExtension = ".WAV";
        options.fileName = remembered;
        std::optional<std::string> chosen = host_.saveFileDialog(options);
        txtOutputFileName.Text = chosen ? *chosen : remembered;
    } catch (const std::exception&) {
        txtOutputFileName.Text = remembered;
    }
}

void frmMain::mnuCreateAlphabet_Click() {
    alphabet_.Form_Load();
    host_.showForm(alphabet_, true);
}

void frmMain::mnuEditDictionary_Click() {
    try {
        support::openInViewer(host_, translation_.DictionaryPath());
    } catch (const platform::RuntimeError& e) {
        host_.messageBox(platform::errorReport(e, "mnuEditDictionary_Click", kForm));
    }
}

void frmMain::mnuReloadDictionary_Click() {
    LoadDictionary();
}

void frmMain::mnuApplyTranslationTable_Click() {
    mnuApplyTranslationTable.Checked = !mnuApplyTranslationTable.Checked;
}

std::vector<forms::Control*> frmMain::controls() {
    return {&Frame1, &txtInputText, &cmdConstructWavFromString, &frameBackupGreetings,
            &txtOutputFileName, &cmdBrowse, &Frame2, &txtDiag, &cmdExit, &lblAlphabet,
            // The menus show the language's font too.
            &mnuFile, &mnuCreateAlphabet, &mnuEditDictionary, &mnuReloadDictionary,
            &mnuApplyTranslationTable, &mnuTtyRate, &mnuTtyRate45, &mnuTtyRate50, &mnuVerifyPrompts,
            &mnuVantorPrompts, &cmdImportPromptsFromCSV, &mnuExit, &mainHelp, &mnuHelp, &mnuAbout};
}

void frmMain::registerForm(forms::Form& form) {
    for (forms::Form*& known : forms_) {
        if (std::string(known->formName()) == form.formName()) {
            known = &form;
            return;
        }
    }
    forms_.push_back(&form);
}

void frmMain::openForm(const std::string& name, bool modal) {
    for (forms::Form* form : forms_) {
        if (name == form->formName()) {
            if (!form->Loaded) {
                form->Loaded = true;
                if (!form->Load()) {
                    form->Loaded = false;
                    return;
                }
            }
            host_.showForm(*form, modal);
            return;
        }
    }
    throw forms::UnknownFormError(name);
}

void frmMain::mnuVantorPrompts_Click() {
    openForm("frmImportVantorPrompts", false);
}
void frmMain::cmdImportPromptsFromCSV_Click() {
    openForm("frmImportFromCSV", false);
}
void frmMain::mnuHelp_Click() {
    openForm("frmHelp", false);
}
void frmMain::mnuAbout_Click() {
    openForm("frmAbout", true);
}
void frmMain::mnuExit_Click() {
    host_.endProgram();
}
void frmMain::cmdExit_Click() {
    host_.endProgram();
}
void frmMain::Form_Unload() {
    host_.endProgram();
}

} // namespace construction
