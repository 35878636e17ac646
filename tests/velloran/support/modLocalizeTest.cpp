/*
 * Pins down how language ids, three-letter codes and names map to each other, how the default
 * language is taken from the locale variables, and how InitalizeLanguages turns that into a list
 * of module codes, one open module file and a font for the live forms. CurrentLanguageId,
 * AvailableLanguageCodes and LanguageResourceModule are globals that survive from call to call, so
 * tests that touch them reset them. Initialisation reads the program folder, the program name and,
 * while the id is still 0, the locale, so these have to be set before it is called.
 */
#include "modLocalize.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>

using namespace modLocalize;
using testsupport::ScriptedHost;
using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;

const char* const Japanese = "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3"
                             "\x83\x83\xE3\x82\xAF";

// ---- The language code table ----

struct Row {
    int32_t lcid;
    const char* code;
    const char* name;
};

class CodeTableTest : public ::testing::TestWithParam<Row> {};

// The lookup by code can return to the same id just because no code occurs twice in the rows; a
// new row with a repeated code would make one of the two ids fail here.
TEST_P(CodeTableTest, idCodeAndNameMapToEachOther) {
    const Row& r = GetParam();
    EXPECT_EQ(LanguageCodeFromLcid(r.lcid), r.code);
    EXPECT_EQ(LcidFromLanguageCode(r.code), r.lcid);
    EXPECT_EQ(LanguageNameFromLcid(r.lcid), r.name);
    EXPECT_EQ(LanguageNameFromCode(r.code), r.name);
}

// Windows language ids keep the main language in the low ten bits and the regional variant above:
// 2057 is 2 * 1024 + 9 and 3081 is 3 * 1024 + 9, both English. In the Norwegian name the escape
// \xA5 stops at the l because that is no hex digit; a following letter from a to f would be
// swallowed and would need a split literal.
INSTANTIATE_TEST_SUITE_P(
    Rows, CodeTableTest,
    ::testing::Values(
        Row{1033, "ENU", "English (United States)"}, Row{2057, "ENG", "English (United Kingdom)"},
        Row{3081, "ENA", "English (Australia)"}, Row{4105, "ENC", "English (Canada)"},
        Row{5129, "ENZ", "English (New Zealand)"}, Row{6153, "ENI", "English (Ireland)"},
        Row{33801, "ENX", "English (TTY/TDD)"}, Row{1031, "DEU", "German (Germany)"},
        Row{2055, "DES", "German (Switzerland)"}, Row{3079, "DEA", "German (Austria)"},
        Row{4103, "DEL", "German (Luxembourg)"}, Row{5127, "DEC", "German (Liechtenstein)"},
        Row{1034, "ESP", "Spanish (traditional sort)"}, Row{2058, "ESM", "Spanish (Mexico)"},
        Row{3082, "ESN", "Spanish (modern sort)"}, Row{4106, "ESG", "Spanish (Guatemala)"},
        Row{5130, "ESC", "Spanish (Costa Rica)"}, Row{6154, "ESA", "Spanish (Panama)"},
        Row{7178, "ESD", "Spanish (Dominican Republic)"}, Row{8202, "ESV", "Spanish (Venezuela)"},
        Row{9226, "ESO", "Spanish (Colombia)"}, Row{10250, "ESR", "Spanish (Peru)"},
        Row{11274, "ESS", "Spanish (Argentina)"}, Row{18442, "ESH", "Spanish (Honduras)"},
        Row{19466, "ESI", "Spanish (Nicaragua)"}, Row{20490, "ESU", "Spanish (Puerto Rico)"},
        Row{1036, "FRA", "French (France)"}, Row{2060, "FRB", "French (Belgium)"},
        Row{3084, "FRC", "French (Canada)"}, Row{4108, "FRS", "French (Switzerland)"},
        Row{5132, "FRL", "French (Luxembourg)"}, Row{1040, "ITA", "Italian (Italy)"},
        Row{2064, "ITS", "Italian (Switzerland)"}, Row{1041, "JPN", "Japanese"},
        Row{1043, "NLD", "Dutch (Netherlands)"}, Row{2067, "NLB", "Dutch (Belgium)"},
        Row{1044, "NOR", "Norwegian (Bokm\xC3\xA5l)"}, Row{2068, "NON", "Norwegian (Nynorsk)"},
        Row{1046, "PTB", "Portuguese (Brazil)"}, Row{2070, "PTG", "Portuguese (Portugal)"}));

// The fallbacks do not mirror each other: id 0 has the code "ENU" but the name "(error)", and the
// code "ERROR" given for an unknown id such as 1049 leads back to 1033.
TEST(CodeTable, idsAndCodesOutsideTheTableGiveTheFixedAnswers) {
    EXPECT_EQ(LanguageCodeFromLcid(0), "ENU");
    EXPECT_EQ(LanguageCodeFromLcid(1049), "ERROR");
    EXPECT_EQ(LanguageCodeFromLcid(-1), "ERROR");
    EXPECT_EQ(LanguageNameFromLcid(1049), "(error)");
    EXPECT_EQ(LanguageNameFromLcid(0), "(error)");
    // Codes match exactly: lower case, padding and unknown codes all fall back to 1033.
    for (const char* code : {"enu", "jpn", " JPN", "JPN ", "", "ERROR", "XYZ"}) {
        EXPECT_EQ(LcidFromLanguageCode(code), 1033) << code;
        EXPECT_EQ(LanguageNameFromCode(code), "English (United States)") << code;
    }
}

// ---- The user's default language ----

// Sets the three locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment {
  public:
    // A null argument unsets the variable while an empty text sets it to nothing, two states that
    // the locale cases need to tell apart.
    LocaleEnvironment(const char* lcAll, const char* lcMessages, const char* lang) {
        const char* values[] = {lcAll, lcMessages, lang};
        for (int i = 0; i < 3; ++i) {
            // The old value is copied into a string before the variable is changed, because setenv
            // or unsetenv may invalidate the pointer that getenv returned.
            if (const char* old = std::getenv(Names[i]))
                saved_[i] = old;
            values[i] ? ::setenv(Names[i], values[i], 1) : ::unsetenv(Names[i]);
        }
    }
    // An empty optional means the variable did not exist, so it is unset again instead of being
    // left behind as an empty text.
    ~LocaleEnvironment() {
        for (int i = 0; i < 3; ++i)
            saved_[i] ? ::setenv(Names[i], saved_[i]->c_str(), 1) : ::unsetenv(Names[i]);
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

  private:
    // The order matches the constructor's parameters and the slots of saved_, which are paired by
    // index.
    static constexpr const char* Names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved_[3];
};

struct LocaleCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    int32_t lcid;
};

class UserDefaultLanguageTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(UserDefaultLanguageTest, firstNonEmptyLocaleVariableGivesTheLanguageId) {
    const LocaleCase& c = GetParam();
    // Has to outlive the call below, since its destructor puts the old locale back.
    LocaleEnvironment env(c.lcAll, c.lcMessages, c.lang);
    EXPECT_EQ(UserDefaultLanguageId(), c.lcid);
}

// The part after the dot or the at sign plays no role: "de_DE@euro" gives 1031 and "ja_JP.eucJP"
// gives 1041. The last case shows that an empty LC_ALL and LC_MESSAGES are passed over like unset
// ones, so "nl_BE.UTF-8" in LANG yields 2067.
INSTANTIATE_TEST_SUITE_P(
    Locales, UserDefaultLanguageTest,
    ::testing::Values(
        LocaleCase{nullptr, nullptr, "en_US.UTF-8", 1033},
        LocaleCase{nullptr, nullptr, "en_GB.UTF-8", 2057},
        LocaleCase{nullptr, nullptr, "de_DE@euro", 1031},
        LocaleCase{nullptr, nullptr, "de_CH.UTF-8", 2055},
        LocaleCase{nullptr, nullptr, "es_ES.UTF-8", 3082}, // modern sort, not 1034
        LocaleCase{nullptr, nullptr, "es_MX", 2058}, LocaleCase{nullptr, nullptr, "fr_CA", 3084},
        LocaleCase{nullptr, nullptr, "ja_JP.eucJP", 1041},
        LocaleCase{nullptr, nullptr, "nb_NO.UTF-8", 1044},
        LocaleCase{nullptr, nullptr, "nn_NO.UTF-8", 2068},
        LocaleCase{nullptr, nullptr, "pt_BR.UTF-8", 1046},
        LocaleCase{nullptr, nullptr, "pt_PT.UTF-8", 2070},
        // A known language with a country the table lacks, or with none, takes its main row.
        LocaleCase{nullptr, nullptr, "de_BE.UTF-8", 1031}, LocaleCase{nullptr, nullptr, "fr", 1036},
        LocaleCase{nullptr, nullptr, "en_IN", 1033},
        // Unknown or neutral locales.
        LocaleCase{nullptr, nullptr, "C", 1033}, LocaleCase{nullptr, nullptr, "POSIX", 1033},
        LocaleCase{nullptr, nullptr, "C.UTF-8", 1033},
        LocaleCase{nullptr, nullptr, "ru_RU.UTF-8", 1033},
        LocaleCase{nullptr, nullptr, nullptr, 1033},
        // Which variable wins.
        LocaleCase{"fr_CA.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8", 3084},
        LocaleCase{nullptr, "de_DE.UTF-8", "en_GB.UTF-8", 1031},
        LocaleCase{"", "", "nl_BE.UTF-8", 2067}));

// ---- Initialisation ----

// A program folder of its own for each test, with a clean language state before and after.
class InitalizeLanguagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setProgramFolder(dir_.path().string());
        platform::setProgramName("velloran");
        ResetLanguageState();
    }
    void TearDown() override {
        // Runs before the members are destroyed: the module file is released while its folder
        // still exists, and the old locale comes back afterwards.
        ResetLanguageState();
        platform::setProgramFolder("");
        platform::setProgramName("");
    }
    void touch(const std::string& name) { testsupport::writeFile(dir_.file(name), "MZ"); }

    // Whether the descriptor is open on the given file.
    static bool heldOpen(int fd, const std::string& path) {
        // Compares device and inode numbers rather than the bare descriptor. Zero is refused since
        // it stands for no module, a closed descriptor fails in fstat, and a number that has been
        // reused for another file differs in its inode.
        struct stat held, file;
        return fd > 0 && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &file) == 0 &&
               held.st_dev == file.st_dev && held.st_ino == file.st_ino;
    }

    TempDir dir_;
    ScriptedHost host_;
    // With the id still 0 after the reset, initialisation takes 2055 from this locale unless a
    // test sets CurrentLanguageId first.
    LocaleEnvironment env_{nullptr, nullptr, "de_CH.UTF-8"};
};

TEST_F(InitalizeLanguagesTest, withoutModulesTheListHoldsOneEmptyTextAndNoModuleIsOpen) {
    touch("velloran.htm");
    InitalizeLanguages(host_);
    EXPECT_EQ(CurrentLanguageId, 2055); // from the locale
    EXPECT_EQ(LanguageResourceModule, 0);
    EXPECT_EQ(AvailableLanguageCodes, std::vector<std::string>{""});
    EXPECT_TRUE(host_.messages.empty());

    // A second run does not pile up empty entries.
    InitalizeLanguages(host_);
    EXPECT_EQ(AvailableLanguageCodes, std::vector<std::string>{""});
}

TEST_F(InitalizeLanguagesTest, moduleNamesContributeTheirCodesInListingOrder) {
    // The file name and the code it contributes; nullopt for names that must not match.
    const std::map<std::string, std::optional<std::string>> files = {
        {"velloran_DEU.dll", "DEU"},
        {"VELLORAN_enu.DLL", "enu"}, // both parts without regard to case; the code as written
        {"velloran_EN.dll", "_EN"},  // the three characters before the last four
        {"velloran_NLDXDLL", "NLD"}, // ends with DLL, no dot needed
        {"velloran_FRA.dll.bak", std::nullopt},
        {"velloranJPN.dll", std::nullopt},
        {"other_JPN.dll", std::nullopt},
        {"velloran_ITA.txt", std::nullopt},
    };
    for (const auto& [name, code] : files)
        touch(name);
    fs::create_directory(dir_.path() / "velloran_PTB.dll"); // a folder is not a module

    // A folder is listed in no defined order, so the expected codes are gathered by walking the
    // same folder instead of being written down. Nothing may be added or removed between this walk
    // and InitalizeLanguages, or the two orders could differ.
    std::vector<std::string> expected;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        auto it = files.find(entry.path().filename().string());
        if (it != files.end() && it->second)
            expected.push_back(*it->second);
    }
    // Four of the eight names carry a code; a smaller count would mean the walk missed files and
    // the comparison below proved less.
    ASSERT_EQ(expected.size(), 4u);

    InitalizeLanguages(host_);
    EXPECT_EQ(AvailableLanguageCodes, expected);
    EXPECT_TRUE(host_.messages.empty());
    // A lower-case code is no exact match: it stands for US English.
    EXPECT_EQ(LcidFromLanguageCode("enu"), 1033);
    EXPECT_EQ(LanguageNameFromCode("enu"), "English (United States)");
}

TEST_F(InitalizeLanguagesTest, currentLanguageModuleIsHeldUntilTheNextInitialisation) {
    touch("velloran_DEU.dll");
    touch("velloran_enu.DLL");
    CurrentLanguageId = 1031; // already chosen: the locale does not replace it
    InitalizeLanguages(host_);
    EXPECT_EQ(CurrentLanguageId, 1031);
    int german = LanguageResourceModule;
    EXPECT_TRUE(heldOpen(german, dir_.file("velloran_DEU.dll")));

    // The module name is found without regard to case, as the system's file names are.
    CurrentLanguageId = 1033;
    InitalizeLanguages(host_);
    EXPECT_TRUE(heldOpen(LanguageResourceModule, dir_.file("velloran_enu.DLL")));
    // The system hands out the lowest free descriptor, so the new module may well have the same
    // number as the old one; heldOpen still tells them apart by the file.
    EXPECT_FALSE(heldOpen(german, dir_.file("velloran_DEU.dll"))); // released

    int english = LanguageResourceModule;
    // Id 3084 has the code "FRC", for which the folder holds no file, so the old module is closed
    // and nothing takes its place.
    CurrentLanguageId = 3084; // no module
    InitalizeLanguages(host_);
    EXPECT_EQ(LanguageResourceModule, 0);
    EXPECT_FALSE(heldOpen(english, dir_.file("velloran_enu.DLL")));
    EXPECT_TRUE(host_.messages.empty());
}

TEST_F(InitalizeLanguagesTest, aFolderOrAnIdWithoutCodeOpensNoModule) {
    fs::create_directory(dir_.path() / "velloran_ENU.dll");
    CurrentLanguageId = 1033;
    InitalizeLanguages(host_);
    EXPECT_EQ(LanguageResourceModule, 0);

    // An id outside the table looks for the "ERROR" module.
    touch("velloran_ERROR.dll");
    // LanguageCodeFromLcid(1049) is "ERROR", and that text goes into the file name like a real
    // code.
    CurrentLanguageId = 1049;
    InitalizeLanguages(host_);
    EXPECT_TRUE(heldOpen(LanguageResourceModule, dir_.file("velloran_ERROR.dll")));
    EXPECT_TRUE(host_.messages.empty());
}

TEST_F(InitalizeLanguagesTest, resetReleasesTheModuleAndForgetsTheLanguage) {
    touch("velloran_DES.dll");
    InitalizeLanguages(host_);
    int module = LanguageResourceModule;
    ASSERT_TRUE(heldOpen(module, dir_.file("velloran_DES.dll")));
    ResetLanguageState();
    EXPECT_EQ(LanguageResourceModule, 0);
    EXPECT_EQ(CurrentLanguageId, 0);
    EXPECT_TRUE(AvailableLanguageCodes.empty());
    EXPECT_FALSE(heldOpen(module, dir_.file("velloran_DES.dll")));
}

TEST_F(InitalizeLanguagesTest, anUnreadableProgramFolderIsReportedAndTheRestStillRuns) {
    platform::setProgramFolder(dir_.file("missing"));
    InitalizeLanguages(host_);
    EXPECT_EQ(host_.messageTexts(),
              std::vector<std::string>{"Error in InitalizeLanguages: Path not found"});
    // The failed listing costs just the codes: the language is still taken from the locale and the
    // list still gets its one empty text.
    EXPECT_EQ(CurrentLanguageId, 2055);
    EXPECT_EQ(LanguageResourceModule, 0);
    EXPECT_EQ(AvailableLanguageCodes, std::vector<std::string>{""});
}

TEST_F(InitalizeLanguagesTest, aMatchingNameTooShortForACodeIsReportedAndSkipped) {
    // A code needs seven characters at the end of the name, three plus the last four, and "x_dll"
    // has five. The usual program name is too long to show this: by the same rule "velloran_dll"
    // would give "ran".
    platform::setProgramName("x");
    touch("x_dll"); // begins with "x_" and ends with "dll", but has no three characters before
    touch("x_ENU.dll");
    InitalizeLanguages(host_);
    EXPECT_EQ(host_.messageTexts(),
              std::vector<std::string>{
                  "Error in InitalizeLanguages: Invalid procedure call or argument"});
    EXPECT_EQ(AvailableLanguageCodes, std::vector<std::string>{"ENU"});
}

// ---- Fonts ----

struct FontCase {
    int32_t lcid;
    int charset;
    const char* name;
};

class LanguageFontTest : public ::testing::TestWithParam<FontCase> {
  protected:
    void TearDown() override { ResetLanguageState(); }
};

TEST_P(LanguageFontTest, fontTakesTheLanguagesCharacterSetAndName) {
    const FontCase& c = GetParam();
    CurrentLanguageId = c.lcid;
    // Starts with a name and a character set that no case expects, so a field left unwritten is
    // noticed.
    forms::ControlFont font{"Arial", 0};
    ApplyLanguageFont(font);
    EXPECT_EQ(font.charset, c.charset);
    EXPECT_EQ(font.name, c.name);
}

// Ids 1042, 1028, 1041 and 2052 have fonts of their own; the others tried here, 0 included, get
// character set 1 and an empty name.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageFontTest,
                         ::testing::Values(FontCase{1042, 129, "\xEA\xB5\xB4\xEB\xA6\xBC"},
                                           FontCase{1028, 136,
                                                    "\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB"
                                                    "\x94"},
                                           FontCase{1041, 128, Japanese},
                                           FontCase{2052, 134, "\xE5\xAE\x8B\xE4\xBD\x93"},
                                           FontCase{1033, 1, ""}, FontCase{33801, 1, ""},
                                           FontCase{0, 1, ""}));

class TwoControlForm : public forms::Form {
  public:
    const char* formName() const override { return "TwoControlForm"; }
    std::vector<forms::Control*> controls() override { return {&label, &button}; }
    forms::Label label;
    forms::CommandButton button;
};

TEST_F(InitalizeLanguagesTest, everyOpenFormTakesTheLanguageFontAndGivesItBack) {
    // Neither form is passed to InitalizeLanguages; being alive is enough for it to find them.
    TwoControlForm first, second;
    second.Loaded = true; // loaded or not, every live form takes the font
    auto fonts = [&] {
        return std::vector<std::pair<int, std::string>>{
            {first.label.Font.charset, first.label.Font.name},
            {first.button.Font.charset, first.button.Font.name},
            {second.label.Font.charset, second.label.Font.name},
            {second.button.Font.charset, second.button.Font.name}};
    };

    CurrentLanguageId = 1041;
    InitalizeLanguages(host_);
    EXPECT_EQ(fonts(), (std::vector<std::pair<int, std::string>>(4, {128, Japanese})));

    // The Japanese font is replaced by character set 1 and an empty name, the same values the font
    // case for 1033 expects.
    CurrentLanguageId = 1033;
    InitalizeLanguages(host_);
    EXPECT_EQ(fonts(), (std::vector<std::pair<int, std::string>>(4, {1, ""})));
}

} // namespace
