#include "frmImportVantorPrompts.h"

#include "BatchMode.h"
#include "FileBytes.h"
#include "FileLookup.h"
#include "Interrupt.h"
#include "OutputGuard.h"
#include "PromptBackup.h"
#include "RegistryAPI.h"
#include "ReplaceFile.h"
#include "Step.h"
#include "Text.h"
#include "TextFile.h"
#include "UniqueFd.h"
#include "WorkingFolderLock.h"
#include "modLocalize.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace batch {
namespace {

namespace fs = std::filesystem;

const char kForm[] = "frmImportVantorPrompts";

std::string readString(const char* key, const char* value) {
    return std::get<std::string>(RegistryAPI::ReadRegistryValue(
        RegistryAPI::HKEY_LOCAL_MACHINE, key, value, RegistryAPI::REG_SZ, std::string()));
}

// The product's root as configured. It is stored with its closing separator; one is added when
// it is missing, so that the folders below it stay inside it. A relative root is taken against
// the current folder now, once: a construction changes the current folder, and the walk and the
// recordings it replaces must name the same tree.
std::string configuredRoot() {
    std::string root = readString(vantor::kRootKey, vantor::kRootValue);
    if (root.empty())
        return root;
    if (root.back() != '/')
        root += '/';
    if (fs::path(root).is_relative())
        root = (fs::current_path() / root).lexically_normal().string();
    return root;
}

// A prompt.ini larger than this is no prompt list; it is skipped unread.
constexpr off_t kMaxPromptIniBytes = 16 * 1024 * 1024;

std::string reasonOf(int e) {
    return platform::systemReason(e);
}

// A prompt.ini's bytes, or why they could not be read. Only a regular file is read (a link to
// one included): opening never waits (a FIFO would block the open until a writer came), and
// the open descriptor is checked, so that a file swapped after the walk saw it is checked too.
struct IniBytes {
    std::string bytes;
    std::string failure; // empty when read
};

IniBytes readPromptIniBytes(const std::string& path) {
    IniBytes result;
    const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file) {
        result.failure = reasonOf(errno);
        return result;
    }
    const int fd = file.get();
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        result.failure = reasonOf(errno);
    else if (!S_ISREG(st.st_mode))
        result.failure = "not a regular file";
    else if (st.st_size > kMaxPromptIniBytes)
        result.failure = "larger than 16 MB";
    else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
        result.failure = reasonOf(errno);
    // Read no further than the limit, should the file grow while it is read.
    else if (const int e =
                 platform::readAllBytes(fd, result.bytes, static_cast<size_t>(kMaxPromptIniBytes)))
        result.failure = e == EFBIG ? "larger than 16 MB" : reasonOf(e);
    if (!result.failure.empty())
        result.bytes.clear();
    return result;
}

std::vector<std::string> splitAtCommas(const std::string& value) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = value.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(value.substr(start, comma - start));
    parts.push_back(value.substr(start));
    return parts;
}

// A prompt name becomes a file name in the prompt.ini's folder; a name that would leave the
// folder, name no file at all, or hold a control character (as every name from outside) is
// refused.
bool isPromptFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos &&
           !construction::hasControlCharacter(name);
}

bool endsInThreeDigits(const std::string& name) {
    if (name.size() < 3)
        return false;
    for (size_t i = name.size() - 3; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// The line without its first five characters; a shorter line is taken whole.
std::string promptText(const std::string& line) {
    const std::vector<std::string> chars = platform::characters(line);
    if (chars.size() < 5)
        return line;
    std::string text;
    for (size_t i = 5; i < chars.size(); ++i)
        text += chars[i];
    return text;
}

} // namespace

void ReadPromptIni(platform::TextFileReader& file,
                   const std::function<void(const PromptIniSection&)>& onSection) {
    while (!file.atEnd()) {
        const std::string line = file.readLine();
        if (line.empty() || line[0] != '[')
            continue;
        PromptIniSection section;
        section.name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
        section.validName = isPromptFileName(section.name);
        section.haveText = !file.atEnd();
        if (section.haveText)
            section.text = promptText(file.readLine());
        onSection(section);
    }
}

frmImportVantorPrompts::frmImportVantorPrompts(forms::Host& host, construction::frmMain& main,
                                               frmSplashScreen& splash)
    : host_(host), main_(main), splash_(splash) {
    Caption = text::kVantorCaption;
    Frame1.Caption = "Select installed language to convert to TTY WAV files";
    chkForceENX.Caption = "Force prompt prefix to always be ENX";
    cmdCreatePrompts.Caption = "Create Prompts";
    cmdExit.Caption = "Exit";
}

bool frmImportVantorPrompts::Load() {
    Form_Load();
    return Loaded;
}

void frmImportVantorPrompts::Form_Load() {
    Loaded = true;
    chkForceENX.Value = false;
    auto step = [this](auto&& work) {
        platform::runStep(
            [this](const platform::RuntimeError& e) {
                host_.messageBox(platform::errorReport(e, "Form_Load", kForm));
            },
            work);
    };
    std::string languages;
    step([&] { languages = readString(vantor::kLanguagesKey, vantor::kLanguagesValue); });
    if (languages.empty()) {
        host_.messageBox(text::kNoLanguages);
        Form_Unload();
        return;
    }
    step([&] {
        cmbLanguages.Items.clear();
        cmbLanguages.ItemData.clear();
        cmbLanguages.ListIndex = -1;
        codes_ = splitAtCommas(languages);
    });
    step([&] {
        for (const std::string& code : codes_) {
            cmbLanguages.Items.push_back(modLocalize::LanguageNameFromCode(code));
            cmbLanguages.ItemData.push_back(modLocalize::LcidFromLanguageCode(code));
        }
    });
    step([&] { root_ = configuredRoot(); });
    step([&] {
        cmbLanguages.ListIndex = 0;
        cmbLanguages_Click();
    });
}

std::string frmImportVantorPrompts::selectedCode() const {
    const int i = cmbLanguages.ListIndex;
    if (i < 0 || i >= static_cast<int>(cmbLanguages.ItemData.size()))
        throw platform::makeError(platform::err::InvalidProcedureCall);
    return modLocalize::LanguageCodeFromLcid(
        static_cast<int32_t>(cmbLanguages.ItemData[static_cast<size_t>(i)]));
}

std::string frmImportVantorPrompts::folderCodeOf(size_t item) const {
    if (item >= cmbLanguages.ItemData.size())
        return {};
    return modLocalize::LanguageCodeFromLcid(static_cast<int32_t>(cmbLanguages.ItemData[item]));
}

int frmImportVantorPrompts::itemForFolder(const std::string& code) const {
    for (size_t i = 0; i < cmbLanguages.ItemData.size(); ++i)
        if (folderCodeOf(i) == code)
            return static_cast<int>(i);
    return -1;
}

std::string frmImportVantorPrompts::Run::summary() const {
    const long notBuilt = promptCounter - built - failed;
    return std::to_string(promptCounter) + " prompts: " + std::to_string(built) + " built, " +
           std::to_string(notBuilt) + " skipped, " + std::to_string(failed) + " failed";
}

void frmImportVantorPrompts::cmbLanguages_Click() {
    txtPromptPath.Text = root_ + "localize/prompts/" + selectedCode();
}

std::string frmImportVantorPrompts::defaultConfigurationPath() const {
    return root_ + "localize/DefaultConfiguration/" + selectedCode();
}

void frmImportVantorPrompts::cmdCreatePrompts_Click() {
    std::error_code ec;
    run_ = {};
    if (!fs::is_directory(txtPromptPath.Text, ec)) {
        host_.messageBox(text::kNoPromptFolder);
        return;
    }
    if (dryRun_) {
        // Nothing is written, so there is nothing to warn about, no log and no lock to take.
        run_.started = true;
        ScanPromptFolder(txtPromptPath.Text);
        ScanPromptFolder(defaultConfigurationPath());
        return;
    }
    if (!main_.mnuApplyTranslationTable.Checked &&
        host_.messageBox(text::kTranslationOffWarning, forms::MsgButtons::YesNo,
                         text::kWarningTitle) != forms::MsgResult::Yes)
        return;

    auto step = [this](auto&& work) { CreatePromptsStep(host_, work); };
    run_.started = true;
    // The whole batch is one construction for any other process sharing the folder.
    std::optional<platform::WorkingFolderLock> lock;
    lock.emplace(waitingInProgressWindow(host_, splash_, *this));
    splash_.lblWaiting.Caption.clear();
    // Each prompt's runs are awaited in turn.
    std::optional<BatchMode> batchMode;
    step([&] { batchMode.emplace(main_, BatchMode::Runs::Awaited); });
    step([&] { host_.setBusy(true); });
    step([&] { run_.promptCounter = 0; });
    step([&] { ShowProgressWindow(host_, splash_, *this); });
    step([&] { OpenBatchLog(text::kVantorLog); });
    step([&] { SetProgressTotal(splash_, CountPrompts()); });
    step([&] { ScanPromptFolder(txtPromptPath.Text); });
    step([&] { ScanPromptFolder(defaultConfigurationPath()); });
    if (platform::stopRequested())
        step([&] {
            WriteLogLine(
                StopLogLine("prompt", run_.stoppedAt ? run_.stoppedAt : run_.promptCounter + 1));
        });
    EndBatchRun(host_, splash_, lock);
    batchMode.reset();
}

long frmImportVantorPrompts::CountPrompts() {
    // The run's own state comes back however the walk ends: a run left in dry-run mode would
    // build nothing.
    struct Restore {
        frmImportVantorPrompts& form;
        Run run;
        std::optional<VantorDryRun> dryRun;
        ~Restore() {
            form.counting_ = false;
            form.dryRun_ = std::move(dryRun);
            form.run_ = run;
        }
    } restore{*this, run_, std::move(dryRun_)};
    dryRun_.emplace();
    counting_ = true;
    run_ = {};
    ScanPromptFolder(txtPromptPath.Text);
    ScanPromptFolder(defaultConfigurationPath());
    return run_.promptCounter;
}

void frmImportVantorPrompts::ScanPromptFolder(const std::string& folder) {
    scanFolder(folder, true);
}

void frmImportVantorPrompts::logError(const std::string& line) {
    if (dryRun_) {
        if (dryRun_->onProblem)
            dryRun_->onProblem(line);
        return;
    }
    platform::runStep([](const platform::RuntimeError&) {}, [&] { main_.DiagOutput(line); });
}

void frmImportVantorPrompts::reportUnreadable(const std::string& what, const std::string& reason,
                                              const std::string& path) {
    ++run_.unreadable;
    logError("(error) " + what + " skipped: " + reason + ": " + path);
}

bool frmImportVantorPrompts::backUp(const std::string& name, const std::string& path) {
    if (!backup_)
        return true;
    std::string failure;
    try {
        failure = backup_->save(path);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure.empty())
        return true;
    ++run_.failed;
    logError("(error) Prompt [" + name + "] not built: its backup failed: " + failure);
    return false;
}

void frmImportVantorPrompts::scanFolder(const std::string& folder, bool top) {
    if (platform::stopRequested())
        return;
    std::vector<std::string> subfolders;
    bool hasPromptIni = false;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // Links are not followed: a link back up the tree would never end the walk.
        const fs::file_status status = it->symlink_status(typeError);
        if (typeError)
            continue;
        if (fs::is_directory(status))
            subfolders.push_back(it->path().string());
        else if (platform::equalsNoCase(it->path().filename().string(), "prompt.ini"))
            hasPromptIni = true;
    }
    // A tree that is not installed has nothing to convert; any other folder that cannot be
    // read is a part of the tree left unconverted.
    const bool missingTree =
        top && (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory);
    if (ec && !missingTree)
        reportUnreadable("Folder", reasonOf(ec.value()), folder);
    // Every subfolder before the folder's own prompts.
    for (const std::string& sub : subfolders)
        scanFolder(sub, false);
    if (hasPromptIni)
        ConvertPromptIni(folder);
}

void frmImportVantorPrompts::ConvertPromptIni(const std::string& folder) {
    // A failing step is skipped; the walk goes on.
    auto step = [](auto&& work) { platform::runStep([](const platform::RuntimeError&) {}, work); };

    const std::string iniPath = platform::resolveFileNoCase(folder + "/Prompt.ini");
    if (!dryRun_)
        step([&] { WriteLogLine(text::kCrunching + iniPath); });
    const IniBytes ini = readPromptIniBytes(iniPath);
    if (!ini.failure.empty()) {
        reportUnreadable("prompt.ini", ini.failure, iniPath);
        return;
    }
    auto file = platform::TextFileReader::fromBytes(ini.bytes);
    // The product's file system does not tell names apart by case: the recording of any case
    // is the file that a TTY prompt replaces. The folder is read once for all its prompts.
    platform::NoCaseLookup recordings;
    // Temporaries left by killed builds into this folder, once before its prompts.
    if (!dryRun_)
        platform::removeAbandonedTemporaries(folder);

    ReadPromptIni(file, [&](const PromptIniSection& section) {
        // A stop request ends the walk between two prompts; the prompt being built when it came
        // is rolled back by its construction.
        if (platform::stopRequested()) {
            if (run_.stoppedAt == 0)
                run_.stoppedAt = run_.promptCounter + 1;
            return;
        }
        ++run_.promptCounter;
        if (!counting_)
            step([&] { UpdateProgressCount(host_, splash_, run_.promptCounter); });
        std::string name = section.name;
        if (!section.validName) {
            ++run_.invalid;
            logError("(error) Prompt [" + name + "] skipped: its name is not a file name in " +
                     folder);
            return;
        }
        if (!section.haveText) {
            ++run_.invalid;
            logError("(error) Prompt [" + name + "] skipped: no text line follows");
            return;
        }
        std::string copy; // the ENX copy made, or in a dry run that would be made
        if (chkForceENX.Value && endsInThreeDigits(name) && name.size() >= 6) {
            const std::string newName =
                name.substr(0, name.size() - 6) + "ENX" + name.substr(name.size() - 3);
            const std::string from = recordings.resolve(folder + "/" + name + ".wav");
            const std::string to = recordings.resolve(folder + "/" + newName + ".wav");
            std::error_code copyError;
            const bool haveRecording = fs::is_regular_file(from, copyError);
            if (dryRun_) {
                if (haveRecording)
                    copy = to;
            } else if (haveRecording) {
                if (!backUp(newName, to))
                    return;
                step([&] {
                    fs::copy_file(from, to, fs::copy_options::overwrite_existing, copyError);
                    if (copyError)
                        throw platform::errorFromErrno(copyError.value());
                });
                copy = to; // made after the folder was read
            }
            name = newName;
        }
        const std::string output =
            copy.empty() ? recordings.resolve(folder + "/" + name + ".WAV") : copy;
        if (dryRun_) {
            std::error_code existsError;
            const bool exists =
                !copy.empty() || fs::exists(fs::symlink_status(output, existsError));
            if (dryRun_->onPrompt)
                dryRun_->onPrompt(output, exists, section.text);
            return;
        }
        if (!backUp(name, output))
            return;
        bool counted = false;
        platform::runStep(
            [&](const platform::RuntimeError& e) {
                if (counted)
                    return;
                ++run_.failed;
                // The file the error names, else the recording; then the system's reason.
                const platform::RuntimeError shown(e.number(), e.description(), e.systemError(),
                                                   e.path().empty() ? output : e.path());
                logError("(error) Prompt [" + name + "] not built: " + shown.detail());
            },
            [&] {
                const PromptResult result = BuildPrompt(main_, output, section.text);
                counted = true;
                if (platform::stopRequested() && run_.stoppedAt == 0)
                    run_.stoppedAt = run_.promptCounter;
                if (result == PromptResult::Built)
                    ++run_.built;
                else if (result == PromptResult::Failed)
                    ++run_.failed;
                else
                    ++run_.skipped;
            });
    });
}

void frmImportVantorPrompts::cmdExit_Click() {
    Form_Unload();
    host_.closeForm(*this);
}

void frmImportVantorPrompts::Form_Unload() {
    Loaded = false;
    chkForceENX.Value = false;
}

} // namespace batch
