// A host for tests: records everything a form asks of the screen and answers questions and
// dialogs from queues that the test fills beforehand.
#pragma once

#include "Errors.h"
#include "Host.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ScriptedHost : public forms::Host {
  public:
    struct MessageBox {
        std::string text;
        forms::MsgButtons buttons;
        std::string title;
    };
    struct DialogRequest {
        bool save; // a save dialog, else an open dialog
        forms::FileDialogOptions options;
    };
    struct FormShown {
        forms::Form* form;
        std::string name;
        bool modal;
    };

    // Answers to Yes/No questions, in order; a question beyond the queue is answered No.
    std::deque<bool> yesNoAnswers;
    // Answers to file dialogs, in order; std::nullopt (and a dialog beyond the queue) cancels.
    std::deque<std::optional<std::string>> dialogAnswers;
    // When set, startProgram throws it instead of recording a start.
    std::optional<platform::RuntimeError> startProgramError;

    std::vector<MessageBox> messages;
    std::vector<bool> busyChanges; // every setBusy call, in order
    bool busy = false;
    std::vector<DialogRequest> dialogs;
    std::vector<FormShown> formsShown;
    std::vector<std::string> formsClosed;
    std::vector<std::string> formsHidden;
    struct Placement {
        std::string form, owner;
        int leftTwips, topTwips;
    };
    std::vector<Placement> placements;
    std::vector<std::vector<unsigned char>> clipboardWaves;
    std::vector<std::vector<std::string>> programsStarted;
    int endProgramCalls = 0;
    std::vector<std::string> progressLines;
    int clipboardClears = 0;
    // Answers to pop-up menus, in order: the index chosen; nothing (and a menu beyond the
    // queue) dismisses it.
    std::deque<std::optional<size_t>> popupAnswers;
    std::vector<std::vector<std::string>> popupMenus;
    std::vector<std::optional<size_t>> popupChecked; // the item each menu marked
    std::vector<std::string> formsRefreshed;
    // Runs at every progress report, as user input would arrive during a run.
    std::function<void()> onProgress;
    // Runs while a message box is open, after it was recorded and before it is answered.
    std::function<void(const MessageBox&)> onMessage;

    forms::MsgResult messageBox(const std::string& text,
                                forms::MsgButtons buttons = forms::MsgButtons::Ok,
                                const std::string& title = forms::kAppTitle) override {
        messages.push_back({text, buttons, title});
        if (onMessage)
            onMessage(messages.back());
        if (buttons == forms::MsgButtons::Ok)
            return forms::MsgResult::Ok;
        bool yes = false;
        if (!yesNoAnswers.empty()) {
            yes = yesNoAnswers.front();
            yesNoAnswers.pop_front();
        }
        return yes ? forms::MsgResult::Yes : forms::MsgResult::No;
    }

    void setBusy(bool on) override {
        busy = on;
        busyChanges.push_back(on);
    }

    std::optional<std::string> saveFileDialog(const forms::FileDialogOptions& options) override {
        return answerDialog(true, options);
    }

    std::optional<std::string> openFileDialog(const forms::FileDialogOptions& options) override {
        return answerDialog(false, options);
    }

    void showForm(forms::Form& form, bool modal) override {
        formsShown.push_back({&form, form.formName(), modal});
    }

    void closeForm(forms::Form& form) override { formsClosed.push_back(form.formName()); }
    void hideForm(forms::Form& form) override { formsHidden.push_back(form.formName()); }
    void placeForm(forms::Form& form, forms::Form& owner, int leftTwips, int topTwips) override {
        placements.push_back({form.formName(), owner.formName(), leftTwips, topTwips});
    }

    void setClipboardWave(const std::vector<unsigned char>& bytes) override {
        clipboardWaves.push_back(bytes);
    }

    void clearClipboardWave() override { ++clipboardClears; }

    std::optional<size_t> popupMenu(const std::vector<std::string>& captions,
                                    std::optional<size_t> checked) override {
        popupMenus.push_back(captions);
        popupChecked.push_back(checked);
        if (popupAnswers.empty())
            return std::nullopt;
        std::optional<size_t> answer = popupAnswers.front();
        popupAnswers.pop_front();
        return answer;
    }

    void refreshForm(forms::Form& form) override { formsRefreshed.push_back(form.formName()); }

    void startProgram(const std::vector<std::string>& argv) override {
        if (startProgramError)
            throw *startProgramError;
        programsStarted.push_back(argv);
    }

    void endProgram() override { ++endProgramCalls; }

    void progress(const std::string& line) override {
        progressLines.push_back(line);
        if (onProgress)
            onProgress();
    }

    // The texts of the message boxes shown so far, in order.
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : messages)
            texts.push_back(m.text);
        return texts;
    }

  private:
    std::optional<std::string> answerDialog(bool save, const forms::FileDialogOptions& options) {
        dialogs.push_back({save, options});
        if (dialogAnswers.empty())
            return std::nullopt;
        std::optional<std::string> answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        return answer;
    }
};

} // namespace testsupport
