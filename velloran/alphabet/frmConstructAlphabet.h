// The alphabet builder: makes the character files of the segment set from a mark tic and a
// space tic at one of four rates, in one of three encodings. The blank and the silences are
// written with them, from the install's untouched originals in the set's encoding.
#pragma once

#include "Controls.h"
#include "Errors.h"
#include "Host.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace alphabet {

// The character files the builder makes: the segment set of the program's own files. The
// builder's table of characters writes each of them once (its test checks so).
std::vector<std::string> SegmentFileNames();

class frmConstructAlphabet : public forms::Form {
  public:
    explicit frmConstructAlphabet(forms::Host& host);
    const char* formName() const override { return "frmConstructAlphabet"; }
    std::vector<forms::Control*> controls() override {
        return {&Frame1,  &optBaudot45, &optBaudot50, &optBaudot75, &optBaudot110,
                &Frame2,  &optPcm16,    &optMuLaw,    &optALaw,     &cmdCreateAlphabet,
                &cmdExit, &lblWaiting};
    }

    std::string Caption;
    forms::Frame Frame1;
    forms::OptionButton optBaudot45, optBaudot50, optBaudot75, optBaudot110;
    // The set's encoding.
    forms::Frame Frame2;
    forms::OptionButton optPcm16, optMuLaw, optALaw;
    forms::CommandButton cmdCreateAlphabet;
    forms::CommandButton cmdExit;
    // "Waiting for another construction in FOLDER..." while another process builds in the
    // folder; empty otherwise.
    forms::Label lblWaiting;

    void Form_Load();
    void cmdCreateAlphabet_Click();
    void cmdExit_Click();

    // Chooses the option of one of the table's rates, clearing the others; false when the
    // rate is none of them.
    bool chooseRate(double rate);

    // Appends " spacetic.wav" for 1 (a space element) and " marktic.wav" for 0.
    void AppendTic(int bSpace);
    const std::string& commandLine() const { return commandLine_; }

    // Whether the last build failed: it then said so instead of "Done.".
    bool lastBuildFailed() const { return failed_; }
    // Runs after each build that put its files in place, after its "Done.", with the rate
    // built (0 when the tics in place were used again).
    std::function<void(double rate)> onBuilt;

  private:
    // Builds the set in a temporary folder and puts it in place in folder when every file
    // was built. The error that stopped it is returned, or thrown by the step that failed.
    std::optional<platform::RuntimeError> build(const std::string& folder);

    forms::Host& host_;
    std::string commandLine_;
    std::vector<std::string> ticArgs_;
    bool failed_ = false;
    double builtRate_ = 0;
};

} // namespace alphabet
