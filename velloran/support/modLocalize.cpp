#include "modLocalize.h"

#include "Errors.h"
#include "FileLookup.h"
#include "ProgramFolder.h"
#include "Step.h"
#include "Text.h"
#include "UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace modLocalize {

int32_t CurrentLanguageId = 0;
int LanguageResourceModule = 0;
std::vector<std::string> AvailableLanguageCodes;

namespace {

constexpr int32_t UsEnglish = 1033;
constexpr int32_t TtyEnglish = 33801; // the program's own id for TTY/TDD English

struct Language {
    int32_t lcid;
    const char* code;
    const char* name;
    const char* locale; // the POSIX locale that stands for it; nullptr for none
};

// The languages the program knows. ESP (traditional sort) has no locale of its own: es_ES
// means the modern sort.
constexpr Language Languages[] = {
    {1033, "ENU", "English (United States)", "en_US"},
    {2057, "ENG", "English (United Kingdom)", "en_GB"},
    {3081, "ENA", "English (Australia)", "en_AU"},
    {4105, "ENC", "English (Canada)", "en_CA"},
    {5129, "ENZ", "English (New Zealand)", "en_NZ"},
    {6153, "ENI", "English (Ireland)", "en_IE"},
    {TtyEnglish, "ENX", "English (TTY/TDD)", nullptr},
    {1031, "DEU", "German (Germany)", "de_DE"},
    {2055, "DES", "German (Switzerland)", "de_CH"},
    {3079, "DEA", "German (Austria)", "de_AT"},
    {4103, "DEL", "German (Luxembourg)", "de_LU"},
    {5127, "DEC", "German (Liechtenstein)", "de_LI"},
    {1034, "ESP", "Spanish (traditional sort)", nullptr},
    {2058, "ESM", "Spanish (Mexico)", "es_MX"},
    {3082, "ESN", "Spanish (modern sort)", "es_ES"},
    {4106, "ESG", "Spanish (Guatemala)", "es_GT"},
    {5130, "ESC", "Spanish (Costa Rica)", "es_CR"},
    {6154, "ESA", "Spanish (Panama)", "es_PA"},
    {7178, "ESD", "Spanish (Dominican Republic)", "es_DO"},
    {8202, "ESV", "Spanish (Venezuela)", "es_VE"},
    {9226, "ESO", "Spanish (Colombia)", "es_CO"},
    {10250, "ESR", "Spanish (Peru)", "es_PE"},
    {11274, "ESS", "Spanish (Argentina)", "es_AR"},
    {18442, "ESH", "Spanish (Honduras)", "es_HN"},
    {19466, "ESI", "Spanish (Nicaragua)", "es_NI"},
    {20490, "ESU", "Spanish (Puerto Rico)", "es_PR"},
    {1036, "FRA", "French (France)", "fr_FR"},
    {2060, "FRB", "French (Belgium)", "fr_BE"},
    {3084, "FRC", "French (Canada)", "fr_CA"},
    {4108, "FRS", "French (Switzerland)", "fr_CH"},
    {5132, "FRL", "French (Luxembourg)", "fr_LU"},
    {1040, "ITA", "Italian (Italy)", "it_IT"},
    {2064, "ITS", "Italian (Switzerland)", "it_CH"},
    {1041, "JPN", "Japanese", "ja_JP"},
    {1043, "NLD", "Dutch (Netherlands)", "nl_NL"},
    {2067, "NLB", "Dutch (Belgium)", "nl_BE"},
    {1044, "NOR", "Norwegian (Bokm\u00e5l)", "nb_NO"},
    {2068, "NON", "Norwegian (Nynorsk)", "nn_NO"},
    {1046, "PTB", "Portuguese (Brazil)", "pt_BR"},
    {2070, "PTG", "Portuguese (Portugal)", "pt_PT"},
};

// A locale that names only a language, or a country the table lacks, takes the language's
// main row. "no" is the older name of Norwegian Bokmål.
struct MainRow {
    const char* language;
    int32_t lcid;
};
constexpr MainRow MainRows[] = {
    {"en", 1033}, {"de", 1031}, {"es", 3082}, {"fr", 1036}, {"it", 1040}, {"ja", 1041},
    {"nl", 1043}, {"nb", 1044}, {"no", 1044}, {"nn", 2068}, {"pt", 1046},
};

struct LanguageFont {
    int32_t lcid;
    int charset;
    const char* name;
};

constexpr LanguageFont LanguageFonts[] = {
    {1042, 129, "\uAD74\uB9BC"},                                // Korean, Hangul
    {1028, 136, "\u65B0\u7D30\u660E\u9AD4"},                    // Chinese (Taiwan), Big5
    {1041, 128, "\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"}, // Japanese, Shift-JIS
    {2052, 134, "\u5B8B\u4F53"},                                // Chinese (PRC), GB2312
};
constexpr int DefaultCharset = 1;

const Language* findLanguage(int32_t lcid) {
    for (const auto& l : Languages)
        if (l.lcid == lcid)
            return &l;
    return nullptr;
}

// A locale name as "ll_CC" (or "ll-CC", or "ll"), without its ".codeset" and "@modifier".
int32_t lcidFromLocale(std::string locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    size_t sep = locale.find_first_of("_-");
    std::string language = locale.substr(0, sep);
    if (sep != std::string::npos) {
        std::string full = language + "_" + locale.substr(sep + 1);
        for (const auto& l : Languages)
            if (l.locale && platform::equalsAsciiNoCase(l.locale, full))
                return l.lcid;
    }
    for (const auto& m : MainRows)
        if (platform::equalsAsciiNoCase(m.language, language))
            return m.lcid;
    return UsEnglish; // "C", "POSIX" and every language the program has no row for
}

// The module held open; LanguageResourceModule is its handle, 0 when none is held.
platform::UniqueFd& heldModule() {
    static platform::UniqueFd module;
    return module;
}

void holdModule(platform::UniqueFd module) {
    heldModule() = std::move(module);
    LanguageResourceModule = heldModule() ? heldModule().get() : 0;
}

void releaseModule() {
    holdModule({});
}

// Opens a module read-only; none when it is missing or not a regular file. O_NONBLOCK keeps a
// FIFO of that name from stalling the window.
platform::UniqueFd openModule(const std::string& path) {
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return {};
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // Descriptor 0 (standard input was closed) would read as "no module" and leak.
    if (fd.get() == 0)
        return platform::UniqueFd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 1));
    return fd;
}

// The code a module file name carries: the three characters before its last four, when the
// name begins with the executable's name and "_" and ends with "DLL", both without regard to
// case. Throws InvalidProcedureCall when a matching name is too short to hold a code.
std::optional<std::string> codeFromModuleName(const std::string& fileName,
                                              const std::string& prefix) {
    const std::string_view name = fileName;
    if (name.size() < prefix.size() ||
        !platform::equalsAsciiNoCase(name.substr(0, prefix.size()), prefix))
        return std::nullopt;
    if (name.size() < 3 || !platform::equalsAsciiNoCase(name.substr(name.size() - 3), "dll"))
        return std::nullopt;
    if (name.size() < 7)
        throw platform::makeError(platform::err::InvalidProcedureCall);
    return fileName.substr(fileName.size() - 7, 3);
}

// Appends the codes of the module files in the folder, in listing order.
void listModuleCodes(const std::string& folder, const std::string& prefix,
                     const std::function<void(const platform::RuntimeError&)>& report) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        throw ec.value() == ENOENT ? platform::makeError(platform::err::PathNotFound)
                                   : platform::errorFromErrno(ec.value());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        platform::runStep(report, [&] {
            if (auto code = codeFromModuleName(it->path().filename().string(), prefix))
                AvailableLanguageCodes.push_back(*code);
        });
    }
    if (ec)
        throw platform::errorFromErrno(ec.value());
}

} // namespace

std::string LanguageCodeFromLcid(int32_t lcid) {
    if (lcid == 0)
        return "ENU";
    const Language* l = findLanguage(lcid);
    return l ? l->code : "ERROR";
}

int32_t LcidFromLanguageCode(const std::string& code) {
    for (const auto& l : Languages)
        if (code == l.code)
            return l.lcid;
    return UsEnglish;
}

std::string LanguageNameFromLcid(int32_t lcid) {
    if (lcid == TtyEnglish)
        return "English (TTY/TDD)";
    const Language* l = findLanguage(lcid);
    return l ? l->name : "(error)";
}

std::string LanguageNameFromCode(const std::string& code) {
    return LanguageNameFromLcid(LcidFromLanguageCode(code));
}

int32_t UserDefaultLanguageId() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return lcidFromLocale(value);
    }
    return UsEnglish;
}

void InitalizeLanguages(forms::Host& host) {
    auto report = [&host](const platform::RuntimeError& e) {
        host.messageBox("Error in InitalizeLanguages: " + e.detail());
    };

    platform::runStep(report, [] {
        if (CurrentLanguageId == 0)
            CurrentLanguageId = UserDefaultLanguageId();
    });
    platform::runStep(report, [] { releaseModule(); });

    std::string modulePath;
    platform::runStep(report, [&] {
        modulePath = platform::programFolder() + "/" + platform::programName() + "_" +
                     LanguageCodeFromLcid(CurrentLanguageId) + ".dll";
    });
    // A module that is missing is no error: the handle is simply 0.
    platform::runStep(report, [&] {
        holdModule(modulePath.empty() ? platform::UniqueFd()
                                      : openModule(platform::resolveFileNoCase(modulePath)));
    });

    AvailableLanguageCodes.clear();
    platform::runStep(report, [&] {
        listModuleCodes(platform::programFolder(), platform::programName() + "_", report);
    });
    if (AvailableLanguageCodes.empty())
        AvailableLanguageCodes.push_back("");

    // A copy, so that a form made or closed meanwhile cannot upset the walk.
    const std::vector<forms::Form*> forms = forms::openForms();
    for (forms::Form* form : forms)
        platform::runStep(report, [form] { ApplyLanguageFontToForm(*form); });
}

void ApplyLanguageFontToForm(forms::Form& form) {
    for (forms::Control* control : form.controls())
        if (control)
            ApplyLanguageFont(control->Font);
}

void ApplyLanguageFont(forms::ControlFont& font) {
    int charset = DefaultCharset;
    const char* name = "";
    for (const auto& f : LanguageFonts)
        if (f.lcid == CurrentLanguageId) {
            charset = f.charset;
            name = f.name;
        }
    font.charset = charset;
    font.name = name;
}

void ResetLanguageState() {
    releaseModule();
    CurrentLanguageId = 0;
    AvailableLanguageCodes.clear();
}

} // namespace modLocalize
