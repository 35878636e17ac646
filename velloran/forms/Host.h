// Everything a form's handlers ask of the screen goes through a host: the Qt host shows real
// windows, the console host prints, and the tests' scripted host records and answers.
#pragma once

#include "Controls.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace forms {

constexpr const char* kAppTitle = "Velloran";

enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

struct FileDialogOptions {
    std::string title;
    std::string fileName;         // proposed file name or path
    std::string defaultExtension; // e.g. ".WAV"; empty for none
    std::string filter;           // e.g. "CSV files (*.csv)"; empty for none
    std::string initialFolder;
};

// A window of the program, shown by the host through the view it has for it. Every form
// alive in the process is listed by openForms(), so that a language switch reaches them all.
class Form {
  public:
    Form();
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    virtual const char* formName() const = 0;
    // The controls that carry a font.
    virtual std::vector<Control*> controls() { return {}; }
    // Runs when the form is opened while it is not loaded; false when the load closed it again.
    virtual bool Load() { return true; }
    // The window's public "<name>_Auto_Init" operation, which a language switch calls where a
    // window offers one; false when it offers none.
    virtual bool Auto_Init() { return false; }

    // Between a load and the form's unload (Exit, or its window closed).
    bool Loaded = false;
};

// Every form alive in the process, in the order they were made.
const std::vector<Form*>& openForms();

// Opening a window that nobody registered: a program error, never a silent no-op.
class UnknownFormError : public std::logic_error {
  public:
    explicit UnknownFormError(const std::string& name)
        : std::logic_error("no window named " + name + " is registered") {}
};

class Host {
  public:
    virtual ~Host() = default;

    virtual MsgResult messageBox(const std::string& text, MsgButtons buttons = MsgButtons::Ok,
                                 const std::string& title = kAppTitle) = 0;
    virtual void setBusy(bool busy) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> saveFileDialog(const FileDialogOptions& options) = 0;
    virtual std::optional<std::string> openFileDialog(const FileDialogOptions& options) = 0;
    virtual void showForm(Form& form, bool modal) = 0;
    // Hides and forgets a form's window (a form closing itself).
    virtual void closeForm(Form& form) = 0;
    // Hides a form's window; the form and its view stay for the next showing.
    virtual void hideForm(Form& form) { closeForm(form); }
    // Moves a form's window so that its top left corner lies the given distances (twips)
    // right of and below the owner's top left corner.
    virtual void placeForm(Form& /*form*/, Form& /*owner*/, int /*leftTwips*/, int /*topTwips*/) {}
    // False for a host without a clipboard: nothing is read back to be placed there.
    virtual bool hasClipboard() const { return true; }
    // Places a WAV file's bytes on the clipboard as wave audio.
    virtual void setClipboardWave(const std::vector<unsigned char>& bytes) = 0;
    // Takes wave audio off the clipboard, so that a paste cannot play an older recording.
    virtual void clearClipboardWave() {}
    // Shows a pop-up menu of the captions at the mouse pointer (or, opened from the keyboard,
    // at the focused control), the checked one marked; the chosen index, or nothing.
    virtual std::optional<size_t> popupMenu(const std::vector<std::string>& /*captions*/,
                                            std::optional<size_t> /*checked*/) {
        return std::nullopt;
    }
    // Repaints a form's window at once, every control of it.
    virtual void refreshForm(Form& /*form*/) {}
    // Starts a program from an argument vector without waiting; throws a RuntimeError when it
    // cannot be started.
    virtual void startProgram(const std::vector<std::string>& argv) = 0;
    // Ends the program at once.
    virtual void endProgram() = 0;
    // A long run says how far it got. The window repaints its views (and takes no user input
    // until the run ends); the command line shows the line on a terminal.
    virtual void progress(const std::string& /*line*/) {}
    // A batch's count: `done` of `total` prompts (total 0 when not known). By default the
    // line "CAPTIONdone of total" goes to progress(); the command line adds the rate and the
    // time left.
    virtual void progressCount(const std::string& caption, long done, long total) {
        progress(caption + std::to_string(done) +
                 (total > 0 ? " of " + std::to_string(total) : std::string()));
    }
};

} // namespace forms
