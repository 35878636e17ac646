// The dictionary and character-replacement tables, their loading and the two filters that
// rewrite a text before it is encoded. Owned by the main window, which delegates to it.
#pragma once

#include "Host.h"

#include <optional>
#include <string>
#include <vector>

namespace translation {

using Table = std::optional<std::vector<std::string>>; // absent until the first load

class Translation {
  public:
    // The form name is the one the error boxes name ("frmMain").
    Translation(platform::Host& host, std::string formName = "frmMain");

    // Finds the dictionary (registry value, else the program's folder), records its path in
    // the registry and fills all four tables from dictionary.txt and CharReplacement.txt.
    void LoadDictionary();
    std::string FilterDictionary(const std::string& text);
    std::string FilterCharReplacement(const std::string& text);

    const std::string& DictionaryPath() const { return dictionaryPath_; }
    const Table& DictionaryKeys() const { return dictionaryKeys_; }
    const Table& DictionaryValues() const { return dictionaryValues_; }
    const Table& CharReplacementKeys() const { return charKeys_; }
    const Table& CharReplacementValues() const { return charValues_; }

  private:
    platform::Host& host_;
    std::string formName_;
    std::string dictionaryPath_;
    Table dictionaryKeys_, dictionaryValues_, charKeys_, charValues_;
};

constexpr const char* kSkipMarker = ";;;SKIP;;;";
constexpr const char* kRegistryKey =
    "SOFTWARE\\Corvane\\Benchmoor\\Administration Tools\\Velloran";
constexpr const char* kRegistryValueName = "Dictionary Path";

} // namespace translation
