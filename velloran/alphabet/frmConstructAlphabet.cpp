#include "frmConstructAlphabet.h"

#include "BaudotCode.h"
#include "Errors.h"
#include "Process.h"
#include "ProgramFiles.h"
#include "ProgramFolder.h"
#include "Rates.h"
#include "SetEncoding.h"
#include "StagedSet.h"
#include "Step.h"
#include "SystemTexts.h"
#include "WaitingNotice.h"
#include "WorkingFolder.h"
#include "WorkingFolderLock.h"

#include <optional>
#include <utility>

namespace alphabet {
namespace {

// The option of each rate of the table, in the table's order.
forms::OptionButton frmConstructAlphabet::*const kRateOptions[] = {
    &frmConstructAlphabet::optBaudot45,
    &frmConstructAlphabet::optBaudot50,
    &frmConstructAlphabet::optBaudot75,
    &frmConstructAlphabet::optBaudot110,
};
static_assert(std::size(kRateOptions) == std::size(tty::kRateTable));

const std::pair<forms::OptionButton frmConstructAlphabet::*, SetEncoding> kEncodings[] = {
    {&frmConstructAlphabet::optPcm16, SetEncoding::Pcm16},
    {&frmConstructAlphabet::optMuLaw, SetEncoding::MuLaw},
    {&frmConstructAlphabet::optALaw, SetEncoding::ALaw},
};

// Goes back to a folder when the build leaves its temporary folder, which is then removed.
class CurrentFolderBack {
  public:
    explicit CurrentFolderBack(std::string folder) : folder_(std::move(folder)) {}
    ~CurrentFolderBack() {
        // The build's own error is what the user is told; a folder that cannot be entered
        // again shows at the next construction, which changes folder itself.
        try {
            platform::changeFolder(folder_);
        } catch (const platform::RuntimeError&) {
        }
    }
    CurrentFolderBack(const CurrentFolderBack&) = delete;
    CurrentFolderBack& operator=(const CurrentFolderBack&) = delete;

  private:
    std::string folder_;
};

// Every file a build puts in place: the two tics it was made from, the character files, the
// blank and the silences.
std::vector<std::string> builtFileNames() {
    std::vector<std::string> names{"spacetic.wav", "marktic.wav"};
    for (const std::string& name : SegmentFileNames())
        names.push_back(name);
    for (const std::string& name : platform::programFileNames({platform::FileRole::Silence}))
        names.push_back(name);
    return names;
}

// The untouched original of the blank or a silence: NAME-pcm16.wav for NAME.wav.
std::string originalOf(const std::string& name) {
    return name.substr(0, name.size() - 4) + "-pcm16.wav";
}

} // namespace

std::vector<std::string> SegmentFileNames() {
    return platform::programFileNames({platform::FileRole::Segment});
}

frmConstructAlphabet::frmConstructAlphabet(forms::Host& host) : host_(host) {
    Caption = "Construct Alphabet";
    Frame1.Caption = "Options";
    optBaudot45.Caption = "Baudot - 45.45 baud";
    optBaudot50.Caption = "Baudot - 50 baud";
    optBaudot75.Caption = "Baudot - 75 baud";
    optBaudot110.Caption = "Baudot - 110 baud";
    Frame2.Caption = "Encoding";
    optPcm16.Caption = "16-bit PCM";
    optMuLaw.Caption = "8-bit µ-law";
    optALaw.Caption = "8-bit A-law";
    cmdCreateAlphabet.Caption = "Create Alphabet";
    cmdExit.Caption = "Exit";
    lblWaiting.Caption = "";
    Form_Load();
}

bool frmConstructAlphabet::chooseRate(double rate) {
    bool found = false;
    for (size_t i = 0; i < std::size(kRateOptions); ++i) {
        const bool chosen = tty::kRateTable[i].baud == rate;
        (this->*kRateOptions[i]).Value = chosen;
        found = found || chosen;
    }
    return found;
}

void frmConstructAlphabet::Form_Load() {
    optBaudot45.Value = true;
    optBaudot50.Value = optBaudot75.Value = optBaudot110.Value = false;
    optPcm16.Value = true;
    optMuLaw.Value = optALaw.Value = false;
}

void frmConstructAlphabet::AppendTic(int bSpace) {
    const char* tic = bSpace ? "spacetic.wav" : "marktic.wav";
    commandLine_ += std::string(" ") + tic;
    ticArgs_.push_back(tic);
}

void frmConstructAlphabet::cmdCreateAlphabet_Click() {
    failed_ = false;
    std::optional<platform::WorkingFolderLock> lock;
    lock.emplace(forms::waitingNotice(host_, lblWaiting.Caption));
    lblWaiting.Caption.clear(); // the lock is held: nothing waits any more
    host_.setBusy(true);
    std::optional<platform::RuntimeError> error;
    platform::runStep([&](const platform::RuntimeError& e) { error = e; },
                      [&] {
                          // The tics are read and the character files written in the working
                          // folder.
                          const std::string folder = platform::workingFolder();
                          error = build(folder);
                      });
    // The closing box waits on the user, not on the folder.
    lock.reset();
    host_.setBusy(false);
    if (error) {
        // "Done." only when the files were written.
        failed_ = true;
        host_.messageBox(
            platform::errorReport(*error, "cmdCreateAlphabet_Click", "frmConstructAlphabet"));
        return;
    }
    host_.messageBox(platform::text::kDone);
    if (onBuilt)
        onBuilt(builtRate_);
}

std::optional<platform::RuntimeError> frmConstructAlphabet::build(const std::string& folder) {
    const std::vector<std::string> names = builtFileNames();
    StagedSet::recoverLeftovers(folder, names);
    StagedSet staged(folder);

    // Without a chosen rate the tics in place are used again.
    std::string spaceTic = "spacetic.wav", markTic = "marktic.wav";
    builtRate_ = 0;
    for (size_t i = 0; i < std::size(kRateOptions); ++i) {
        if ((this->*kRateOptions[i]).Value) {
            const tty::Rate& rate = tty::kRateTable[i];
            spaceTic = std::string("spacetic") + rate.ticName + "baud.wav";
            markTic = std::string("marktic") + rate.ticName + "baud.wav";
            builtRate_ = rate.baud;
            break;
        }
    }
    // Without a chosen encoding the set is 16-bit PCM, as the tics are.
    SetEncoding encoding = SetEncoding::Pcm16;
    for (const auto& [option, value] : kEncodings)
        if ((this->*option).Value)
            encoding = value;
    const auto encode = [encoding](const std::string& bytes, const std::string& from) {
        return encodeWave(bytes, encoding, from);
    };
    // The tics are encoded once; segjoin then joins their bytes as they are.
    staged.copyIn(folder + "/" + spaceTic, "spacetic.wav", encode);
    staged.copyIn(folder + "/" + markTic, "marktic.wav", encode);
    // The blank and the silences come from the program folder's untouched originals, never
    // from the working folder's copies, which an earlier build may have encoded: any encoding
    // can be built again from them, 16-bit PCM byte for byte.
    std::vector<std::pair<std::string, std::string>> silences;
    for (const std::string& name : platform::programFileNames({platform::FileRole::Silence}))
        silences.emplace_back(
            name, staged.copyIn(platform::programFolder() + "/" + originalOf(name), name, encode));

    // segjoin lies in the program folder, whichever folder the set is built for.
    const std::string segjoin = platform::programFolder() + "/segjoin";
    CurrentFolderBack back(folder); // left before the temporary folder is removed
    platform::changeFolder(staged.path());

    const std::span<const tty::baudot::Code> codes = tty::baudot::codes();
    const int total = static_cast<int>(codes.size());
    int failedRuns = 0;
    std::string firstFailed;
    for (int i = 0; i < total; ++i) {
        const tty::baudot::Code& c = codes[static_cast<size_t>(i)];
        host_.progress("alphabet: " + std::to_string(i + 1) + "/" + std::to_string(total) + " " +
                       c.file);
        commandLine_ = "segjoin";
        ticArgs_.clear();
        for (const char* e = c.elements; *e; ++e)
            AppendTic(*e == 'S' ? 1 : 0);
        commandLine_ += std::string(" ") + c.file;

        // A failed run is counted, not shown: one bad tic fails every run, and the user is
        // told once. The other runs go on, so that the count says how much failed.
        std::vector<std::string> argv{segjoin};
        argv.insert(argv.end(), ticArgs_.begin(), ticArgs_.end());
        argv.push_back(c.file);
        int status = -1;
        try {
            status = platform::runHidden(argv);
        } catch (const platform::RuntimeError&) {
            status = -1; // segjoin could not even start
        }
        if (status != 0) {
            if (failedRuns++ == 0)
                firstFailed = c.file;
            continue;
        }
        if (c.figureFile)
            staged.copyIn(staged.path() + "/" + c.file, c.figureFile);
    }
    if (failedRuns > 0)
        return platform::RuntimeError(
            platform::err::SegjoinFailed,
            platform::text::kSegjoinCouldNotBuild + std::to_string(failedRuns) + " of the " +
                std::to_string(total) + " character files, the first was " + firstFailed);
    // A silence that is the install's own again follows the install after an upgrade; an
    // encoded one stays as built.
    platform::recordInstalledCopies(folder, silences);
    staged.commit(names);
    return std::nullopt;
}

void frmConstructAlphabet::cmdExit_Click() {
    host_.closeForm(*this);
}

} // namespace alphabet
