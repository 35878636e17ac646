// The registry stand-in: keys and values kept in one text file in the .reg format.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Corvane]
//   "Name"="text with \\ and \" escaped"
//   "Count"=dword:0000000a
//   "Blob"=hex:01,02
//   @="the key's unnamed value"
//
// Every change reads the file again, changes it and replaces it whole (temporary file, fsync,
// rename; the file keeps its mode, owner and group) while holding an exclusive flock on
// "<file>.lock", so that a crash or another process writing at the same time never loses or
// tears an update. A symbolic link to the file stays and its target is replaced. Readers take
// no lock: they always see a whole file, the old one or the new one. The file is parsed once
// per process and parsed again only when it was replaced or changed (its device, inode, size
// or times differ).
//
// Key paths are full paths with backslashes ("HKEY_LOCAL_MACHINE\SOFTWARE\Corvane"); a path
// of one component names a root, which always exists. Key and value names compare without
// regard to ASCII case. A value keeps its raw bytes and its type code, whatever kind a
// reader later asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace settings {

struct RegistryData {
    uint32_t type = 0;          // the registry's type code: 1 string, 3 binary, 4 number, ...
    std::vector<uint8_t> bytes; // as stored; a string's bytes end with its terminating null

    bool operator==(const RegistryData&) const = default;
};

// What a settings file's text holds, as the store reads it: the keys in file order with their
// values, and whether the text is damaged (such a file is never rewritten).
struct RegistryContents {
    struct Key {
        std::string path;
        std::vector<std::pair<std::string, RegistryData>> values; // name and data, file order
    };
    std::vector<Key> keys;
    bool damaged = false;
};
RegistryContents parseRegistryText(const std::string& text);

class RegistryStore {
  public:
    // $VELLORAN_REGISTRY, else $XDG_CONFIG_HOME/velloran/registry.reg, else
    // ~/.config/velloran/registry.reg.
    static std::string defaultPath();

    // The store at defaultPath(), resolved now.
    RegistryStore();
    explicit RegistryStore(std::string path);

    const std::string& path() const { return path_; }

    // Reading never creates anything; a missing file is an empty registry. A file that
    // exists but cannot be read throws a RuntimeError.
    bool keyExists(const std::string& key) const;
    std::optional<RegistryData> readValue(const std::string& key, const std::string& name) const;
    // Names of the key's values in file order; empty when the key does not exist.
    std::vector<std::string> valueNames(const std::string& key) const;

    // Creates the key and its missing parents; true when it existed already. Throws a
    // RuntimeError when the path is not a valid key path or the file cannot be written.
    bool createKey(const std::string& key);
    // Stores the value in an existing key (replacing a value of the same name); false, with
    // nothing stored, when the key does not exist. Throws a RuntimeError when the name cannot
    // be stored or the file cannot be written.
    bool writeValue(const std::string& key, const std::string& name, const RegistryData& data);

    // How many times this process has parsed a settings file for reading, over all stores: a
    // read of a file unchanged since its last parse adds none.
    static uint64_t readParseCount();

  private:
    std::string path_;
};

} // namespace settings
