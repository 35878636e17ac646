/*
 * Fills the About window and carries out a change of language. Construction sets the fixed
 * captions; loading adds the version text and rebuilds the menu from the codes that modLocalize
 * finds. A click on the language label pops up that menu, and a choice sets
 * modLocalize::CurrentLanguageId, runs InitalizeLanguages again and then updates the open forms.
 * The work is cut into guarded steps, so a RuntimeError in one does not keep the later ones from
 * running.
 */
#include "frmAbout.h"

#include "Errors.h"
#include "Step.h"
#include "Text.h"
#include "Version.h"
#include "modLocalize.h"

#include <string>

namespace support {
namespace {

forms::MenuItem languageItem(const std::string& caption, const std::string& tag) {
    forms::MenuItem item;
    item.Caption = caption;
    item.Tag = tag;
    return item;
}

} // namespace

std::string VersionText(int major, int minor, int revision) {
    return platform::withSignBlank(major) + "." + std::to_string(minor) + " Build " +
           platform::withSignBlank(revision);
}

ProgramVersion programVersion() {
    return {velloran::kVersionMajor, velloran::kVersionMinor, velloran::kVersionPatch};
}

frmAbout::frmAbout(forms::Host& host) : host_(host) {
    Caption = forms::kAppTitle;
    picQuorvexLogo.File = "velloran-logo.png";
    picVantorLogo.File = "voicemail-logo.png";
    lblQuorvexAddress1.Caption = "Velloran";
    lblQuorvexAddress2.Caption = "TTY/TDD prompts for voicemail systems";
    lblQuorvexAddress3.Caption = "Made by the Velloran developers";
    lblTrademark.Caption = "Velloran is the name of this program. Other names belong to their "
                           "owners and are used only to name what works with it.";
    lblCopyright.Caption = "Copyright (C) 2026 the Velloran developers. All rights reserved.";
    lblVersionTitle.Caption = "Version:";
    lblVersionTitle.Bold = true;
    lblChangeLanguage.Caption = "Change Language";
    lblChangeLanguage.Link = true;
    cmdOK.Caption = "OK";
    mnuSelectLanguage.Caption = "Select Language";
    mnuSelectLanguage.Visible = false;
    // Gives the menu its item 0 before any loading has taken place.
    mnuLanguageList.push_back(forms::MenuItem{});
}

std::vector<forms::Control*> frmAbout::controls() {
    return {&picQuorvexLogo,
            &picVantorLogo,
            &lblQuorvexAddress1,
            &lblQuorvexAddress2,
            &lblQuorvexAddress3,
            &lblTrademark,
            &lblCopyright,
            &lblVersionTitle,
            &lblVersion,
            &lblChangeLanguage,
            &cmdOK};
}

bool frmAbout::Load() {
    Form_Load();
    return true;
}

void frmAbout::Form_Load() {
    // Each piece of work gets its own message box on failure, and loading then goes on with the
    // next piece.
    auto step = [this](auto&& work) {
        platform::runStep(
            [this](const platform::RuntimeError& e) {
                host_.messageBox(text::kAboutLoadError + e.detail());
            },
            work);
    };
    // Menu items beyond item 0 belong to one loading of the window.
    mnuLanguageList.resize(1);
    step([&] {
        const ProgramVersion v = programVersion();
        lblVersion.Caption = VersionText(v.major, v.minor, v.revision);
    });
    step([&] { modLocalize::InitalizeLanguages(host_); });
    // Must come after InitalizeLanguages, which clears and refills the shared list; the copy keeps
    // the loop below independent of it.
    const std::vector<std::string> codes = modLocalize::AvailableLanguageCodes;
    // InitalizeLanguages puts in a placeholder when it finds no module, so a count of one does not
    // prove that a language is installed. One code or none gives the fixed item.
    if (codes.size() <= 1) {
        mnuLanguageList[0] = languageItem(text::kNoLanguages, "1033");
        return;
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        step([&] {
            // Item 0 already exists, so only later codes add one. The item is added before it is
            // filled, which keeps menu index and code index equal.
            if (i > 0)
                mnuLanguageList.emplace_back();
            mnuLanguageList[i] =
                languageItem(modLocalize::LanguageNameFromCode(codes[i]),
                             std::to_string(modLocalize::LcidFromLanguageCode(codes[i])));
        });
    }
}

void frmAbout::cmdOK_Click() {
    host_.hideForm(*this);
}

void frmAbout::lblChangeLanguage_Click() {
    // The current language is marked.
    std::vector<std::string> captions;
    std::optional<size_t> current;
    for (forms::MenuItem& item : mnuLanguageList) {
        item.Checked = item.Tag == std::to_string(modLocalize::CurrentLanguageId);
        // Codes that modLocalize does not know all map to 1033, so several items can carry the
        // same tag. All of them are checked, but only the first is passed on as current.
        if (item.Checked && !current)
            current = captions.size();
        captions.push_back(item.Caption);
    }
    // Captions were collected in list order, so the chosen position is also the index into
    // mnuLanguageList. Without a choice the language stays as it is.
    if (std::optional<size_t> chosen = host_.popupMenu(captions, current))
        mnuLanguageList_Click(static_cast<int>(*chosen));
}

void frmAbout::mnuLanguageList_Click(int index) {
    // A step that fails is left, silently, and the next one runs.
    auto step = [](auto&& work) { platform::runStep([](const platform::RuntimeError&) {}, work); };
    step([&] { host_.setBusy(true); });
    step([&] {
        modLocalize::CurrentLanguageId =
            std::stoi(mnuLanguageList.at(static_cast<size_t>(index)).Tag);
    });
    // Must follow the change of id, because the id decides which module file is opened.
    step([&] { modLocalize::InitalizeLanguages(host_); });
    // A window made or unmade by a step below must not upset the walk.
    const std::vector<forms::Form*> forms = forms::openForms();
    for (forms::Form* form : forms) {
        // Font, Auto_Init and refresh are separate steps, so a form that fails in one still gets
        // the others, and the remaining forms get their turn.
        step([&] { modLocalize::ApplyLanguageFontToForm(*form); });
        step([&] { form->Auto_Init(); });
        step([&] { host_.refreshForm(*form); });
    }
    // Reached even when steps above failed with a RuntimeError, so the busy state does not outlast
    // the change.
    step([&] { host_.setBusy(false); });
}

void frmAbout::Form_Unload() {
    Loaded = false;
}

} // namespace support
