#include "frmMain.h"

#include "BatchState.h"
#include "Errors.h"
#include "Module1.h"
#include "Process.h"
#include "ProgramFolder.h"
#include "Step.h"
#include "Text.h"
#include "mdlPriority.h"

#include <cstdlib>

namespace construction {

bool bBatchMode = false;
platform::TextFileWriter* nBatchLogFile = nullptr;

namespace {

const char kForm[] = "frmMain";

platform::MenuItem menu(const char* caption, bool checked = false) {
    platform::MenuItem m;
    m.Caption = caption;
    m.Checked = checked;
    return m;
}

platform::MenuItem separator(bool visible = true) {
    platform::MenuItem m;
    m.Separator = true;
    m.Visible = visible;
    return m;
}

} // namespace

std::string defaultOutputPath() {
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/TTYOutput.wav";
}

frmMain::frmMain(platform::Host& host) : host_(host), translation_(host), alphabet_(host) {
    Caption = platform::kAppTitle;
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

    // Code outside the window writes its diagnostic lines through this one window.
    Module1::setDiagOutputTarget([this](const std::string& line) { DiagOutput(line); });
}

frmMain::~frmMain() {
    Module1::setDiagOutputTarget(nullptr);
}

void frmMain::Form_Load(bool refuseRemoteSession) {
    mdlPriority::SetProcessPriority(mdlPriority::BELOW_NORMAL_PRIORITY_CLASS);
    if (refuseRemoteSession && platform::isRemoteSession()) {
        host_.messageBox(text::kRemoteSession);
        host_.endProgram();
        return;
    }
    bBatchMode = false;
    LoadDictionary();
}

void frmMain::DiagOutput(const std::string& line) {
    if (bBatchMode) {
        if (!nBatchLogFile || !nBatchLogFile->isOpen())
            throw platform::makeError(platform::err::BadFileNameOrNumber);
        nBatchLogFile->writeLine("    " + line);
    } else {
        txtDiag.Text += line + "\r\n";
    }
}

void frmMain::reportConstructError(const platform::RuntimeError& e) {
    outcome_.failed = true;
    DiagOutput(platform::errorReport(e, "cmdConstructWavFromString_Click", kForm));
}

void frmMain::cmdConstructWavFromString_Click() {
    if (txtInputText.Text.empty()) {
        host_.messageBox(text::kEmptyInput);
        return;
    }
    outcome_ = {};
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
    if (!bBatchMode)
        txtDiag.Text.clear();
    bNewCommandLine = true;
    step([&] { platform::changeFolder(platform::programFolder()); });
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
    if (!skip) {
        step([&] {
            sequence = EncodeTextToSegments(text, ShiftState,
                                            [this](const std::string& line) { DiagOutput(line); });
        });
        step([&] { ConcatenateSegments(sequence, outputPath); });
        step([&] { DiagOutput("New Text=" + sequence.encodedText); });
    }
    step([&] { DiagOutput(""); });
    step([&] { host_.setBusy(false); });

    if (!bBatchMode) {
        if (!skip && !outcome_.built) {
            // Copying a missing or stale file and saying "Done." would hide the failure.
            step([&] { host_.messageBox(text::kNotBuilt + outputPath); });
        } else {
            step([&] { myCopyWavToClipboard(outputPath); });
            step([&] { host_.messageBox(text::kDone); });
        }
    }
}

void frmMain::cmdBrowse_Click() {
    const std::string remembered = txtOutputFileName.Text;
    try {
        platform::FileDialogOptions options;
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
    // The viewer gets the path as one argument, whatever characters it holds.
    const char* editor = std::getenv("VELLORAN_EDITOR");
    std::vector<std::string> argv = {editor && *editor ? editor : "xdg-open",
                                     translation_.DictionaryPath()};
    try {
        host_.startProgram(argv);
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

void frmMain::setForm(const std::string& name, platform::Form* form) {
    for (auto& entry : forms_) {
        if (entry.first == name) {
            entry.second = form;
            return;
        }
    }
    forms_.emplace_back(name, form);
}

void frmMain::showRegistered(const std::string& name, bool modal) {
    for (auto& entry : forms_)
        if (entry.first == name && entry.second)
            host_.showForm(*entry.second, modal);
}

void frmMain::mnuVantorPrompts_Click() {
    showRegistered("frmVantorPrompts", false);
}
void frmMain::cmdImportPromptsFromCSV_Click() {
    showRegistered("frmImportCSV", false);
}
void frmMain::mnuHelp_Click() {
    showRegistered("frmHelp", false);
}
void frmMain::mnuAbout_Click() {
    showRegistered("frmAbout", true);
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
