// Loading the dictionary and the character table from arbitrary file contents, then running
// both filters with what was loaded. The input is dictionary.txt up to its first null byte and
// CharReplacement.txt after it (no character table when there is no null byte).
#include "FuzzSupport.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "Text.h"
#include "Translation.h"

#include <cstdlib>
#include <string>

namespace {

void checkTable(const translation::Table& keys, const translation::Table& values, bool trimmed) {
    FUZZ_CHECK(keys && values);
    FUZZ_CHECK(keys->size() == values->size());
    for (const auto* table : {&*keys, &*values})
        for (const std::string& entry : *table) {
            // Entries are upper case and never empty: an empty field is held as one space.
            FUZZ_CHECK(!entry.empty());
            FUZZ_CHECK(platform::toUpper(entry) == entry);
            if (trimmed)
                FUZZ_CHECK(entry == " " || platform::trimSpaces(entry) == entry);
        }
}

// A text that contains the table's keys, so that the filters have something to replace.
std::string textOfKeys(const std::vector<std::string>& keys) {
    std::string text = " ";
    for (size_t i = 0; i < keys.size() && text.size() < 512; ++i)
        text += keys[i] + (i % 2 ? ", " : " ");
    return text + "HELLO 12 & $5?";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The settings file and the program folder are the target's own.
    ::setenv("VELLORAN_REGISTRY", fuzz::scratchFile("registry.reg").c_str(), 1);
    platform::setProgramFolder(fuzz::scratchFolder());
    ::setenv("VELLORAN_HOME", fuzz::scratchFolder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dictionary = fuzz::scratchFile(translation::kDictionaryFileName);
    static const std::string charTable = fuzz::scratchFile(translation::kCharReplacementFileName);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find('\0');
    fuzz::writeFile(dictionary, bytes.substr(0, split));
    if (split == std::string::npos)
        std::remove(charTable.c_str());
    else
        fuzz::writeFile(charTable, bytes.substr(split + 1));

    testsupport::ScriptedHost host;
    translation::Translation tables(host);
    tables.LoadDictionary();
    FUZZ_CHECK(tables.DictionaryPath() == dictionary);
    checkTable(tables.DictionaryKeys(), tables.DictionaryValues(), true);
    checkTable(tables.CharReplacementKeys(), tables.CharReplacementValues(), false);
    if (split == std::string::npos)
        FUZZ_CHECK(tables.CharReplacementKeys()->empty());

    // Whatever the tables hold, filtering ends.
    tables.FilterCharReplacement(tables.FilterDictionary(textOfKeys(*tables.DictionaryKeys())));
    tables.FilterCharReplacement(textOfKeys(*tables.CharReplacementKeys()));
    return 0;
}
