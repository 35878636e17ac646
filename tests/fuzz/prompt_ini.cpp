// A voicemail prompt.ini of arbitrary contents: its sections as the prompt conversion reads
// them. A name taken as valid must name a file inside the prompt.ini's own folder, since the
// conversion writes the prompt's recording there.
#include "FuzzSupport.h"
#include "TextFile.h"
#include "frmImportVantorPrompts.h"

#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string ini = fuzz::scratchFile("Prompt.ini");
    fuzz::writeFile(ini, data, size);

    const std::filesystem::path folder = "/srv/vantor/prompts/ENU";
    platform::TextFileReader file(ini);
    size_t sections = 0;
    batch::ReadPromptIni(file, [&](const batch::PromptIniSection& section) {
        ++sections;
        if (!section.haveText)
            FUZZ_CHECK(section.text.empty());
        if (!section.validName)
            return;
        for (const std::string& name : {section.name + ".WAV", section.name + ".wav"}) {
            const std::filesystem::path output = (folder / name).lexically_normal();
            FUZZ_CHECK(output.parent_path() == folder);
        }
    });
    FUZZ_CHECK(file.atEnd());
    FUZZ_CHECK(sections <= size);
    return 0;
}
