/*
 * Runs the program's commands: runCommandLine picks one by the first argument, and each command
 * parses the rest itself. The commands that build drive the window classes directly, setting their
 * fields and calling their click handlers, with a ConsoleHost in place of a desktop. Results that
 * a script may read go to out; messages, counts and progress go to err. Wrong usage and a request
 * for help leave a command as exceptions, which runCommandLine turns into text and an exit status.
 * Builds run in the working folder, so the paths in the arguments are made absolute before they
 * reach a form.
 */
#include "CommandLine.h"

#include "AlphabetStatus.h"
#include "BatchRun.h"
#include "ConsoleHost.h"
#include "Errors.h"
#include "FileBytes.h"
#include "Listen.h"
#include "OutputGuard.h"
#include "PromptBackup.h"
#include "Rates.h"
#include "SiteSettings.h"
#include "Text.h"
#include "TextFile.h"
#include "Version.h"
#include "WorkingFolder.h"
#include "frmImportFromCSV.h"
#include "frmImportVantorPrompts.h"
#include "frmMain.h"
#include "frmSplashScreen.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace cli {
namespace {

// Carries a command line mistake up to runCommandLine, which answers it with the usage text and
// kExitUsage. It is also a std::exception, so its handler must stand before the general one, or a
// mistake would end as kExitFailed without the usage.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "COMMAND --help": the command's usage is printed instead of running it.
struct HelpAsked {};

// Text as the input box would hold it, from the bytes of a text file or of the command line's
// words: UTF-8, else Windows-1252, lines joined by CR LF, no final line end.
std::string asInputText(const std::string& raw) {
    const std::string text = platform::decodeTextFile(raw);
    std::string out;
    // A CR LF pair counts as one line end, and so does a lone CR or a lone LF. For
    // "A\nB\rC\r\n\r\n" this loop gives "A\r\nB\r\nC\r\n\r\n", and the trimming after it leaves
    // "A\r\nB\r\nC".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    // Drops final line ends, however many there are, but keeps blank lines inside the text. Text
    // made of line ends alone becomes empty.
    while (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0)
        out.resize(out.size() - 2);
    return out;
}

// Why a file that a message already names could not be used: the catalogue's description, and
// the system's reason where a system call failed ("File not found (No such file or directory)").
std::string whyNot(const platform::RuntimeError& e) {
    return e.systemError() != 0
               ? e.description() + " (" + platform::systemReason(e.systemError()) + ")"
               : e.description();
}

// The bytes of --text-file: the named file, or standard input for "-". A failure names the
// file, and a folder is called one.
std::string readTextFile(const std::string& path, int inputFd) {
    // A file that is really named "-" can still be given as "./-".
    if (path == "-") {
        std::string bytes;
        // The result is an errno value, 0 on success. The exception thrown here is no UsageError,
        // so the command ends with kExitFailed and without the usage text.
        if (const int e = platform::readAllBytes(inputFd, bytes))
            throw std::runtime_error("cannot read the text from standard input: " +
                                     whyNot(platform::errorFromErrno(e)));
        return bytes;
    }
    try {
        return platform::readFileBytes(path);
    } catch (const platform::RuntimeError& e) {
        // With an error code the folder test does not throw inside this handler: when it fails too
        // it yields false, and the message falls back to the reason for the failed read.
        std::error_code ec;
        throw std::runtime_error(
            "cannot read the text file " + path + ": " +
            (std::filesystem::is_directory(path, ec) ? "it is a folder" : whyNot(e)));
    }
}

// Progress lines are for a person watching: only when the messages go to a terminal.
bool onTerminal(const std::ostream& err) {
    // The address comparison matters: a caller that passes another stream gets no progress lines,
    // even when the process's own standard error is a terminal.
    return &err == &std::cerr && ::isatty(STDERR_FILENO);
}

// The log that a batch created, for a script to find; nothing when none was written.
void printCreatedLog(std::ostream& out) {
    const std::string log = batch::CreatedBatchLog();
    if (!log.empty())
        out << log << "\n";
}

// A command that builds needs its working folder: one that cannot be made or written is
// reported once, up front, rather than by every step that would use it.
bool haveWorkingFolder(std::ostream& err) {
    // The returned path is dropped, because the call is made for its failure. A false result means
    // that the message is already written, so callers just return kExitFailed.
    try {
        platform::workingFolder();
        return true;
    } catch (const platform::RuntimeError& e) {
        err << "velloran: " << e.detail() << "\n";
        return false;
    }
}

// Returns the argument after args[i] and leaves i on it, so the caller's loop steps past both. The
// value is taken as it stands, even with a leading dash: "-o --verify" names an output "--verify"
// and does not switch verifying on.
std::string value(const std::vector<std::string>& args, size_t& i) {
    if (i + 1 >= args.size())
        throw UsageError("option " + args[i] + " needs a value");
    return args[++i];
}

// --verify and --tty-rate, which the building commands share. The rate holds for the run
// alone: the stored one (the window's TTY Rate menu) is left as it is. Verifying is asked for
// each run, whatever the window's menu item says, so that a script's exit status means the same
// on every machine.
struct Checking {
    bool verify = false;
    // Empty when --tty-rate was not given; applyTo then leaves the main window's rate alone.
    std::optional<double> rate;

    // True when args[i] is one of these options; takes its value.
    bool take(const std::vector<std::string>& args, size_t& i) {
        if (args[i] == "--verify") {
            verify = true;
            return true;
        }
        // Any other argument is left to the caller, with i where it was. After a true result i may
        // have moved on to the rate, so the caller must not look at args[i] again.
        if (args[i] != "--tty-rate")
            return false;
        const std::string text = value(args, i);
        // The site's own list is stricter than kRates, which alphabet and decode use: by the usage
        // text they know 75 and 110, while here 45.45 and 50 are the choices.
        rate = tty::parseRate(text, tty::kSiteRates);
        if (!rate)
            throw UsageError("unknown TTY rate " + text + " (use " +
                             tty::rateList(tty::kSiteRates) + ")");
        return true;
    }
    void applyTo(construction::frmMain& main) const {
        // Assigned even when false, so that a tick in the window's menu does not carry over into
        // this run. Where the main window is started up, its Form_Load must come before this call,
        // or it could undo both settings.
        main.mnuVerifyPrompts.Checked = verify;
        if (rate)
            main.setTtyRate(*rate);
    }
};

// Builds one prompt by filling in the main window and clicking its construct button. Arguments,
// text, working folder and output path are each dealt with before the window exists, so a refusal
// at any of those points leaves nothing half built. The exit status comes from the form's last
// outcome, not from the printed diagnostics.
int runBuild(const std::vector<std::string>& args, int inputFd, std::ostream& out,
             std::ostream& err) {
    Checking checking;
    std::string output, textFile;
    bool translate = true, haveTextFile = false;
    std::vector<std::string> words;
    bool endOfOptions = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A word is anything after "--", an empty argument, one without a leading dash, or a lone
        // "-". So "build -- -5 DEGREES" gives the words "-5" and "DEGREES", where "build -5
        // DEGREES" fails as an unknown option.
        if (endOfOptions || a.empty() || a[0] != '-' || a == "-") {
            words.push_back(a);
        } else if (a == "--") {
            endOfOptions = true;
        } else if (a == "-o" || a == "--output") {
            output = value(args, i);
        } else if (a == "--no-translation") {
            translate = false;
        } else if (a == "--text-file") {
            textFile = value(args, i);
            // Kept apart from the name, so that an empty name still counts as a given option and
            // is not taken for text given as words.
            haveTextFile = true;
        } else if (checking.take(args, i)) {
        } else if (a == "--help") {
            throw HelpAsked{};
        } else {
            throw UsageError("unknown option " + a);
        }
    }
    // Tested after the loop, so the order of the words and the option does not matter. Neither of
    // them is allowed, and the text is then empty.
    if (haveTextFile && !words.empty())
        throw UsageError("give the text either as words or with --text-file, not both");

    // Words are text as a text file is: the same decoding, the same line ends.
    std::string raw;
    if (haveTextFile) {
        raw = readTextFile(textFile, inputFd);
    } else {
        // One space goes between words, whatever spacing the shell removed: the arguments HELLO
        // and WORLD give "HELLO WORLD". Quoted text arrives as one word and keeps its own spaces.
        for (size_t i = 0; i < words.size(); ++i)
            raw += (i ? " " : "") + words[i];
    }
    const std::string text = asInputText(raw);
    // A relative output path belongs to the caller's folder; the construction itself works in
    // the working folder.
    if (!output.empty())
        output = std::filesystem::absolute(output).lexically_normal().string();
    // Comes after parsing and reading, so a mistyped option or an unreadable text file is reported
    // without the working folder being made first.
    if (!haveWorkingFolder(err))
        return kExitFailed;
    // An output that may not be written is refused before anything is done.
    if (!output.empty()) {
        // The refusal is returned and not thrown; an empty result lets the build go on. Without -o
        // there is no path to test here, and the form keeps its own file name.
        if (const std::optional<platform::RuntimeError> refusal =
                construction::outputRefusal(output)) {
            err << "velloran: " << refusal->detail() << "\n";
            return kExitFailed;
        }
    }

    ConsoleHost host(err);
    host.showProgress = onTerminal(err); // says so when it waits for another construction
    construction::frmMain form(host);
    form.Form_Load(false);
    // The options go in after Form_Load, so they have the last word over whatever start-up puts
    // into the fields.
    if (!output.empty())
        form.txtOutputFileName.Text = output;
    form.mnuApplyTranslationTable.Checked = translate;
    checking.applyTo(form);
    form.txtInputText.Text = text;
    form.cmdConstructWavFromString_Click();

    // Printed for a failed build as well, since the diagnostics tell what happened. The text box's
    // CR LF line ends become LF for the terminal or a pipe.
    out << platform::replaceAll(form.txtDiag.Text, "\r\n", "\n") << std::flush;
    // A file may exist and the command still fail: built together with misread gives kExitFailed,
    // so a script does not take a prompt that failed its check for a good one.
    const auto& outcome = form.lastOutcome();
    return outcome.built && !outcome.failed && !outcome.skipped && !outcome.misread ? kExitOk
                                                                                    : kExitFailed;
}

// The working folder's segment set as decoding finds it; exit status 1 when its rate is not
// known.
int printAlphabetStatus(std::ostream& out, std::ostream& err) {
    if (!haveWorkingFolder(err))
        return kExitFailed;
    try {
        const alphabet::AlphabetStatus status =
            alphabet::ReadAlphabetStatus(platform::workingFolder());
        // The line is printed before the rate is judged, so an unknown rate still gets its
        // description on out along with kExitFailed.
        out << alphabet::StatusLine(status) << "\n";
        return status.rate ? kExitOk : kExitFailed;
    } catch (const platform::RuntimeError& e) {
        err << "velloran: the alphabet cannot be read: " << e.detail() << "\n";
        return kExitFailed;
    }
}

int runAlphabet(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // The defaults are kept as text, so they pass through the same checks as typed values.
    std::string rate = "45.45", encoding = "pcm16";
    bool status = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--rate")
            rate = value(args, i);
        else if (args[i] == "--encoding")
            encoding = value(args, i);
        else if (args[i] == "--status")
            status = true;
        else if (args[i] == "--help")
            throw HelpAsked{};
        else
            throw UsageError("unknown argument " + args[i]);
    }
    if (status) {
        // args[0] is the command itself, so --status alone makes two arguments. "alphabet --status
        // --rate 50" makes four and is refused, which keeps a status request from looking like a
        // rebuild.
        if (args.size() != 2)
            throw UsageError("--status takes no other option");
        return printAlphabetStatus(out, err);
    }

    ConsoleHost host(err);
    construction::frmMain main(host);
    main.Form_Load(false);
    alphabet::frmConstructAlphabet& form = main.alphabetForm();
    // Loaded before the rate and encoding are chosen, so that loading cannot overwrite the
    // choices.
    form.Form_Load();
    const std::optional<double> chosen = tty::parseRate(rate, tty::kRates);
    // The rate has to be in the known list and also be accepted by the form; either refusal gives
    // the same usage error.
    if (!chosen || !form.chooseRate(*chosen))
        throw UsageError("unknown rate " + rate + " (use " + tty::rateList(tty::kRates) + ")");
    // One comparison for each button means that at most one of them is on. A name that matches
    // none, "PCM16" in capitals included, leaves all three off, and that is what the next test
    // catches.
    form.optPcm16.Value = encoding == "pcm16";
    form.optMuLaw.Value = encoding == "ulaw";
    form.optALaw.Value = encoding == "alaw";
    if (!form.optPcm16.Value && !form.optMuLaw.Value && !form.optALaw.Value)
        throw UsageError("unknown encoding " + encoding + " (use pcm16, ulaw or alaw)");

    if (!haveWorkingFolder(err))
        return kExitFailed;
    host.showProgress = onTerminal(err);
    form.cmdCreateAlphabet_Click();
    // Comes after the click and before anything else is written to err, so that a following
    // message does not land on the progress line.
    host.endProgressLine();
    return form.lastBuildFailed() ? kExitFailed : kExitOk;
}

// The windows a batch runs in on the command line: the main window started up as the window
// starts it, and the progress window. A Yes/No question is answered by its title.
struct BatchSession {
    // loadMain false leaves out the main window's start-up (and its settings write): for a
    // run that builds nothing.
    BatchSession(std::ostream& err, bool translate, const Checking& checking,
                 std::function<bool(const std::string& title)> answerFor, bool loadMain = true)
        : host(err), main(host) {
        host.showProgress = onTerminal(err);
        // The question's wording is ignored and its title decides, so the titles compared by the
        // callers must stay the same constants that the forms use.
        host.answerYesNo = [answerFor = std::move(answerFor)](const std::string&,
                                                              const std::string& title) {
            return answerFor(title);
        };
        if (loadMain)
            main.Form_Load(false);
        // Set even when start-up was left out, so a dry run works under the same options as the
        // run it previews.
        main.mnuApplyTranslationTable.Checked = translate;
        checking.applyTo(main);
    }
    // The order of these members matters: main is constructed with host, so host must be declared
    // first; it is then also destroyed after main.
    ConsoleHost host;
    construction::frmMain main;
    batch::frmSplashScreen splash;
};

// Reads the whole CSV file first, then hands its bytes to the import form and clicks through it as
// a user would. The exit status is strict: it is kExitOk when the run completed and each row gave
// a built prompt.
int runImportCsv(const std::vector<std::string>& args, int inputFd, std::ostream& out,
                 std::ostream& err) {
    bool translate = true, viewLog = false;
    Checking checking;
    std::vector<std::string> files;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--no-translation")
            translate = false;
        else if (a == "--view-log")
            viewLog = true;
        else if (checking.take(args, i))
            continue;
        else if (a == "--help")
            throw HelpAsked{};
        else if (!a.empty() && a[0] == '-' && a != "-")
            throw UsageError("unknown option " + a);
        else
            files.push_back(a);
    }
    // Any argument with a leading dash, except "-" itself, was refused as an option above, and
    // there is no "--" here. A file named "-list.csv" is therefore given as "./-list.csv".
    if (files.size() != 1)
        throw UsageError("import-csv takes one CSV file");
    // The file is read once, here: standard input ("-") or a pipe can be read only once. Its
    // relative FILE names then belong to the current folder.
    const bool standardInput = files[0] == "-";
    const std::string csvPath =
        standardInput ? "-" : std::filesystem::absolute(files[0]).lexically_normal().string();
    // Worded to follow "the CSV file" in the message below: "the CSV file from standard input is
    // empty".
    const std::string shownPath = standardInput ? "from standard input" : csvPath;
    std::string bytes;
    if (standardInput) {
        if (const int e = platform::readAllBytes(inputFd, bytes)) {
            err << "velloran: cannot read the CSV file from standard input: "
                << whyNot(platform::errorFromErrno(e)) << "\n";
            return kExitFailed;
        }
    } else {
        try {
            bytes = platform::readFileBytes(csvPath);
        } catch (const platform::RuntimeError& e) {
            std::error_code ec;
            err << "velloran: cannot read the CSV file " << csvPath
                << (std::filesystem::is_directory(csvPath, ec) ? " (it is a folder)"
                                                               : ": " + whyNot(e))
                << "\n";
            return kExitFailed;
        }
    }
    // Catches a file of no bytes at all. One that holds a blank line or a wrong header goes on to
    // TakeCsvFile, which judges the first line.
    if (bytes.empty()) {
        err << "velloran: the CSV file " << shownPath << " is empty: its first line must be "
            << batch::text::kCsvHeader << "\n";
        return kExitFailed;
    }
    if (!haveWorkingFolder(err))
        return kExitFailed;

    // Without --view-log the log question gets No, and a question with any other title gets No in
    // both cases.
    BatchSession session(err, translate, checking, [viewLog](const std::string& title) {
        return title == batch::text::kViewLogTitle && viewLog;
    });
    ConsoleHost& host = session.host;
    construction::frmMain& main = session.main;
    batch::frmImportFromCSV form(host, main, session.splash);
    // The click handler takes no form, so registering is how main learns of this one; it has to
    // come before the click.
    main.registerForm(form);
    main.cmdImportPromptsFromCSV_Click();

    // Takes the bytes read above and not just the path, because standard input cannot be read a
    // second time. The path goes along for the relative FILE names.
    if (!form.TakeCsvFile(csvPath, bytes))
        return kExitFailed; // the header message said why
    form.cmdCreatePrompts_Click();
    host.endProgressLine();
    // Done before the result is judged, so a failed run also tells a script where its log is.
    printCreatedLog(out);
    // Comparing built with rows catches a row that was neither built nor counted as failed or
    // invalid: with 10 rows, 9 built and no failures the status is still kExitFailed. The
    // voicemail conversion is more lenient and accepts skipped prompts.
    const auto& run = form.lastRun();
    return run.completed && run.invalid == 0 && run.failed == 0 && run.built == run.rows
               ? kExitOk
               : kExitFailed;
}

// Puts back what a --backup run saved, and says what it did.
int restoreVantorBackup(const std::string& folder, std::ostream& out, std::ostream& err) {
    // Needs no window and no working folder: the backup folder is all it goes by. The report keeps
    // successes and failures apart, so what was put back is listed even when other files failed,
    // and a single failure is enough for kExitFailed.
    const batch::RestoreReport report = batch::RestorePromptBackup(folder);
    for (const std::string& line : report.done)
        out << line << "\n";
    for (const std::string& line : report.failures)
        err << "velloran: " << line << "\n";
    err << "velloran: " << report.restored << " restored, " << report.removed << " removed, "
        << report.failures.size() << " could not be restored\n";
    return report.failures.empty() ? kExitOk : kExitFailed;
}

// The configured items as --language matches them: each as written (quoted, so that a blank
// shows) and the prompt folder it resolves to.
void listConfiguredItems(const batch::frmImportVantorPrompts& form, std::ostream& err) {
    // The codes stand one per list item, so the same index serves folderCodeOf.
    const auto& codes = form.configuredCodes();
    for (size_t i = 0; i < codes.size(); ++i)
        err << "velloran:   \"" << codes[i] << "\" converts the folder " << form.folderCodeOf(i)
            << "\n";
}

// Converts, previews, lists or restores, depending on the options. The order of the steps matters:
// restoring leaves before any window is made, the language is chosen before the backup because the
// backup is given that language's folders, and the backup or dry run is attached to the form
// before Create Prompts is clicked.
int runVantorPrompts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string language, backupFolder, restoreFolder;
    bool forceEnx = false, translate = true, yes = false, viewLog = false, list = false,
         dryRun = false, haveLanguage = false;
    Checking checking;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The empty branch is deliberate: take has already stored the option and moved i past its
        // value.
        if (checking.take(args, i)) {
        } else if (a == "--language") {
            language = value(args, i);
            // Lets --language with an empty value be looked up and refused below; without the flag
            // it would look like no option and the default language would be converted in place.
            haveLanguage = true;
        } else if (a == "--force-enx") {
            forceEnx = true;
        } else if (a == "--no-translation") {
            translate = false;
        } else if (a == "--yes") {
            yes = true;
        } else if (a == "--view-log") {
            viewLog = true;
        } else if (a == "--list-languages") {
            list = true;
        } else if (a == "--dry-run") {
            dryRun = true;
        } else if (a == "--backup") {
            backupFolder = value(args, i);
            // Further down an empty name stands for "no backup", so accepting one here would
            // replace prompts without saving them. --restore refuses an empty value for a like
            // reason: the command would go on to convert.
            if (backupFolder.empty())
                throw UsageError("--backup needs a folder");
        } else if (a == "--restore") {
            restoreFolder = value(args, i);
            if (restoreFolder.empty())
                throw UsageError("--restore needs a folder");
        } else if (a == "--help") {
            throw HelpAsked{};
        } else {
            throw UsageError("unknown argument " + a);
        }
    }
    if (!restoreFolder.empty()) {
        // The command, --restore and its folder make exactly three arguments; anything more is
        // refused before a file is touched.
        if (args.size() != 3)
            throw UsageError("--restore takes no other option");
        return restoreVantorBackup(restoreFolder, out, err);
    }
    if (dryRun && !backupFolder.empty())
        throw UsageError("--dry-run writes nothing, so it takes no --backup");
    // A dry run writes nothing, the working folder included: it neither makes nor seeds it.
    if (!dryRun && !list && !haveWorkingFolder(err))
        return kExitFailed;

    BatchSession session(
        err, translate, checking,
        [yes, viewLog](const std::string& title) {
            // Without --yes the warning is answered No. A run that ends at its checks leaves
            // started false, and the command then returns kExitFailed.
            if (title == batch::text::kWarningTitle)
                return yes;
            return title == batch::text::kViewLogTitle && viewLog;
        },
        !dryRun);
    ConsoleHost& host = session.host;
    construction::frmMain& main = session.main;
    batch::frmImportVantorPrompts form(host, main, session.splash);
    main.registerForm(form);
    main.mnuVantorPrompts_Click();
    if (!form.Loaded)
        return kExitFailed; // no configured language; the message said so

    const auto& codes = form.configuredCodes();
    if (list) {
        for (size_t i = 0; i < codes.size(); ++i) {
            // Selecting an item and calling the click handler go together: the prompt path printed
            // below belongs to the selected language, and the handler is called by hand here.
            form.cmbLanguages.ListIndex = static_cast<int>(i);
            form.cmbLanguages_Click();
            out << form.folderCodeOf(i) << "\t" << form.cmbLanguages.Items[i] << "\t"
                << form.cmbLanguages.ItemData[i] << "\t" << form.txtPromptPath.Text << "\n";
        }
        return kExitOk;
    }
    // A language is chosen by the folder it converts, exactly as --list-languages prints it:
    // items that resolve to one folder are one language.
    if (haveLanguage) {
        // An exact match, so a code in another case or with an added blank is not found. Of
        // several items that resolve to the same folder, the first is taken.
        const int item = form.itemForFolder(language);
        if (item < 0) {
            err << "velloran: no configured language converts the folder " << language
                << "; the configured items:\n";
            listConfiguredItems(form, err);
            return kExitFailed;
        }
        form.cmbLanguages.ListIndex = item;
        form.cmbLanguages_Click();
    }
    // Without --language this is the item that loading the form selected. The cast relies on there
    // being a selection, since -1 would become a huge index.
    const size_t item = static_cast<size_t>(form.cmbLanguages.ListIndex);
    err << "velloran: " << (dryRun ? "would convert " : "converting ")
        << form.cmbLanguages.Items[item] << " (" << form.folderCodeOf(item)
        << "): " << form.txtPromptPath.Text << " and " << form.defaultConfigurationPath() << "\n";

    std::optional<batch::PromptBackup> backup;
    if (!backupFolder.empty()) {
        try {
            // Built before the click, so a backup folder that cannot be used ends the command
            // while the prompts are still untouched.
            backup.emplace(
                backupFolder, form.root(),
                std::vector<std::string>{form.txtPromptPath.Text, form.defaultConfigurationPath()});
        } catch (const platform::RuntimeError& e) {
            err << "velloran: " << e.what() << "\n";
            return kExitFailed;
        }
        // The form holds a plain pointer, so backup is declared at function level and must stay
        // alive until the click below has returned.
        form.setBackup(&*backup);
    }
    // Declared outside the block because the callbacks hold references to both counters and are
    // called later, from cmdCreatePrompts_Click.
    long toReplace = 0, toCreate = 0;
    if (dryRun) {
        batch::VantorDryRun plan;
        plan.onPrompt = [&](const std::string& recording, bool exists, const std::string& text) {
            // The conditional yields the counter itself and not a copy, so the increment reaches
            // toReplace or toCreate.
            ++(exists ? toReplace : toCreate);
            out << (exists ? "replace\t" : "create\t") << recording << "\t" << text << "\n";
        };
        plan.onProblem = [&](const std::string& line) { err << "velloran: " << line << "\n"; };
        form.setDryRun(std::move(plan));
    }
    form.chkForceENX.Value = forceEnx;
    form.cmdCreatePrompts_Click();
    host.endProgressLine();
    const auto& run = form.lastRun();
    // Leaves before any summary is printed: a run that did not start has no counts worth showing.
    if (!run.started)
        return kExitFailed;
    if (dryRun) {
        // Skipped is what remains of the section lines read: with 12 prompts, 9 to replace and 1
        // to create, it shows 2. Prompts with an invalid name or no text line fall into that
        // number too, and succeeded() still turns them into kExitFailed.
        err << "velloran: dry run: " << run.promptCounter << " prompts: " << toReplace
            << " to replace, " << toCreate << " to create, "
            << run.promptCounter - toReplace - toCreate << " skipped; nothing was changed\n";
        return run.succeeded() ? kExitOk : kExitFailed;
    }
    // The log's path is the one thing a real run prints on out here; the backup folder and the
    // summary go to err, so a script can take the output as the path.
    printCreatedLog(out);
    if (backup)
        err << "velloran: originals saved in " << backup->folder() << "\n";
    err << "velloran: " << run.summary() << "\n";
    // A prompt that the dictionary skips, or one with an empty text, does not spoil the status. A
    // failed or invalid prompt does, and so does a folder that could not be read.
    return run.succeeded() ? kExitOk : kExitFailed;
}

// Prints the text a TTY would print from each file. One file: the text alone; several: a
// "FILE: TEXT" line each.
int runDecode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Decodes the files one after another, each on its own, so a bad file costs its own line and
    // the final status but does not stop the others.
    listen::DecodeOptions options;
    bool verbose = false;
    std::vector<std::string> files;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--rate") {
            const std::string rate = value(args, i);
            const std::optional<double> chosen = tty::parseRate(rate, tty::kRates);
            // A rate of 0 asks the decoder to find the rate itself; a fixed rate comes from the
            // same list that alphabet uses.
            if (rate == "auto")
                options.rate = 0;
            else if (chosen)
                options.rate = *chosen;
            else
                throw UsageError("unknown rate " + rate + " (use " +
                                 tty::rateList(tty::kRates, ", ") + " or auto)");
        } else if (a == "--usos") {
            options.unshiftOnSpace = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--help") {
            throw HelpAsked{};
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError("unknown option " + a);
        } else {
            // A lone "-" ends up here as well and is handed to decodeFile as a file name.
            files.push_back(a);
        }
    }
    if (files.empty())
        throw UsageError("decode needs a WAV file");

    int status = kExitOk;
    for (const std::string& file : files) {
        try {
            // Filled in by decodeFile, so it is worth reading only after that call has returned.
            listen::FileFormat format;
            const listen::Decoded d = listen::decodeFile(file, options, format);
            // Comes before the test for an empty result, so the rate and encoding are shown for a
            // file without characters too, where they help to find out why.
            if (verbose)
                err << file << ": " << d.rate << " baud, " << d.characters << " characters, "
                    << format.encoding << " at " << format.sourceRate << " Hz, " << format.channels
                    << (format.channels == 1 ? " channel\n" : " channels\n");
            // A readable recording without TTY characters counts as a failure and prints nothing
            // on out. The output can therefore have fewer lines than there were files.
            if (d.characters == 0) {
                err << "velloran: no TTY characters in " << file << "\n";
                status = kExitFailed;
                continue;
            }
            // The prefix depends on how many files were given, not on how many could be decoded:
            // with two files and one unreadable, the other still gets its "FILE: ".
            out << (files.size() > 1 ? file + ": " : "") << d.text << "\n";
        } catch (const platform::RuntimeError& e) {
            // Other kinds of exception are not caught here; they reach runCommandLine and end the
            // whole command.
            err << "velloran: " << e.detail() << "\n";
            status = kExitFailed;
        }
    }
    return status;
}

} // namespace

namespace {

// Each command's part of the usage text: its synopsis lines, two spaces in, and what it does,
// deeper in. "COMMAND --help" prints its part alone.
struct CommandUsage {
    const char* command;
    // Each synopsis line must start with exactly two spaces and the command's name, because
    // commandUsageText finds it that way; continuation lines and descriptions are indented deeper.
    const char* text;
};
// The order here is the order in the full usage text. A new command needs an entry here and a
// branch in runCommandLine; without the entry its --help would print nothing and still return
// kExitOk.
constexpr CommandUsage kCommandUsage[] = {
    {"build", "  build [-o FILE] [--no-translation] [--verify] [--tty-rate 45.45|50]\n"
              "        [--text-file FILE | TEXT...]\n"
              "        Build a TTY WAV file from the text (default file: ~/TTYOutput.wav).\n"
              "        --text-file - reads the text from standard input. --no-translation\n"
              "        leaves the dictionary and the character table out. Prints the\n"
              "        diagnostic lines; exit status 0 when the file was built, 1 otherwise.\n"
              "        --verify decodes each prompt built at the site's TTY rate and fails\n"
              "        it when a TTY would not show the text sent, or when characters could\n"
              "        not be sent. --tty-rate sets that rate for this run (default: the\n"
              "        window's File > TTY Rate, else 45.45). import-csv and vantor-prompts\n"
              "        take both options too.\n"},
    {"alphabet", "  alphabet [--rate 45.45|50|75|110] [--encoding pcm16|ulaw|alaw]\n"
                 "        Rebuild the character files of the segment set from the tic files at\n"
                 "        the given rate (default 45.45), and the blank and the silences from\n"
                 "        their originals, in 16-bit PCM (the default) or 8-bit mu-law or A-law:\n"
                 "        every prompt built afterwards is in that encoding. Warns when the rate\n"
                 "        is not the site's TTY rate.\n"
                 "  alphabet --status\n"
                 "        Print the rate and encoding of the working folder's segment set, found\n"
                 "        by decoding it; exit status 1 when the rate is not known.\n"},
    {"import-csv",
     "  import-csv [--no-translation] [--verify] [--tty-rate 45.45|50] [--view-log]\n"
     "             FILE\n"
     "        Build one prompt for every row of a CSV file whose first line is\n"
     "        \"FILE, TEXT\"; a relative FILE belongs to the CSV file's folder. Writes\n"
     "        CSVPromptConstruction.log in the working folder and prints its path;\n"
     "        --view-log opens it in the viewer afterwards. FILE - reads the CSV\n"
     "        from standard input; its relative FILEs belong to the current folder.\n"},
    {"vantor-prompts",
     "  vantor-prompts [--language CODE] [--force-enx] [--no-translation] [--yes]\n"
     "                 [--verify] [--tty-rate 45.45|50] [--view-log]\n"
     "                 [--list-languages] [--dry-run] [--backup DIR]\n"
     "  vantor-prompts --restore DIR\n"
     "        Rebuild the voicemail product's installed prompts of one configured\n"
     "        language (default: the first) as TTY prompts, in place. --language\n"
     "        takes the prompt folder's code exactly as --list-languages prints it;\n"
     "        --list-languages prints code, name, language id and prompt folder of\n"
     "        each configured language. --yes goes on when translation is off.\n"
     "        Writes VantorPromptConstruction.log in the working folder, prints its\n"
     "        path and ends with a count of the prompts built, skipped and failed;\n"
     "        exit status 1 when a prompt name, folder or prompt.ini was refused or\n"
     "        a prompt failed.\n"
     "        --dry-run prints each recording the run would replace or create, and\n"
     "        its text, and changes nothing. --backup DIR first copies each recording\n"
     "        it replaces (with mode, owner and times) under DIR and lists the files\n"
     "        it creates; an original already saved there is kept. --restore DIR\n"
     "        puts those originals back and removes the files the run created.\n"
     "        DIR must be yours (or root's) and writable by its owner alone.\n"},
    {"decode", "  decode [--rate 45.45|50|75|110|auto] [--usos] [--verbose] FILE...\n"
               "        Print the text a US TTY would print from each WAV file (any sample\n"
               "        rate or encoding): one file's text alone, or a \"FILE: TEXT\" line for\n"
               "        each of several files. --rate auto (the default) finds the rate;\n"
               "        --usos returns to letters after a space; --verbose prints each file's\n"
               "        rate and encoding on standard error. Exit status 1 when a file cannot\n"
               "        be read or holds no TTY characters.\n"},
};

} // namespace

std::string usageText() {
    std::string text = "usage: velloran [COMMAND [OPTIONS]]\n"
                       "\n"
                       "Without a command, velloran opens its window. Commands:\n";
    // Each entry ends with its own line end, so the parts are joined without a separator.
    for (const CommandUsage& usage : kCommandUsage)
        text += usage.text;
    return text +
           "  --help     Show this text; COMMAND --help shows that command's part alone.\n"
           "  --version  Show the version.\n"
           "\n"
           "Messages that the window would show in a box go to standard error; on a\n"
           "terminal, batches show a progress line there. Exit status: 0 when every\n"
           "file was built, 1 when anything failed, was invalid or was not built, 2 when\n"
           "the command line was not understood.\n"
           "\n"
           "Environment:\n"
           "  VELLORAN_REGISTRY   settings file (default $XDG_CONFIG_HOME/velloran/registry.reg)\n"
           "  VELLORAN_EDITOR     viewer for Edit Dictionary and batch logs (default xdg-open)\n"
           "  SEGJOIN_TRACE_INI   segjoin's trace settings (default $XDG_CONFIG_HOME/trace.ini)\n"
           "  VELLORAN_HOME       working folder: batch logs, chunk files, the segment set and\n"
           "                      the tables each user may change (default: the program\n"
           "                      folder when it is a build folder, else\n"
           "                      $XDG_DATA_HOME/velloran)\n";
}

std::string commandUsageText(const std::string& command) {
    for (const CommandUsage& usage : kCommandUsage) {
        if (command != usage.command)
            continue;
        // Each synopsis line names the program, as the user types it.
        const std::string synopsis = std::string("\n  ") + usage.command;
        // The line end put in front lets the first synopsis line match as the later ones do: "\n
        // decode [--rate" becomes "\n  velloran decode [--rate". Both synopsis lines of
        // vantor-prompts are changed this way, while a deeper indented line is not, since more
        // spaces follow its first two.
        return "usage:" +
               platform::replaceAll(std::string("\n") + usage.text, synopsis,
                                    "\n  velloran " + std::string(usage.command)) +
               "\n"
               "Exit status 2 when the command line was not understood.\n";
    }
    // The result for a command without an entry. The five commands that throw HelpAsked each have
    // one.
    return {};
}

std::string helpText() {
    const platform::WorkingFolderPlace place = platform::locateWorkingFolder();
    // Names the two special sources and treats whatever else is reported as the user's data
    // folder, so a new source would need its own case here.
    const char* why =
        place.source == platform::WorkingFolderPlace::Source::Environment ? "from VELLORAN_HOME"
        : place.source == platform::WorkingFolderPlace::Source::Portable  ? "the program folder"
                                                                         : "the user's data folder";
    return usageText() + "\nWorking folder: " + place.path + " (" + why + ")\n";
}

// The single way into the commands and the place where their exceptions end. args starts with the
// command, not with the program's name. Input and both streams are parameters, so a caller can
// supply its own in place of the process's.
int runCommandLine(const std::vector<std::string>& args, int inputFd, std::ostream& out,
                   std::ostream& err) {
    try {
        // Opening the window is not done here: an empty list is answered as wrong usage. The test
        // also guards the uses of args[0] below, the one in the help handler included.
        if (args.empty()) {
            err << usageText();
            return kExitUsage;
        }
        const std::string& command = args[0];
        // Recognised as the first argument alone, and whatever follows is ignored: "--help build"
        // prints the full text, "build --help" the part for build.
        if (command == "--help" || command == "-h" || command == "help") {
            out << helpText();
            return kExitOk;
        }
        if (command == "--version") {
            out << "velloran " << velloran::kVersion << "\n";
            return kExitOk;
        }
        // A command gets the whole list, its own name included, which is why the parsing loops
        // start at 1.
        if (command == "build")
            return runBuild(args, inputFd, out, err);
        if (command == "alphabet")
            return runAlphabet(args, out, err);
        if (command == "decode")
            return runDecode(args, out, err);
        if (command == "import-csv")
            return runImportCsv(args, inputFd, out, err);
        if (command == "vantor-prompts")
            return runVantorPrompts(args, out, err);
        throw UsageError("unknown command " + command);
    } catch (const HelpAsked&) {
        // Asking for help is a success, so the text goes to out; the usage shown after a mistake
        // goes to err.
        out << commandUsageText(args[0]);
        return kExitOk;
    } catch (const UsageError& e) {
        err << "velloran: " << e.what() << "\n" << usageText();
        return kExitUsage;
    } catch (const std::exception& e) {
        // The last resort for failures that a command did not report itself, such as an unreadable
        // --text-file. The command line was understood, so the usage text is left out.
        err << "velloran: " << e.what() << "\n";
        return kExitFailed;
    }
}

} // namespace cli
