// Four small operations on the registry: key exists, create key, read value, write value.
// Value types 1 (string), 3 (binary) and 4 (32-bit number).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace RegistryAPI {

enum Root : uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000,
    HKEY_CURRENT_USER = 0x80000001,
    HKEY_LOCAL_MACHINE = 0x80000002,
    HKEY_USERS = 0x80000003,
};

constexpr int REG_SZ = 1;
constexpr int REG_BINARY = 3;
constexpr int REG_DWORD = 4;

using Bytes = std::vector<uint8_t>;
using RegValue = std::variant<std::string, Bytes, int32_t>;

bool RegistryKeyExists(Root root, const std::string& keyPath);
// True when the key existed; false when it was created. Throws RuntimeError 1001 "Unable to
// create the registry key" when the store refuses.
bool CreateRegistryKey(Root root, const std::string& keyPath);
// The stored value as the type asks, else the default. Throws RuntimeError 1001 "Unsupported
// value type" for another type when the key exists.
RegValue ReadRegistryValue(Root root, const std::string& keyPath, const std::string& valueName,
                           int valueType, const RegValue& defaultValue);
// Stores the value in an existing key; stores and reports nothing when it cannot.
void WriteRegistryValue(Root root, const std::string& keyPath, const std::string& valueName,
                        int valueType, const RegValue& value);

} // namespace RegistryAPI
