/*
 * Exercises a registry that keeps its keys and values as text in a file, by creating keys, writing
 * values and reading them back. The fixture points VELLORAN_REGISTRY at a file in a temporary
 * folder, so calls within a test build on each other while tests stay apart. Most tests create the
 * key first, because a write into an absent key is dropped. Each read passes a default that
 * differs from the stored value, so a silent fallback shows up as a failure.
 */
#include "RegistryAPI.h"
#include "Errors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace RegistryAPI;
using testsupport::readFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Five levels deep, so creating it also has to create the parents above it.
const std::string Key = "SOFTWARE\\Corvane\\Benchmoor\\Administration Tools\\Velloran";

// Every test works on a registry file of its own, named by VELLORAN_REGISTRY.
class RegistryAPITest : public ::testing::Test {
  protected:
    std::string registry() const { return dir_.file("velloran/registry.reg"); }

    RegValue read(int type, const RegValue& def, const std::string& name = "Value") {
        return ReadRegistryValue(HKEY_LOCAL_MACHINE, Key, name, type, def);
    }
    // Does not create Key: without an earlier CreateRegistryKey the value is dropped silently.
    void write(int type, const RegValue& value, const std::string& name = "Value") {
        WriteRegistryValue(HKEY_LOCAL_MACHINE, Key, name, type, value);
    }

    // Must stay declared before registryFile_, whose initialiser calls registry() and so uses
    // dir_. Destruction runs the other way, so the environment entry goes before the folder.
    TempDir dir_;
    testsupport::ScopedEnv registryFile_{"VELLORAN_REGISTRY", registry()};
};

// The error number and description a call raises; {0, ""} when it raises none.
std::pair<int, std::string> raised(const std::function<void()>& call) {
    // Only platform::RuntimeError is turned into a result; another exception type leaves this
    // function and fails the test.
    try {
        call();
    } catch (const platform::RuntimeError& e) {
        return {e.number(), e.description()};
    }
    return {0, ""};
}

TEST_F(RegistryAPITest, createRegistryKeyTellsWhetherTheKeyExisted) {
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, Key));
    // The result tells about the time before the call: false when the key is new, true when it was
    // already there.
    EXPECT_FALSE(CreateRegistryKey(HKEY_LOCAL_MACHINE, Key));
    EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, Key));
    // Key names match without regard to case, for lookup here and for creation below.
    EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, "software\\corvane")); // a parent
    EXPECT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, Key));
    EXPECT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\CORVANE\\BENCHMOOR"));
    // Each root is a tree of its own.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, Key));
    // The header keeps the spelling the key was created with, although later calls used other
    // cases.
    EXPECT_NE(readFile(registry()).find("[HKEY_LOCAL_MACHINE\\" + Key + "]\n"), std::string::npos);
}

TEST_F(RegistryAPITest, aKeyThatCannotBeCreatedRaises1001) {
    const std::pair<int, std::string> expected{1001, "Unable to create the registry key"};
    // Once the escapes are resolved the path has two backslashes in a row, which leaves an empty
    // part between them.
    EXPECT_EQ(raised([] { CreateRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\\\Empty"); }), expected);
    EXPECT_EQ(raised([] { CreateRegistryKey(static_cast<Root>(7), "SOFTWARE"); }), expected);
    // /dev/null is a device and not a folder, so no file can be made below it. This overrides the
    // fixture's setting until the test ends.
    ScopedEnv unusable("VELLORAN_REGISTRY", "/dev/null/velloran/registry.reg");
    EXPECT_EQ(raised([] { CreateRegistryKey(HKEY_LOCAL_MACHINE, Key); }), expected);
}

TEST_F(RegistryAPITest, valuesReadBackAsWritten) {
    CreateRegistryKey(HKEY_LOCAL_MACHINE, Key);
    for (const std::string& text :
         std::vector<std::string>{"", "/opt/velloran/dictionary.txt", "C:\\a \"b\"", "caf\xC3\xA9",
                                  std::string(1022, 'x')}) {
        write(REG_SZ, text);
        EXPECT_EQ(read(REG_SZ, std::string("default")), RegValue(text)) << text.size();
    }
    // 4096 bytes is the largest binary value that reads back; one byte more gives the default.
    for (const Bytes& bytes : {Bytes{}, Bytes{0, 1, 0xff}, Bytes(4096, 0x5a)}) {
        write(REG_BINARY, bytes);
        EXPECT_EQ(read(REG_BINARY, Bytes{9}), RegValue(bytes)) << bytes.size();
    }
    // -1 and INT32_MIN check that the sign survives being stored.
    for (int32_t n : {0, 10, -1, INT32_MIN, INT32_MAX}) {
        write(REG_DWORD, n);
        EXPECT_EQ(read(REG_DWORD, 7), RegValue(n)) << n;
    }
    // Value names ignore case as well.
    EXPECT_EQ(read(REG_DWORD, 7, "VALUE"), RegValue(INT32_MAX));
}

TEST_F(RegistryAPITest, theFileHoldsDictionaryPathAsAStringValue) {
    CreateRegistryKey(HKEY_LOCAL_MACHINE, Key);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, Key, "Dictionary Path", REG_SZ,
                       std::string("/opt/velloran/dictionary.txt"));
    write(REG_DWORD, 10, "Rate");
    const std::string file = readFile(registry());
    // The values must follow their key's header directly, in the order written. A number is stored
    // as eight hex digits, so 10 becomes 0000000a.
    EXPECT_NE(file.find("[HKEY_LOCAL_MACHINE\\" + Key +
                        "]\n"
                        "\"Dictionary Path\"=\"/opt/velloran/dictionary.txt\"\n"
                        "\"Rate\"=dword:0000000a\n"),
              std::string::npos)
        << file;
}

TEST_F(RegistryAPITest, valuesTooLargeForTheReadBufferReadAsTheDefault) {
    CreateRegistryKey(HKEY_LOCAL_MACHINE, Key);
    // 1023 characters and the terminator make 1024 bytes.
    write(REG_SZ, std::string(1023, 'x'));
    EXPECT_EQ(read(REG_SZ, std::string("default")), RegValue(std::string("default")));
    write(REG_BINARY, Bytes(4097, 1));
    EXPECT_EQ(read(REG_BINARY, Bytes{9}), RegValue(Bytes{9}));
    // Five bytes do not fit the four of a 32-bit number, so the default comes back instead of a
    // cut-off value.
    write(REG_BINARY, Bytes(5, 1));
    EXPECT_EQ(read(REG_DWORD, 7), RegValue(7));
}

TEST_F(RegistryAPITest, missingKeysAndValuesReadAsTheDefault) {
    // Here the key itself is absent; the next two reads find the key but not the value.
    EXPECT_EQ(read(REG_DWORD, 7), RegValue(7));
    CreateRegistryKey(HKEY_LOCAL_MACHINE, Key);
    EXPECT_EQ(read(REG_DWORD, 7, "Missing"), RegValue(7));
    EXPECT_EQ(read(REG_SZ, std::string(), "Missing"), RegValue(std::string()));
    // Writing into a key that does not exist stores nothing and creates nothing.
    WriteRegistryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Elsewhere", "Value", REG_SZ,
                       std::string("x"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Elsewhere"));
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Elsewhere", "Value", REG_SZ,
                                std::string("default")),
              RegValue(std::string("default")));
}

TEST_F(RegistryAPITest, anUnsupportedTypeRaisesOnlyWhenTheKeyOpens) {
    const std::pair<int, std::string> expected{1001, "Unsupported value type"};
    // The key does not exist yet, so the default is returned without a complaint about type 2.
    EXPECT_EQ(read(2, std::string("default")), RegValue(std::string("default")));
    CreateRegistryKey(HKEY_LOCAL_MACHINE, Key);
    write(REG_SZ, std::string("stored"));
    EXPECT_EQ(raised([&] { read(2, std::string("default")); }), expected);
    // The type is refused even though the value is missing, so a missing value does not hide a bad
    // type once the key is open.
    EXPECT_EQ(raised([&] { read(0, std::string("default"), "Missing"); }), expected);
    // Writing an unsupported type stores nothing and raises nothing.
    EXPECT_EQ(raised([&] { write(2, std::string("other")); }), (std::pair<int, std::string>{}));
    // The earlier string is still there after the ignored write.
    EXPECT_EQ(read(REG_SZ, std::string()), RegValue(std::string("stored")));
}

// The stored type is not checked: the bytes are read as the kind asked for.
TEST_F(RegistryAPITest, storedBytesAreReadAsTheRequestedKind) {
    CreateRegistryKey(HKEY_LOCAL_MACHINE, Key);
    write(REG_SZ, std::string("abc"));
    // The string is stored as 61 62 63 00. Read with the low byte first, that makes 0x00636261.
    EXPECT_EQ(read(REG_DWORD, 7), RegValue(int32_t(0x00636261)));
    // The terminator is part of the stored data, so three characters give four bytes.
    EXPECT_EQ(read(REG_BINARY, Bytes{}), RegValue(Bytes{'a', 'b', 'c', 0}));
    write(REG_DWORD, 0x01020304);
    EXPECT_EQ(read(REG_BINARY, Bytes{}), RegValue(Bytes{4, 3, 2, 1}));
    // The closing zero is taken as the terminator and does not become part of the string.
    write(REG_BINARY, Bytes{'h', 'i', 0});
    EXPECT_EQ(read(REG_SZ, std::string()), RegValue(std::string("hi")));
    write(REG_BINARY, Bytes{0x2a, 0x01});
    EXPECT_EQ(read(REG_DWORD, 7), RegValue(int32_t(0x012a))); // fills the low bytes
}

// Each type converts the value it is given to its own kind.
TEST_F(RegistryAPITest, writtenValuesAreConvertedToTheTypesKind) {
    CreateRegistryKey(HKEY_LOCAL_MACHINE, Key);
    write(REG_SZ, int32_t(-42));
    EXPECT_EQ(read(REG_SZ, std::string()), RegValue(std::string("-42")));
    // Blanks around the digits are ignored.
    write(REG_DWORD, std::string(" 1234 "));
    EXPECT_EQ(read(REG_DWORD, 7), RegValue(1234));
    write(REG_DWORD, std::string("not a number")); // nothing stored
    write(REG_DWORD, std::string("4294967296"));   // out of range: nothing stored
    // 1234 surviving shows that neither write got through: 4294967296 is 2^32, and cutting it to
    // 32 bits would have stored 0.
    EXPECT_EQ(read(REG_DWORD, 7), RegValue(1234));
    // Text written as binary gets no terminator, unlike text written as REG_SZ.
    write(REG_BINARY, std::string("ab"));
    EXPECT_EQ(read(REG_BINARY, Bytes{}), RegValue(Bytes{'a', 'b'}));
}

} // namespace
