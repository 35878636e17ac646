// One data row of a CSV import ("FILE, TEXT"): split as the import splits it.
#include "FuzzSupport.h"
#include "Module1.h"
#include "Text.h"
#include "TextFile.h"
#include "frmImportFromCSV.h"

#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A row as the file reader hands it over: decoded, without its line end.
    std::string row = platform::decodeText(std::string(reinterpret_cast<const char*>(data), size));
    row = row.substr(0, row.find_first_of("\r\n"));

    const std::string csvPath = "/srv/prompts/batch.csv";
    const std::optional<batch::CsvRow> parsed = batch::ParseCSVRow(row, csvPath);
    const std::vector<std::string> fields = Module1::GetTokens(row, ",", true);
    FUZZ_CHECK(parsed.has_value() == (fields.size() == 2));
    if (!parsed)
        return 0;

    FUZZ_CHECK(parsed->text == fields[1]);
    // An empty name stays empty (the import calls it invalid); any other name is a full path,
    // and a plain file name lies in the CSV file's folder.
    if (fields[0].empty()) {
        FUZZ_CHECK(parsed->file.empty());
    } else {
        const std::filesystem::path file(parsed->file);
        FUZZ_CHECK(file.is_absolute());
        if (fields[0].find('/') == std::string::npos && fields[0] != "." && fields[0] != "..")
            FUZZ_CHECK(file == std::filesystem::path("/srv/prompts") / fields[0]);
    }
    return 0;
}
