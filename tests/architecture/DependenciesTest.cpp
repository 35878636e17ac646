// The code map of docs/ARCHITECTURE.md, checked: no source of a folder includes a header of a
// folder that the map says it must not depend on. Includes are by bare name, so a header is
// found by its name among the folders' headers; a name two folders share would make that
// ambiguous and is an error too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rule {
    std::string folder;                 // relative to the top, ending in '/'
    std::vector<std::string> forbidden; // folders, ending in '/', or "Qt"
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rows of the code map: | `FOLDER/` | what | `A/`, `B/`, Qt |. A forbidden `X/` names
// velloran/X/ when there is such a folder, else X/ at the top.
std::vector<Rule> readCodeMap(const fs::path& top, const std::string& document) {
    std::vector<Rule> rules;
    std::istringstream lines(document);
    std::string line;
    const std::regex row(R"(^\|\s*`([^`]+/)`\s*\|[^|]*\|([^|]*)\|\s*$)");
    const std::regex token(R"(`([^`]+/)`|\bQt\b)");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, row))
            continue;
        Rule rule{m[1].str(), {}};
        const std::string column = m[2].str();
        for (std::sregex_iterator it(column.begin(), column.end(), token), end; it != end; ++it) {
            if ((*it)[1].matched) {
                const std::string name = (*it)[1].str();
                rule.forbidden.push_back(fs::is_directory(top / "velloran" / name) &&
                                                 name.rfind("velloran/", 0) != 0
                                             ? "velloran/" + name
                                             : name);
            } else {
                rule.forbidden.push_back("Qt");
            }
        }
        rules.push_back(rule);
    }
    return rules;
}

bool inside(const std::string& path, const std::string& folder) {
    return path.rfind(folder, 0) == 0;
}

// The deepest folder of the map that holds the file; empty when none does.
std::string folderOf(const std::vector<Rule>& rules, const std::string& file) {
    std::string best;
    for (const Rule& rule : rules)
        if (inside(file, rule.folder) && rule.folder.size() > best.size())
            best = rule.folder;
    return best;
}

// Every include of every source under the map's folders that breaks a rule, one line each.
std::vector<std::string> violations(const fs::path& top, const std::vector<Rule>& rules) {
    std::vector<std::string> found;
    std::map<std::string, std::string> headers; // bare name -> file
    std::vector<std::string> sources;
    for (const Rule& rule : rules) {
        if (!fs::is_directory(top / rule.folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(top / rule.folder)) {
            if (!entry.is_regular_file())
                continue;
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp" && ext != ".in")
                continue;
            const std::string relative = fs::relative(entry.path(), top).generic_string();
            if (folderOf(rules, relative) != rule.folder)
                continue; // a deeper row's file
            sources.push_back(relative);
            if (ext == ".h") {
                const std::string name = entry.path().filename().string();
                auto [it, added] = headers.emplace(name, relative);
                if (!added)
                    found.push_back("two headers named " + name + ": " + it->second + " and " +
                                    relative);
            }
        }
    }
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    for (const std::string& source : sources) {
        const std::string from = folderOf(rules, source);
        const Rule& rule = *std::find_if(rules.begin(), rules.end(),
                                         [&](const Rule& r) { return r.folder == from; });
        std::istringstream lines(readFile(top / source));
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include))
                continue;
            const std::string name = m[2].str();
            const std::string where = source + ":" + std::to_string(number) + ": ";
            if (m[1].str() == "<") {
                const bool qt = name.rfind("Q", 0) == 0 || name.rfind("qt", 0) == 0;
                if (qt && std::count(rule.forbidden.begin(), rule.forbidden.end(), "Qt"))
                    found.push_back(where + from + " includes Qt (<" + name + ">)");
                continue;
            }
            auto header = headers.find(fs::path(name).filename().string());
            if (header == headers.end())
                continue; // generated, or beside the source under another row
            const std::string to = folderOf(rules, header->second);
            for (const std::string& forbidden : rule.forbidden)
                if (forbidden != "Qt" && inside(to, forbidden))
                    found.push_back(where + from + " must not depend on " + forbidden +
                                    " but includes " + header->second);
        }
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(ArchitectureTest, dependenciesFollowTheCodeMap) {
    const fs::path top = VELLORAN_SOURCE_DIR;
    const std::vector<Rule> rules = readCodeMap(top, readFile(top / "docs/ARCHITECTURE.md"));
    // Every folder of the program is in the map, with the rules it keeps.
    std::vector<std::string> unmapped;
    for (const auto& entry : fs::directory_iterator(top / "velloran"))
        if (entry.is_directory() &&
            folderOf(rules, fs::relative(entry.path(), top).generic_string() + "/").empty())
            unmapped.push_back(entry.path().filename().string());
    EXPECT_TRUE(unmapped.empty()) << "folders missing from the code map: " << joined(unmapped);
    ASSERT_GE(rules.size(), 10u) << "the code map's table was not found";
    const std::vector<std::string> found = violations(top, rules);
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(ArchitectureTest, dependenciesAgainstTheMapAreFoundInAFixtureTree) {
    const fs::path top = fs::path(::testing::TempDir()) / "architecture-fixture";
    fs::remove_all(top);
    auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((top / file).parent_path());
        std::ofstream(top / file) << text;
    };
    write("velloran/low/Low.h", "#pragma once\n#include <vector>\n");
    write("velloran/low/Low.cpp", "#include \"Low.h\"\n#include \"High.h\"\n");
    write("velloran/high/High.h", "#pragma once\n#include \"Low.h\"\n");
    write("velloran/high/High.cpp", "#include \"High.h\"\n  #  include <QWidget>\n");
    write("velloran/view/View.cpp", "#include <QWidget>\n#include \"High.h\"\n");
    const std::string map = "| folder | what | must not depend on |\n"
                            "|---|---|---|\n"
                            "| `velloran/low/` | the base | `high/`, `view/`, Qt |\n"
                            "| `velloran/high/` | built on low | `view/`, Qt |\n"
                            "| `velloran/view/` | the screen | — |\n";
    const std::vector<std::string> found = violations(top, readCodeMap(top, map));
    EXPECT_EQ(found, (std::vector<std::string>{
                         "velloran/low/Low.cpp:2: velloran/low/ must not depend on "
                         "velloran/high/ but includes velloran/high/High.h",
                         "velloran/high/High.cpp:2: velloran/high/ includes Qt (<QWidget>)",
                     }))
        << joined(found);
    fs::remove_all(top);
}

} // namespace
