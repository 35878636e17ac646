// The dictionary and character-replacement tables, their loading and the two filters that
// rewrite a text before it is encoded. Owned by the main window, which delegates to it.
#pragma once

#include "Errors.h"
#include "Host.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace translation {

using Table = std::optional<std::vector<std::string>>; // absent until the first load

class Translation {
  public:
    // The form name is the one the error boxes name ("frmMain").
    Translation(forms::Host& host, std::string formName = "frmMain");

    // Finds the dictionary (registry value, else the working folder's copy), records its path in
    // the registry and fills all four tables from dictionary.txt and CharReplacement.txt.
    void LoadDictionary();
    // While no dictionary was ever found, both filters only upper-case the text.
    std::string FilterDictionary(const std::string& text);
    std::string FilterCharReplacement(const std::string& text);

    // Where the loading writes its diagnostic lines (the owning window's).
    void setDiagOutput(std::function<void(const std::string&)> diag) { diag_ = std::move(diag); }

    const std::string& DictionaryPath() const { return dictionaryPath_; }
    const Table& DictionaryKeys() const { return dictionaryKeys_; }
    const Table& DictionaryValues() const { return dictionaryValues_; }
    const Table& CharReplacementKeys() const { return charKeys_; }
    const Table& CharReplacementValues() const { return charValues_; }

  private:
    void resolveDictionaryPath();
    void reportFailure(const platform::RuntimeError& e, const char* procedure);

    forms::Host& host_;
    std::string formName_;
    std::function<void(const std::string&)> diag_;
    std::string dictionaryPath_;
    Table dictionaryKeys_, dictionaryValues_, charKeys_, charValues_;
};

constexpr const char* kSkipMarker = ";;;SKIP;;;";
constexpr const char* kNoDictionaryMessage = "no dictionary found";
constexpr const char* kRegistryKey = "SOFTWARE\\Corvane\\Benchmoor\\Administration Tools\\Velloran";
constexpr const char* kRegistryValueName = "Dictionary Path";
constexpr const char* kDictionaryFileName = "dictionary.txt";
constexpr const char* kCharReplacementFileName = "CharReplacement.txt";

// The filters as functions of their tables (parallel lists of keys and values, in file order)
// and the text. A failure of one entry is handed to the report, and the filter goes on with
// the next entry.
using FailureReport = std::function<void(const platform::RuntimeError&)>;

// Whole words (optionally followed by one of , . ?) and phrases are replaced; the values
// <skip>, <space> and <remove> act when their key occurs in the text passed in, <skip> by
// returning kSkipMarker.
std::string dictionaryFilter(const std::vector<std::string>& keys,
                             const std::vector<std::string>& values, const std::string& text,
                             const FailureReport& report = {});

// Every occurrence of a key is replaced; <space> and <remove> act when their key occurs in
// the text passed in.
std::string charReplacementFilter(const std::vector<std::string>& keys,
                                  const std::vector<std::string>& values, const std::string& text,
                                  const FailureReport& report = {});

} // namespace translation
