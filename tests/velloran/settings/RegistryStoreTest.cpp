#include "RegistryStore.h"
#include "Errors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using settings::RegistryData;
using settings::RegistryStore;
using testsupport::readFile;
using testsupport::ScopedEnv;
namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

const std::string Key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Velloran";

RegistryData text(const std::string& s) {
    RegistryData d{1, {s.begin(), s.end()}};
    d.bytes.push_back(0);
    return d;
}

RegistryData number(uint32_t n) {
    return {4, {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}};
}

TEST(RegistryStoreTest, defaultPathFollowsOverrideThenXdgThenHome) {
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv reg("VELLORAN_REGISTRY", "/srv/reg/test.reg");
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(RegistryStore::defaultPath(), "/srv/reg/test.reg");
    }
    ScopedEnv reg("VELLORAN_REGISTRY", nullptr);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(RegistryStore::defaultPath(), "/xdg/velloran/registry.reg");
    }
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        ScopedEnv xdg("XDG_CONFIG_HOME", xdgValue);
        EXPECT_EQ(RegistryStore::defaultPath(), "/home/tester/.config/velloran/registry.reg");
    }
}

TEST(RegistryStoreTest, writesTheRegFormatAndCreatesTheFolder) {
    TempDir dir;
    RegistryStore store(dir.file("config/velloran/registry.reg"));
    EXPECT_FALSE(store.createKey(Key));
    EXPECT_TRUE(store.writeValue(Key, "Dictionary Path", text("C:\\Velloran\\say \"hi\".txt")));
    EXPECT_TRUE(store.writeValue(Key, "Count", number(10)));
    EXPECT_TRUE(store.writeValue(Key, "Blob", {3, {0x01, 0xab}}));
    EXPECT_TRUE(store.writeValue(Key, "", text("unnamed")));
    EXPECT_TRUE(store.writeValue(Key, "Multi", {7, {0x61, 0x00, 0x00}}));

    EXPECT_EQ(readFile(store.path()),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Velloran]\n"
              "\"Dictionary Path\"=\"C:\\\\Velloran\\\\say \\\"hi\\\".txt\"\n"
              "\"Count\"=dword:0000000a\n"
              "\"Blob\"=hex:01,ab\n"
              "@=\"unnamed\"\n"
              "\"Multi\"=hex(7):61,00,00\n");
    // Nothing but the file and its lock file is left in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(dir.file("config/velloran")))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST(RegistryStoreTest, readsAHandWrittenFile) {
    TempDir dir;
    writeFile(dir.file("r.reg"), "Windows Registry Editor Version 5.00\r\n"
                                 "\r\n"
                                 "; a comment line\r\n"
                                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantor\\Setup]  \r\n"
                                 "\"Root Path\"=\"D:\\\\Vantor\"\r\n"
                                 "\"TUI Languages Loaded\"=\"ENU,FRC\"\r\n"
                                 "\"Long\"=hex:01,02,\\\r\n"
                                 "  03,04\r\n"
                                 "\"Exp\"=hex(2):25,00\r\n"
                                 "\"Neg\"=dword:ffffffff\r\n"
                                 "\"Broken\"=dword:xyz\r\n"
                                 "this line means nothing\r\n"
                                 "\"Gone\"=\"x\"\r\n"
                                 "\"Gone\"=-\r\n"
                                 "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Deleted]\r\n"
                                 "\"Orphan\"=\"y\"\r\n");
    RegistryStore store(dir.file("r.reg"));
    const std::string setup = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantor\\Setup";
    EXPECT_EQ(store.readValue(setup, "Root Path"), text("D:\\Vantor"));
    EXPECT_EQ(store.readValue(setup, "TUI Languages Loaded"), text("ENU,FRC"));
    EXPECT_EQ(store.readValue(setup, "Long"), (RegistryData{3, {1, 2, 3, 4}}));
    EXPECT_EQ(store.readValue(setup, "Exp"), (RegistryData{2, {0x25, 0}}));
    EXPECT_EQ(store.readValue(setup, "Neg"), number(0xffffffff));
    EXPECT_EQ(store.readValue(setup, "Broken"), std::nullopt);
    EXPECT_EQ(store.readValue(setup, "Gone"), std::nullopt);
    EXPECT_FALSE(store.keyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Deleted"));
    // A listed key implies its parents, as in the registry itself.
    EXPECT_TRUE(store.keyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantor"));
    EXPECT_EQ(
        store.valueNames(setup),
        (std::vector<std::string>{"Root Path", "TUI Languages Loaded", "Long", "Exp", "Neg"}));
}

TEST(RegistryStoreTest, namesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    TempDir dir;
    RegistryStore store(dir.file("r.reg"));
    store.createKey(Key);
    EXPECT_TRUE(store.keyExists("hkey_local_machine\\software\\CORVANE\\velloran"));
    EXPECT_TRUE(store.createKey("HKEY_LOCAL_MACHINE\\Software\\corvane"));
    store.writeValue(Key, "Dictionary Path", text("a"));
    store.writeValue(Key, "DICTIONARY PATH", text("b"));
    EXPECT_EQ(store.readValue(Key, "dictionary path"), text("b"));
    EXPECT_EQ(store.valueNames(Key), std::vector<std::string>{"Dictionary Path"});
}

// Lines the store does not understand stay byte for byte where they stood.
TEST(RegistryStoreTest, rewritingKeepsEveryLineItDoesNotUnderstand) {
    TempDir dir;
    const std::string file = dir.file("r.reg");
    const std::string before = "Windows Registry Editor Version 5.00\r\n"
                               "; my settings, do not lose\r\n"
                               "\r\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Velloran]\r\n"
                               "\"Odd\"=qword:0000000000000001\r\n"
                               "\"Old\"=\"one\"\r\n"
                               "\r\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
                               "\"Kept\"=dword:00000002\r\n";
    writeFile(file, before);
    RegistryStore store(file);
    ASSERT_TRUE(store.writeValue(Key, "Old", text("two")));
    ASSERT_TRUE(store.writeValue(Key, "New", number(3)));
    EXPECT_EQ(readFile(file), "Windows Registry Editor Version 5.00\r\n"
                              "; my settings, do not lose\r\n"
                              "\r\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Velloran]\r\n"
                              "\"Odd\"=qword:0000000000000001\r\n"
                              "\"Old\"=\"two\"\r\n"
                              "\"New\"=dword:00000003\r\n"
                              "\r\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
                              "\"Kept\"=dword:00000002\r\n");
}

// A file whose last line, without its line end, opens another key section: a new value of the
// key before it stays in that key.
TEST(RegistryStoreTest, aNewValueStaysInItsKeyBeforeALastLineWithoutItsEnd) {
    const std::string other = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Other";
    for (const std::string& lastLine : {"[" + other + "]", std::string("[HKEY_LOCAL_MACHINE\\]")}) {
        TempDir dir;
        const std::string file = dir.file("r.reg");
        writeFile(file, "Windows Registry Editor Version 5.00\n\n[" + Key + "]\n\"Old\"=\"one\"\n" +
                            lastLine);
        RegistryStore store(file);
        ASSERT_TRUE(store.writeValue(Key, "New", number(3))) << lastLine;
        EXPECT_EQ(store.valueNames(Key), (std::vector<std::string>{"Old", "New"})) << lastLine;
        EXPECT_EQ(store.readValue(Key, "New"), number(3)) << lastLine;
        EXPECT_EQ(store.valueNames(other), std::vector<std::string>{}) << lastLine;
        EXPECT_EQ(readFile(file).substr(readFile(file).size() - lastLine.size()), lastLine);
    }
}

// A damaged file (cut in a line, or not text) is read as far as it goes and never rewritten.
TEST(RegistryStoreTest, aDamagedFileIsReadButNeverRewritten) {
    TempDir dir;
    for (const std::string& damage :
         {std::string("\"Cut\"=\"half a va"), std::string("\"Bin\"=\"\x01\x02\0\x03\"\n")}) {
        const std::string file = dir.file("r.reg");
        const std::string content =
            "Windows Registry Editor Version 5.00\n\n[" + Key + "]\n\"Good\"=\"kept\"\n" + damage;
        writeFile(file, content);
        RegistryStore store(file);
        EXPECT_EQ(store.readValue(Key, "Good"), text("kept"));
        try {
            store.writeValue(Key, "Good", text("changed"));
            ADD_FAILURE() << "a damaged file was written";
        } catch (const platform::RuntimeError& e) {
            EXPECT_NE(e.description().find(file), std::string::npos) << e.description();
        }
        EXPECT_THROW(store.createKey(Key + "\\Sub"), platform::RuntimeError);
        EXPECT_EQ(readFile(file), content);
    }
}

TEST(RegistryStoreTest, temporariesOfAKilledWriterAreRemovedByTheNextWriter) {
    TempDir dir;
    const std::string file = dir.file("r.reg");
    writeFile(dir.file(".r.reg.tmp.99999"), "half written");
    writeFile(dir.file(".r.reg.tmp.notanumber"), "not ours");
    writeFile(dir.file("keep.txt"), "not ours");
    RegistryStore store(file);
    store.createKey(Key);
    EXPECT_FALSE(fs::exists(dir.file(".r.reg.tmp.99999")));
    EXPECT_TRUE(fs::exists(dir.file(".r.reg.tmp.notanumber")));
    EXPECT_TRUE(fs::exists(dir.file("keep.txt")));
}

// The processor time this process has used: unlike the time on the clock, it does not grow
// while the process waits for the processor on a busy machine or for the disk.
std::chrono::nanoseconds processorTime() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Reading a value of a large file and adding a key to it take little processor time: nothing
// grows with the square of the number of keys.
TEST(RegistryStoreTest, aLargeFileIsReadAndWrittenQuickly) {
    TempDir dir;
    const std::string file = dir.file("r.reg");
    std::string content = "Windows Registry Editor Version 5.00\n";
    for (int i = 0; i < 20000; ++i)
        content += "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Many\\Key" + std::to_string(i) +
                   "]\n\"Value\"=\"" + std::string(20, 'x') + "\"\n";
    writeFile(file, content);
    RegistryStore store(file);
    const auto start = processorTime();
    EXPECT_EQ(store.readValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Many\\Key19999", "Value"),
              text(std::string(20, 'x')));
    EXPECT_FALSE(store.createKey(Key));
#ifdef __SANITIZE_ADDRESS__
    const auto limit = std::chrono::seconds(10); // the sanitizer's bookkeeping
#else
    const auto limit = std::chrono::seconds(1);
#endif
    EXPECT_LT(processorTime() - start, limit);
}

TEST(RegistryStoreTest, keysExistWithoutValuesAndValuesNeedAKey) {
    TempDir dir;
    RegistryStore store(dir.file("r.reg"));
    EXPECT_FALSE(store.keyExists(Key));
    EXPECT_FALSE(store.writeValue(Key, "Name", text("x")));
    EXPECT_FALSE(std::filesystem::exists(store.path())); // a refused write writes nothing

    EXPECT_FALSE(store.createKey(Key));
    EXPECT_TRUE(RegistryStore(store.path()).keyExists(Key));
    EXPECT_TRUE(store.keyExists("HKEY_LOCAL_MACHINE\\SOFTWARE"));
    EXPECT_TRUE(store.keyExists("HKEY_USERS")); // a root always exists
    EXPECT_FALSE(store.keyExists(Key + "\\Child"));
    EXPECT_EQ(store.readValue(Key, "Name"), std::nullopt);
}

TEST(RegistryStoreTest, valuesKeepTheirExactBytes) {
    TempDir dir;
    RegistryStore store(dir.file("r.reg"));
    store.createKey(Key);
    const std::vector<std::pair<std::string, RegistryData>> values = {
        {"empty string", text("")},
        {"line ends", text("one\r\ntwo")},
        {"inner null", {1, {'a', 0, 'b', 0}}},
        {"no terminator", {1, {'a', 'b'}}},
        {"short number", {4, {7}}},
        {"empty binary", {3, {}}},
        {"utf-8 \xE2\x80\x9Cquoted\xE2\x80\x9D", text("caf\xC3\xA9 \\\" end\\")},
        {"type 0", {0, {9, 9}}},
        {"control characters", text("a\x01"
                                    "b\x7F"
                                    "c\td")},
    };
    for (const auto& [name, data] : values)
        ASSERT_TRUE(store.writeValue(Key, name, data)) << name;
    for (const auto& [name, data] : values)
        EXPECT_EQ(store.readValue(Key, name), data) << name;
    // None of them made the file unreadable as text: it still takes writes.
    EXPECT_TRUE(store.writeValue(Key, "after", text("still writable")));
    EXPECT_EQ(store.readValue(Key, "after"), text("still writable"));
}

TEST(RegistryStoreTest, refusesPathsAndNamesTheFileCannotHold) {
    TempDir dir;
    RegistryStore store(dir.file("r.reg"));
    for (const std::string bad : {"", "HKEY_LOCAL_MACHINE\\", "\\SOFTWARE",
                                  "HKEY_LOCAL_MACHINE\\\\SOFTWARE", "HKEY_LOCAL_MACHINE\\a\nb"}) {
        EXPECT_FALSE(store.keyExists(bad)) << bad;
        EXPECT_THROW(store.createKey(bad), platform::RuntimeError) << bad;
    }
    store.createKey(Key);
    for (const std::string& bad :
         {std::string("two\nlines"), std::string("nul\0", 4), std::string("bell\x07")})
        EXPECT_THROW(store.writeValue(Key, bad, text("x")), platform::RuntimeError) << bad;
    EXPECT_EQ(store.valueNames(Key), std::vector<std::string>{});
}

TEST(RegistryStoreTest, aFileThatCannotBeWrittenThrowsAndReadsAsEmpty) {
    // A path below a regular file can neither be read nor created, even by root.
    RegistryStore store("/dev/null/velloran/registry.reg");
    EXPECT_FALSE(store.keyExists(Key));
    EXPECT_THROW(store.createKey(Key), platform::RuntimeError);
}

// Each process writes its own values, one change at a time; a lost update (two read-modify-
// write cycles interleaving) or a torn file would drop some of them.
TEST(RegistryStoreTest, twoProcessesWritingAtOnceLoseNothing) {
    TempDir dir;
    const std::string path = dir.file("r.reg");
    RegistryStore(path).createKey(Key);
    constexpr int PerProcess = 150;

    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    auto writeMany = [&](const std::string& prefix) {
        RegistryStore store(path);
        for (int i = 0; i < PerProcess; ++i)
            if (!store.writeValue(Key, prefix + std::to_string(i), number(uint32_t(i))))
                return false;
        return true;
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c;
        ::close(go[1]);
        bool ok = ::read(go[0], &c, 1) == 1 && writeMany("child");
        ::_exit(ok ? 0 : 1);
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "g", 1), 1); // both start together
    ::close(go[1]);
    bool parentOk = writeMany("parent");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(parentOk);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    RegistryStore store(path);
    EXPECT_EQ(store.valueNames(Key).size(), 2u * PerProcess);
    for (int i = 0; i < PerProcess; ++i) {
        EXPECT_EQ(store.readValue(Key, "child" + std::to_string(i)), number(uint32_t(i))) << i;
        EXPECT_EQ(store.readValue(Key, "parent" + std::to_string(i)), number(uint32_t(i))) << i;
    }
}

// Runs body in a child process and waits for it; true when it succeeded.
bool inAnotherProcess(const std::function<bool()>& body) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The file is parsed once and kept, but never past a change: each read looks at the file.
TEST(RegistryStoreTest, aChangeMadeBetweenTwoReadsIsSeen) {
    TempDir dir;
    const std::string file = dir.file("r.reg");
    RegistryStore store(file);
    store.createKey(Key);
    ASSERT_TRUE(store.writeValue(Key, "Name", text("first")));
    EXPECT_EQ(store.readValue(Key, "Name"), text("first"));

    ASSERT_TRUE(inAnotherProcess(
        [&] { return RegistryStore(file).writeValue(Key, "Name", text("second")); }));
    EXPECT_EQ(store.readValue(Key, "Name"), text("second")) << "another process's write";

    // A hand edit in place: the same file, another size.
    std::string content = readFile(file);
    content.replace(content.find("second"), 6, "third, by hand");
    writeFile(file, content);
    EXPECT_EQ(store.readValue(Key, "Name"), text("third, by hand"));
    EXPECT_EQ(RegistryStore(file).valueNames(Key), std::vector<std::string>{"Name"});

    // The same size, at once: the file's times may not have moved on.
    content.replace(content.find("third"), 5, "THIRD");
    writeFile(file, content);
    EXPECT_EQ(store.readValue(Key, "Name"), text("THIRD, by hand"));

    fs::remove(file);
    EXPECT_EQ(store.readValue(Key, "Name"), std::nullopt);
    EXPECT_FALSE(store.keyExists(Key));
}

TEST(RegistryStoreTest, aWriteAfterAnotherProcesssChangeKeepsThatChange) {
    TempDir dir;
    const std::string file = dir.file("r.reg");
    RegistryStore store(file);
    store.createKey(Key);
    ASSERT_TRUE(store.writeValue(Key, "Mine", text("1")));
    EXPECT_EQ(store.valueNames(Key), std::vector<std::string>{"Mine"}); // read and kept

    ASSERT_TRUE(
        inAnotherProcess([&] { return RegistryStore(file).writeValue(Key, "Theirs", text("2")); }));
    ASSERT_TRUE(store.writeValue(Key, "Mine", text("3")));
    EXPECT_EQ(RegistryStore(file).readValue(Key, "Theirs"), text("2"));
    EXPECT_EQ(store.readValue(Key, "Mine"), text("3"));
}

// The settings file is parsed once per process and kept while it is unchanged: reads of an
// unchanged file, from any store, parse nothing again; a change is parsed once, whether it
// keeps the file's size or not, and so is this process's own write.
TEST(RegistryStoreTest, aFileIsParsedOnceAndAgainOnlyWhenItChanges) {
    TempDir dir;
    const std::string file = dir.file("r.reg");
    const std::string header = "Windows Registry Editor Version 5.00\n\n[" + Key + "]\n";
    writeFile(file, header + "\"Value\"=\"9\"\n");
    const uint64_t before = RegistryStore::readParseCount();
    auto parses = [&] { return RegistryStore::readParseCount() - before; };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(RegistryStore(file).readValue(Key, "Value"), text("9"));
    EXPECT_EQ(parses(), 1u);

    struct Change {
        std::string content;
        std::string value;
    };
    const Change changes[] = {{header + "\"Value\"=\"x\"\n", "x"}, // same size
                              {header + "\"Value\"=\"longer\"\n", "longer"},
                              {header + "\"Value\"=\"9\"\n", "9"}};
    uint64_t expected = 1;
    for (const Change& c : changes) {
        writeFile(file, c.content);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(RegistryStore(file).readValue(Key, "Value"), text(c.value)) << c.value;
        EXPECT_EQ(parses(), ++expected) << c.value;
    }

    RegistryStore store(file);
    ASSERT_TRUE(store.writeValue(Key, "Value", text("mine")));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.readValue(Key, "Value"), text("mine"));
    EXPECT_EQ(parses(), ++expected);
}

// A link to the settings file (say, into a folder of kept settings) stays a link; the file it
// names is replaced, keeps its mode, and has the lock and temporaries beside it.
TEST(RegistryStoreTest, aLinkToTheSettingsFileIsWrittenThrough) {
    TempDir dir;
    fs::create_directory(dir.file("kept"));
    const std::string target = dir.file("kept/registry.reg"), link = dir.file("registry.reg");
    writeFile(target, "Windows Registry Editor Version 5.00\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    fs::create_symlink(target, link);
    RegistryStore store(link);
    ASSERT_FALSE(store.createKey(Key));
    ASSERT_TRUE(store.writeValue(Key, "Name", text("through")));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(RegistryStore(target).readValue(Key, "Name"), text("through"));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(fs::exists(target + ".lock"));
    EXPECT_FALSE(fs::exists(link + ".lock"));
}

} // namespace

namespace {

// A key 32,000 levels deep in 64 KB: reading it, writing a value into it and adding a key
// below it take processor time and memory in proportion to the file, in a child whose use of
// both the parent reads.
TEST(RegistryStoreTest, aVeryDeepKeyCostsInProportionToTheFile) {
    TempDir dir;
    const std::string file = dir.file("deep.reg");
    std::string deep = "HKEY_CURRENT_USER";
    for (int i = 0; i < 32000; ++i)
        deep += "\\k";
    writeFile(file, "Windows Registry Editor Version 5.00\n\n[" + deep + "]\n\"Value\"=\"x\"\n");
    ASSERT_LT(fs::file_size(file), 70000u);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        int failures = 0;
        try {
            RegistryStore store(file);
            const std::string middle = deep.substr(0, deep.size() / 2 + 1); // ends in a "k"
            // Each check that fails sets its bit in the exit status.
            failures |= !store.keyExists(middle) << 0; // a parent only in the path
            failures |= (store.readValue(deep, "Value") != text("x")) << 1;
            failures |= !store.writeValue(deep, "Other", number(7)) << 2;
            failures |= store.createKey(deep + "\\New") << 3; // new: false
            failures |= !store.keyExists(deep + "\\New") << 4;
            failures |= (store.readValue(deep, "Other") != number(7)) << 5;
        } catch (const std::exception&) {
            failures = 64;
        }
        ::_exit(failures);
    }
    int status = 0;
    struct rusage usage {};
    ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
    const auto took = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "the checks that failed in the child, by bit (64: it threw)";
#ifdef __SANITIZE_ADDRESS__
    const auto limit = std::chrono::seconds(20);
    const long maxKb = 1024 * 1024; // the sanitizer's shadow memory and bookkeeping
#else
    const auto limit = std::chrono::seconds(2);
    const long maxKb = 256 * 1024;
#endif
    EXPECT_LT(took, limit);
    EXPECT_LT(usage.ru_maxrss, maxKb);
}

} // namespace
