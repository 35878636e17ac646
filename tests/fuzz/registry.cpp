// The settings store's file format: whatever a file holds, the store reads it as the parser
// does, and writing values back (the same data, then one new value) changes nothing else: a
// parse of the rewritten file gives the same keys and values.
#include "Errors.h"
#include "FuzzSupport.h"
#include "RegistryStore.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using settings::RegistryContents;
using settings::RegistryData;

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

bool sameContents(const RegistryContents& a, const RegistryContents& b) {
    if (a.keys.size() != b.keys.size())
        return false;
    for (size_t i = 0; i < a.keys.size(); ++i)
        if (a.keys[i].path != b.keys[i].path || a.keys[i].values != b.keys[i].values)
            return false;
    return true;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value the input's last bytes make: a string, a number or binary data.
RegistryData newValue(const std::string& bytes) {
    RegistryData data;
    const std::string tail = bytes.substr(bytes.size() - std::min<size_t>(bytes.size(), 12));
    data.type = tail.empty() ? 1 : std::string("\x01\x03\x04\x07")[tail[0] & 3];
    data.bytes.assign(tail.begin(), tail.end());
    if (data.type == 1)
        data.bytes.push_back(0);
    else if (data.type == 4)
        data.bytes.resize(4);
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratchFile("registry.reg");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::writeFile(path, bytes);

    const RegistryContents before = settings::parseRegistryText(bytes);
    settings::RegistryStore store(path);
    // The store reads what the parser reads.
    for (const auto& key : before.keys) {
        FUZZ_CHECK(store.keyExists(key.path));
        for (const auto& [name, value] : key.values)
            FUZZ_CHECK(store.readValue(key.path, name) == value);
    }
    if (before.damaged || before.keys.empty())
        return 0; // a damaged file is never written

    // Every value written back as it is (a few, to stay fast).
    size_t written = 0;
    for (const auto& key : before.keys)
        for (const auto& [name, value] : key.values) {
            if (written++ >= 8 || name.find('\r') != std::string::npos)
                continue; // a name with a line end cannot be written
            FUZZ_CHECK(store.writeValue(key.path, name, value));
        }
    const RegistryContents rewritten = settings::parseRegistryText(readAll(path));
    FUZZ_CHECK(!rewritten.damaged);
    FUZZ_CHECK(sameContents(rewritten, before));

    // One new value in the last key: it is added, or replaces the value of the same name.
    RegistryContents expected = before;
    auto& key = expected.keys.back();
    const std::string name = bytes.substr(0, std::min<size_t>(bytes.size(), 6));
    if (name.find_first_of("\r\n") != std::string::npos)
        return 0;
    const RegistryData value = newValue(bytes);
    FUZZ_CHECK(store.writeValue(key.path, name, value));
    auto it = std::find_if(key.values.begin(), key.values.end(),
                           [&](const auto& v) { return sameName(v.first, name); });
    if (it != key.values.end())
        it->second = value;
    else
        key.values.emplace_back(name, value);
    const RegistryContents after = settings::parseRegistryText(readAll(path));
    FUZZ_CHECK(!after.damaged);
    FUZZ_CHECK(sameContents(after, expected));
    return 0;
}
