// The user-interface language: the current language id (a Windows LCID), the table of language
// ids and their three-letter codes, the language resource modules installed beside the program,
// and the font a language needs on every open window.
#pragma once

#include "Controls.h"
#include "Host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace modLocalize {

// Current language id; 0 until the first InitalizeLanguages, which sets the user's default.
extern int32_t CurrentLanguageId;
// The current language's resource module, opened read-only and held until the next
// initialisation: a file descriptor, or 0 when none could be opened.
extern int LanguageResourceModule;
// The codes of the resource modules in the program folder, in the folder's listing order;
// exactly one empty text when there is none.
extern std::vector<std::string> AvailableLanguageCodes;

// "ENU" for 1033 and for 0; "ERROR" for an id that is not in the table.
std::string LanguageCodeFromLcid(int32_t lcid);
// The id of the code, matched exactly (upper case); 1033 for any other text.
int32_t LcidFromLanguageCode(const std::string& code);
// The language's display name, "English (TTY/TDD)" for 33801; "(error)" for an unknown id.
std::string LanguageNameFromLcid(int32_t lcid);
// LanguageNameFromLcid(LcidFromLanguageCode(code)): an unknown code names US English.
std::string LanguageNameFromCode(const std::string& code);

// The language id of the user's locale ($LC_ALL, else $LC_MESSAGES, else $LANG); 1033 when
// the locale is not one of the table's languages.
int32_t UserDefaultLanguageId();

// (Re)initialises the language state: the default language id when none is set, the current
// language's resource module, the list of available codes, and the language font on every
// open form. An error in one step is shown as "Error in InitalizeLanguages: " + description,
// and the next step still runs.
void InitalizeLanguages(forms::Host& host);

// ApplyLanguageFont on the font of each of the form's controls.
void ApplyLanguageFontToForm(forms::Form& form);
// Sets the character set, then the face name, that CurrentLanguageId asks for.
void ApplyLanguageFont(forms::ControlFont& font);

// Releases the resource module and forgets the language id and the available codes.
void ResetLanguageState();

} // namespace modLocalize
