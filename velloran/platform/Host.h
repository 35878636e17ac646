// Everything a form's handlers ask of the screen goes through a host: the Qt host shows real
// windows, the console host prints, and the tests' scripted host records and answers.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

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

// A window of the program, shown by the host through the view it has for it.
class Form {
  public:
    virtual ~Form() = default;
    virtual const char* formName() const = 0;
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
    // Places a WAV file's bytes on the clipboard as wave audio.
    virtual void setClipboardWave(const std::vector<unsigned char>& bytes) = 0;
    // Starts a program from an argument vector without waiting; throws a RuntimeError when it
    // cannot be started.
    virtual void startProgram(const std::vector<std::string>& argv) = 0;
    // Ends the program at once.
    virtual void endProgram() = 0;
    // Lets the screen catch up during a long run (progress counts).
    virtual void doEvents() {}
};

} // namespace platform
