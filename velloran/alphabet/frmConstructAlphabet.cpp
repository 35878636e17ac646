#include "frmConstructAlphabet.h"

#include "Errors.h"
#include "Process.h"
#include "ProgramFolder.h"
#include "Step.h"
#include "SystemTexts.h"
#include "WorkingFolder.h"
#include "WorkingFolderLock.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace alphabet {
namespace {

struct Rate {
    forms::OptionButton frmConstructAlphabet::*option;
    const char* spaceTic;
    const char* markTic;
};

const Rate kRates[] = {
    {&frmConstructAlphabet::optBaudot45, "spacetic45baud.wav", "marktic45baud.wav"},
    {&frmConstructAlphabet::optBaudot50, "spacetic50baud.wav", "marktic50baud.wav"},
    {&frmConstructAlphabet::optBaudot75, "spacetic75baud.wav", "marktic75baud.wav"},
    {&frmConstructAlphabet::optBaudot110, "spacetic110baud.wav", "marktic110baud.wav"},
};

// ITA2 with the US TTY figures: each character's elements from start to stop (S space,
// M mark), and the figure that shares its code.
struct Character {
    const char* file;
    const char* elements;
    const char* figure; // null: no figure file
};

const Character kCharacters[] = {
    {"a.wav", "SMMSSSMM", "dash.wav"},      {"b.wav", "SMSSMMMM", "question.wav"},
    {"c.wav", "SSMMMSMM", "colon.wav"},     {"d.wav", "SMSSMSMM", "dollar.wav"},
    {"e.wav", "SMSSSSMM", "3.wav"},         {"f.wav", "SMSMMSMM", "exclamation.wav"},
    {"g.wav", "SSMSMMMM", "and.wav"},       {"h.wav", "SSSMSMMM", "pound.wav"},
    {"i.wav", "SSMMSSMM", "8.wav"},         {"j.wav", "SMMSMSMM", "singlequote.wav"},
    {"k.wav", "SMMMMSMM", "leftparen.wav"}, {"l.wav", "SSMSSMMM", "rightparen.wav"},
    {"m.wav", "SSSMMMMM", "period.wav"},    {"n.wav", "SSSMMSMM", "comma.wav"},
    {"o.wav", "SSSSMMMM", "9.wav"},         {"p.wav", "SSMMSMMM", "0.wav"},
    {"q.wav", "SMMMSMMM", "1.wav"},         {"r.wav", "SSMSMSMM", "4.wav"},
    {"s.wav", "SMSMSSMM", nullptr},         {"t.wav", "SSSSSMMM", "5.wav"},
    {"u.wav", "SMMMSSMM", "7.wav"},         {"v.wav", "SSMMMMMM", "semicolon.wav"},
    {"w.wav", "SMMSSMMM", "2.wav"},         {"x.wav", "SMSMMMMM", "slash.wav"},
    {"y.wav", "SMSMSMMM", "6.wav"},         {"z.wav", "SMSSSMMM", "quote.wav"},
    {"space.wav", "SSSMSSMM", nullptr},     {"LTRS.wav", "SMMMMMMM", nullptr},
    {"FIGS.wav", "SMMSMMMM", nullptr},
};

// Copies a file over another; throws the error the user sees when it cannot.
void copyOver(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(from, ec))
        throw platform::makeError(platform::err::FileNotFound);
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        throw platform::errorFromErrno(ec.value());
}

} // namespace

std::vector<std::string> SegmentFileNames() {
    std::vector<std::string> names;
    for (const Character& c : kCharacters)
        names.push_back(c.file);
    for (const Character& c : kCharacters)
        if (c.figure)
            names.push_back(c.figure);
    return names;
}

frmConstructAlphabet::frmConstructAlphabet(forms::Host& host) : host_(host) {
    Caption = "Construct Alphabet";
    Frame1.Caption = "Options";
    optBaudot45.Caption = "Baudot - 45.45 baud";
    optBaudot50.Caption = "Baudot - 50 baud";
    optBaudot75.Caption = "Baudot - 75 baud";
    optBaudot110.Caption = "Baudot - 110 baud";
    cmdCreateAlphabet.Caption = "Create Alphabet";
    cmdExit.Caption = "Exit";
    Form_Load();
}

void frmConstructAlphabet::Form_Load() {
    optBaudot45.Value = true;
    optBaudot50.Value = optBaudot75.Value = optBaudot110.Value = false;
}

void frmConstructAlphabet::AppendTic(int bSpace) {
    const char* tic = bSpace ? "spacetic.wav" : "marktic.wav";
    commandLine_ += std::string(" ") + tic;
    ticArgs_.push_back(tic);
}

void frmConstructAlphabet::report(const platform::RuntimeError& e) {
    failed_ = true;
    host_.messageBox(platform::errorReport(e, "cmdCreateAlphabet_Click", "frmConstructAlphabet"));
}

void frmConstructAlphabet::cmdCreateAlphabet_Click() {
    failed_ = false;
    auto step = [this](auto&& work) {
        platform::runStep([this](const platform::RuntimeError& e) { report(e); }, work);
    };

    std::optional<platform::WorkingFolderLock> lock;
    lock.emplace(platform::waitingNotice(host_));
    host_.setBusy(true);
    // The tics are read and the character files written in the working folder.
    std::string folder;
    step([&] {
        folder = platform::workingFolder();
        platform::changeFolder(folder);
    });

    for (const Rate& rate : kRates) {
        if ((this->*rate.option).Value) {
            step([&] { copyOver(rate.spaceTic, "spacetic.wav"); });
            step([&] { copyOver(rate.markTic, "marktic.wav"); });
            break;
        }
    }

    const int total = static_cast<int>(std::size(kCharacters));
    int failedRuns = 0;
    std::string firstFailed;
    for (int i = 0; i < total; ++i) {
        const Character& c = kCharacters[i];
        host_.progress("alphabet: " + std::to_string(i + 1) + "/" + std::to_string(total) + " " +
                       c.file);
        commandLine_ = "segjoin";
        ticArgs_.clear();
        for (const char* e = c.elements; *e; ++e)
            AppendTic(*e == 'S' ? 1 : 0);
        commandLine_ += std::string(" ") + c.file;

        // A failed run is counted, not shown: one missing tic fails every run, and the user
        // is told once, below.
        int status = 0;
        step([&] {
            std::vector<std::string> argv{platform::programFolder() + "/segjoin"};
            argv.insert(argv.end(), ticArgs_.begin(), ticArgs_.end());
            argv.push_back(c.file);
            try {
                status = platform::runHidden(argv);
            } catch (const platform::RuntimeError&) {
                status = -1; // segjoin could not even start
            }
        });
        if (status != 0) {
            if (failedRuns++ == 0)
                firstFailed = c.file;
            continue; // its figure would only get a stale copy
        }
        if (c.figure)
            step([&] { copyOver(c.file, c.figure); });
    }
    // The closing boxes wait on the user, not on the folder.
    lock.reset();
    if (failedRuns > 0)
        report(platform::RuntimeError(
            platform::err::SegjoinFailed,
            platform::text::kSegjoinCouldNotBuild + std::to_string(failedRuns) + " of the " +
                std::to_string(total) + " character files, the first was " + firstFailed));

    host_.setBusy(false);
    host_.messageBox(platform::text::kDone);
}

void frmConstructAlphabet::cmdExit_Click() {
    host_.closeForm(*this);
}

} // namespace alphabet
