// Arbitrary text through the construction's text path: preparation, the two filters with the
// shipped tables (and without them), then the encoder. Every segment the encoder names must be
// a file of the program folder's segment set.
#include "Encoder.h"
#include "FuzzSupport.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "Text.h"
#include "Translation.h"
#include "frmConstructAlphabet.h"

#include <cstdlib>
#include <set>
#include <string>

namespace {

std::string folded(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return name;
}

// The alphabet builder's character files and the generated blank and silences. segjoin gets
// segment names matched without regard to case, as the program folder's files are found.
const std::set<std::string>& segmentSet() {
    static const std::set<std::string> names = [] {
        std::set<std::string> set;
        for (const std::string& name : alphabet::SegmentFileNames())
            set.insert(folded(name));
        for (const char* generated : {"BlankChar.wav", "smallsilence.wav", "silence.wav"})
            set.insert(folded(generated));
        return set;
    }();
    return names;
}

translation::Translation* shippedTables() {
    static testsupport::ScriptedHost host;
    static translation::Translation tables(host);
    return &tables;
}

void encodeAndCheck(const std::string& text) {
    short shift = construction::ShiftUndetermined;
    const construction::SegmentSequence sequence =
        construction::EncodeTextToSegments(text, shift, [](const std::string&) {});
    for (const std::string& name : sequence.names())
        if (!segmentSet().count(folded(name))) {
            std::fprintf(stderr, "segment %s is not in the segment set\n", name.c_str());
            std::abort();
        }
    // One group for every character of the text that is sent.
    FUZZ_CHECK(sequence.groups.size() == platform::characters(sequence.encodedText).size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The shipped dictionary and character table, read from the source tree; the path the
    // loading records goes to a settings file of the target's own.
    ::setenv("VELLORAN_REGISTRY", fuzz::scratchFile("registry.reg").c_str(), 1);
    platform::setProgramFolder(VELLORAN_FUZZ_DATA_DIR);
    // Read through a working folder of the target's own, seeded from them.
    ::setenv("VELLORAN_HOME", fuzz::scratchFile("work").c_str(), 1);
    shippedTables()->LoadDictionary();
    FUZZ_CHECK(shippedTables()->DictionaryKeys() && !shippedTables()->DictionaryKeys()->empty());
    FUZZ_CHECK(shippedTables()->CharReplacementKeys() &&
               !shippedTables()->CharReplacementKeys()->empty());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string prepared = construction::PrepareInputText(input);
    encodeAndCheck(prepared);

    // With translation on, as the main window runs it.
    translation::Translation& tables = *shippedTables();
    const std::string translated =
        tables.FilterCharReplacement(tables.FilterDictionary(" " + prepared));
    if (!platform::equalsNoCase(translated, translation::kSkipMarker))
        encodeAndCheck(translated);
    return 0;
}
