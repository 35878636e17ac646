/*
 * Hands the loaded tables to the two free filter functions and shows each entry's failure in a
 * message box. LoadDictionary must have filled the tables before a filter can replace anything.
 */
#include "Translation.h"

#include "Text.h"

namespace translation {

Translation::Translation(forms::Host& host, std::string formName)
    : host_(host), formName_(std::move(formName)) {}

void Translation::reportFailure(const platform::RuntimeError& e, const char* procedure) {
    host_.messageBox(platform::errorReport(e, procedure, formName_));
}

std::string Translation::FilterDictionary(const std::string& text) {
    // Dereferencing an absent table would be undefined. A table that is loaded but empty passes,
    // and dictionaryFilter then upper-cases the text itself.
    if (!dictionaryKeys_ || !dictionaryValues_)
        return platform::toUpper(text);
    return dictionaryFilter(
        *dictionaryKeys_, *dictionaryValues_, text,
        [this](const platform::RuntimeError& e) { reportFailure(e, "FilterDictionary"); });
}

std::string Translation::FilterCharReplacement(const std::string& text) {
    if (!charKeys_ || !charValues_)
        return platform::toUpper(text);
    return charReplacementFilter(
        *charKeys_, *charValues_, text,
        [this](const platform::RuntimeError& e) { reportFailure(e, "FilterCharReplacement"); });
}

} // namespace translation
