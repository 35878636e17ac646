/*
 * Translates between typed variant values and the raw bytes that RegistryStore holds. An operation
 * first joins root and key path into one full path, and gives up before touching the store when
 * the root is not a known one. The operations differ in how they fail: creating a key throws, the
 * existence check answers false, reading falls back to the caller's default, and writing drops the
 * value. No state is kept here between calls.
 */
#include "RegistryAPI.h"

#include "Errors.h"
#include "RegistryStore.h"

#include <charconv>
#include <optional>

namespace RegistryAPI {
namespace {

// Read buffers of the query: a string's terminating null counts against its buffer.
constexpr size_t StringBufferSize = 1024;
constexpr size_t BinaryBufferSize = 4096;
constexpr size_t NumberSize = 4;

const char* const CannotCreateKey = "Unable to create the registry key";
const char* const UnsupportedType = "Unsupported value type";

std::optional<std::string> rootName(Root root) {
    // There is no default case: a number cast to Root that matches none of these leaves the switch
    // and yields nothing.
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
        return "HKEY_USERS";
    }
    return std::nullopt;
}

// The store's full key path; an empty key path opens the root itself.
std::optional<std::string> fullPath(Root root, const std::string& keyPath) {
    auto name = rootName(root);
    if (!name || keyPath.empty())
        return name;
    return *name + "\\" + keyPath;
}

Bytes littleEndian(int32_t n) {
    // Going through unsigned keeps the shifts free of sign bits: 258 gives 2, 1, 0, 0 and -1 gives
    // four bytes of 255.
    auto u = static_cast<uint32_t>(n);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

std::string toText(const RegValue& value) {
    if (auto s = std::get_if<std::string>(&value))
        return *s;
    if (auto n = std::get_if<int32_t>(&value))
        return std::to_string(*n);
    // The variant has only three kinds, so bytes are what remains; they become characters one for
    // one, zeros included.
    const auto& b = std::get<Bytes>(value);
    return std::string(b.begin(), b.end());
}

Bytes toBytes(const RegValue& value) {
    // The text's bytes are taken without a terminating null, unlike a REG_SZ write, which adds
    // one.
    if (auto s = std::get_if<std::string>(&value))
        return Bytes(s->begin(), s->end());
    if (auto n = std::get_if<int32_t>(&value))
        return littleEndian(*n);
    return std::get<Bytes>(value);
}

// A text converts when it is a decimal integer in range (spaces around allowed); bytes never.
std::optional<int32_t> toNumber(const RegValue& value) {
    if (auto n = std::get_if<int32_t>(&value))
        return *n;
    auto s = std::get_if<std::string>(&value);
    if (!s)
        return std::nullopt;
    size_t first = s->find_first_not_of(' ');
    size_t last = s->find_last_not_of(' ');
    // Empty or all blanks; leaving here also keeps first and last valid for the pointers below.
    if (first == std::string::npos)
        return std::nullopt;
    const char* begin = s->data() + first;
    const char* end = s->data() + last + 1;
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over.
    if (*begin == '+')
        ++begin;
    int32_t n = 0;
    auto [ptr, ec] = std::from_chars(begin, end, n);
    // The whole trimmed text must be used up: " +42 " gives 42, while "4 2" stops at the inner
    // blank and is refused, as is 2147483648, which is out of range.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return n;
}

} // namespace

bool RegistryKeyExists(Root root, const std::string& keyPath) {
    auto key = fullPath(root, keyPath);
    if (!key)
        return false;
    try {
        return settings::RegistryStore().keyExists(*key);
    } catch (const platform::RuntimeError&) {
        return false;
    }
}

bool CreateRegistryKey(Root root, const std::string& keyPath) {
    auto key = fullPath(root, keyPath);
    if (!key)
        throw platform::RuntimeError(platform::err::Registry, CannotCreateKey);
    try {
        // Whatever the store reports is replaced by one fixed number and text, so callers have a
        // single error to handle.
        return settings::RegistryStore().createKey(*key);
    } catch (const platform::RuntimeError&) {
        throw platform::RuntimeError(platform::err::Registry, CannotCreateKey);
    }
}

RegValue ReadRegistryValue(Root root, const std::string& keyPath, const std::string& valueName,
                           int valueType, const RegValue& defaultValue) {
    RegValue result = defaultValue;
    auto key = fullPath(root, keyPath);
    if (!key)
        return result;
    settings::RegistryStore store;
    // Stays false when the lookup throws, so a store that cannot be read gives the default, just
    // like a missing key.
    bool keyOpened = false;
    try {
        keyOpened = store.keyExists(*key);
    } catch (const platform::RuntimeError&) {
    }
    if (!keyOpened)
        return result; // the type is not examined when the key cannot be opened
    if (valueType != REG_SZ && valueType != REG_BINARY && valueType != REG_DWORD)
        throw platform::RuntimeError(platform::err::Registry, UnsupportedType);
    // Stays empty both when the value is missing and when reading it throws.
    std::optional<settings::RegistryData> data;
    try {
        data = store.readValue(*key, valueName);
    } catch (const platform::RuntimeError&) {
    }
    if (!data)
        return result;

    // The stored type is not compared with the one asked for: the bytes are taken as that kind.
    const Bytes& bytes = data->bytes;
    switch (valueType) {
    case REG_SZ:
        // Data that is too long leaves the default instead of being cut: 1023 bytes give 1022
        // characters, 1024 give the default.
        if (bytes.size() < StringBufferSize)
            // The size counts the terminating null, which is dropped.
            result = std::string(bytes.begin(), bytes.end() - (bytes.empty() ? 0 : 1));
        break;
    case REG_BINARY:
        // No terminator is involved here, so exactly 4096 bytes still fit.
        if (bytes.size() <= BinaryBufferSize)
            result = bytes;
        break;
    case REG_DWORD:
        if (bytes.size() <= NumberSize) {
            // Fewer than four bytes fill the number from its low end.
            uint32_t n = 0;
            // Bytes 2, 1 give 2 + 256 = 258. An empty value gives 0, not the default; five bytes
            // or more never get here.
            for (size_t i = 0; i < bytes.size(); ++i)
                n |= static_cast<uint32_t>(bytes[i]) << (8 * i);
            result = static_cast<int32_t>(n);
        }
        break;
    }
    return result;
}

void WriteRegistryValue(Root root, const std::string& keyPath, const std::string& valueName,
                        int valueType, const RegValue& value) {
    auto key = fullPath(root, keyPath);
    if (!key)
        return;
    settings::RegistryData data;
    data.type = static_cast<uint32_t>(valueType);
    switch (valueType) {
    case REG_SZ: {
        // Numbers and bytes are accepted too and stored as text, so 42 becomes the characters "42"
        // and a null.
        std::string text = toText(value);
        data.bytes.assign(text.begin(), text.end());
        data.bytes.push_back(0);
        break;
    }
    case REG_BINARY:
        data.bytes = toBytes(value);
        break;
    case REG_DWORD: {
        // A value that is no number ends the call before the store is touched, so what was stored
        // earlier stays.
        auto n = toNumber(value);
        if (!n)
            return;
        data.bytes = littleEndian(*n);
        break;
    }
    default:
        return; // an unsupported type stores nothing, silently, like every other refusal
    }
    try {
        settings::RegistryStore().writeValue(*key, valueName, data);
    } catch (const platform::RuntimeError&) {
        // Nothing stored, nothing reported.
    }
}

} // namespace RegistryAPI
