#include "RegistryStore.h"

#include "Errors.h"
#include "FileBytes.h"
#include "ProgramFolder.h"
#include "ReplaceFile.h"
#include "Text.h"
#include "UniqueFd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>

namespace settings {

// The store is built on the system's stand-ins: files, replace, errors and text.
using platform::asciiLower;
using platform::equalsAsciiNoCase;
using platform::errorFromErrno;
using platform::followLinks;
using platform::homeFolder;
using platform::isTemporaryOf;
using platform::makeError;
using platform::readAllBytes;
using platform::replaceFile;
using platform::RuntimeError;
using platform::UniqueFd;
namespace err = platform::err;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t TypeString = 1;
constexpr uint32_t TypeBinary = 3;
constexpr uint32_t TypeNumber = 4;

struct Value {
    std::string name;
    RegistryData data;
    size_t firstLine, lastLine; // where the value stands in the file (continuations included)
};

struct Key {
    size_t node; // in Document::nodes
    std::vector<Value> values;
    size_t endLine; // just after the key's last line; new values of the key go here
};

std::string folded(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

constexpr size_t kNone = static_cast<size_t>(-1);

// The file as lines (split at line feeds, each kept byte for byte, a carriage return
// included) and the keys and values read from them. Lines the store does not understand
// (comments, unknown value types) stay where they stand when the file is rewritten.
//
// Key paths are a tree of their components, each stored once: a deep path's parents cost one
// component each, so reading and adding keys take time and memory in proportion to the text.
struct Document {
    struct Node {
        size_t parent;    // kNone below the top
        std::string name; // the component as first spelt
        size_t key;       // in keys, or kNone: a path's part that is no key (a root)
    };
    std::vector<std::string> lines;
    std::vector<Key> keys;   // in file order, parents first
    std::vector<Node> nodes; // [0] is the top, above the roots
    // parent node and folded component -> node
    std::unordered_map<std::string, size_t> children;
    bool damaged = false; // cut in a line, or not text: read as far as it goes, never rewritten
    bool crlf = false;    // its lines end in CR LF; new lines do too

    Document() { nodes.push_back({kNone, {}, kNone}); }

    // The node of a component below a node; kNone when there is none and create is false.
    size_t child(size_t node, const std::string& component, bool create) {
        std::string id = std::to_string(node);
        id += '\\';
        id += folded(component);
        auto it = children.find(id);
        if (it != children.end())
            return it->second;
        if (!create)
            return kNone;
        nodes.push_back({node, component, kNone});
        children.emplace(std::move(id), nodes.size() - 1);
        return nodes.size() - 1;
    }

    // Calls visit(node, depth, end) for each component of a valid path in turn, end being
    // where the component ends in path; stops at the first missing one unless create.
    template <typename Visit> size_t walk(const std::string& path, bool create, Visit&& visit) {
        size_t node = 0;
        for (size_t start = 0, depth = 0; start <= path.size(); ++depth) {
            size_t end = path.find('\\', start);
            if (end == std::string::npos)
                end = path.size();
            node = child(node, path.substr(start, end - start), create);
            if (node == kNone)
                return kNone;
            visit(node, depth, end);
            start = end + 1;
        }
        return node;
    }

    Key* find(const std::string& path) {
        const size_t node = walk(path, false, [](size_t, size_t, size_t) {});
        return node == kNone || nodes[node].key == kNone ? nullptr : &keys[nodes[node].key];
    }
    const Key* find(const std::string& path) const {
        return const_cast<Document*>(this)->find(path);
    }
    Key& addAt(size_t node, size_t endLine) {
        nodes[node].key = keys.size();
        keys.push_back({node, {}, endLine});
        return keys.back();
    }
    Key& add(const std::string& path, size_t endLine) {
        return addAt(walk(path, true, [](size_t, size_t, size_t) {}), endLine);
    }
    // The path of a key, its components as first spelt.
    std::string pathOf(const Key& key) const {
        std::vector<const std::string*> parts;
        for (size_t n = key.node; n != 0; n = nodes[n].parent)
            parts.push_back(&nodes[n].name);
        std::string path;
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            path += (path.empty() ? "" : "\\") + **it;
        return path;
    }
};

bool isRoot(const std::string& key) {
    return key.find('\\') == std::string::npos;
}

// A key path is one or more non-empty components; line ends and nulls cannot be written into
// the file's key lines.
bool validKeyPath(const std::string& key) {
    if (key.empty() || key.front() == '\\' || key.back() == '\\' ||
        key.find("\\\\") != std::string::npos)
        return false;
    return key.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

const Key* findKey(const Document& doc, const std::string& path) {
    return doc.find(path);
}

// --- reading the file -------------------------------------------------------------------

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted text starting at text[pos] == '"', undoing the \\ and \" escapes; pos ends
// after the closing quote.
std::optional<std::string> parseQuoted(const std::string& text, size_t& pos) {
    if (pos >= text.size() || text[pos] != '"')
        return std::nullopt;
    std::string out;
    for (size_t i = pos + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            out += text[++i];
        } else if (c == '"') {
            pos = i + 1;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> parseHexList(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string digits;
    auto flush = [&]() -> bool {
        if (digits.empty() || digits.size() > 2)
            return false;
        int v = 0;
        for (char c : digits)
            v = v * 16 + hexDigit(c);
        bytes.push_back(static_cast<uint8_t>(v));
        digits.clear();
        return true;
    };
    bool any = false;
    for (char c : text) {
        if (c == ' ' || c == '\t')
            continue;
        if (c == ',') {
            if (!flush())
                return std::nullopt;
        } else if (hexDigit(c) >= 0) {
            digits += c;
            any = true;
        } else {
            return std::nullopt;
        }
    }
    if (any && !flush())
        return std::nullopt;
    return bytes;
}

// The data after "=" of a value line; nullopt for anything this store does not understand.
std::optional<RegistryData> parseData(const std::string& text) {
    RegistryData data;
    if (!text.empty() && text[0] == '"') {
        size_t pos = 0;
        auto s = parseQuoted(text, pos);
        if (!s || pos != text.size())
            return std::nullopt;
        data.type = TypeString;
        data.bytes.assign(s->begin(), s->end());
        data.bytes.push_back(0);
        return data;
    }
    if (text.rfind("dword:", 0) == 0) {
        std::string digits = text.substr(6);
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        uint32_t v = 0;
        for (char c : digits) {
            if (hexDigit(c) < 0)
                return std::nullopt;
            v = v * 16 + static_cast<uint32_t>(hexDigit(c));
        }
        data.type = TypeNumber;
        for (int b = 0; b < 4; ++b)
            data.bytes.push_back(static_cast<uint8_t>(v >> (8 * b)));
        return data;
    }
    if (text.rfind("hex", 0) != 0)
        return std::nullopt;
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::string kind = text.substr(3, colon - 3);
    if (kind.empty()) {
        data.type = TypeBinary;
    } else {
        // hex(N): the type code N in hexadecimal.
        if (kind.size() < 3 || kind.front() != '(' || kind.back() != ')' || kind.size() > 10)
            return std::nullopt;
        uint32_t type = 0;
        for (size_t i = 1; i + 1 < kind.size(); ++i) {
            if (hexDigit(kind[i]) < 0)
                return std::nullopt;
            type = type * 16 + static_cast<uint32_t>(hexDigit(kind[i]));
        }
        data.type = type;
    }
    auto bytes = parseHexList(text.substr(colon + 1));
    if (!bytes)
        return std::nullopt;
    data.bytes = std::move(*bytes);
    return data;
}

// Text a settings file can hold: no null bytes nor other control characters but the tab.
bool isText(const std::string& text) {
    for (unsigned char c : text)
        if (c == 0 || (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F)
            return false;
    return true;
}

// Lines the store does not understand are kept but carry no key or value, as an import
// would skip them.
Document parse(const std::string& text) {
    Document doc;
    for (size_t start = 0;;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            doc.lines.push_back(text.substr(start)); // after the last line end; often empty
            break;
        }
        doc.lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    doc.damaged = !isText(text);
    doc.crlf = !doc.lines.empty() && !doc.lines[0].empty() && doc.lines[0].back() == '\r';
    auto content = [&](size_t i) {
        std::string line = doc.lines[i];
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    };

    Key* current = nullptr; // no key section open (or a deleted one)
    const size_t count = doc.lines.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string line = content(i);
        const bool lastWithoutEnd = i + 1 == count;
        if (line.empty())
            continue;
        if (line.front() == '[') {
            current = nullptr;
            std::string section = line.substr(0, line.find_last_not_of(" \t") + 1);
            if (section.size() < 2 || section.back() != ']' || section[1] == '-') {
                doc.damaged = doc.damaged || lastWithoutEnd;
                continue; // not a key line, or a key deletion
            }
            std::string path = section.substr(1, section.size() - 2);
            if (!validKeyPath(path))
                continue;
            // Parents that only appear as part of a path exist too.
            const size_t node = doc.walk(path, true, [&](size_t n, size_t depth, size_t end) {
                if (depth > 0 && end < path.size() && doc.nodes[n].key == kNone)
                    doc.addAt(n, i);
            });
            current = doc.nodes[node].key == kNone ? &doc.addAt(node, i + 1)
                                                   : &doc.keys[doc.nodes[node].key];
            current->endLine = i + 1;
            continue;
        }
        if (!current || (line.front() != '"' && line.front() != '@'))
            continue;

        const size_t first = i;
        std::string name;
        size_t pos = 0;
        if (line.front() == '@') {
            pos = 1;
        } else {
            auto quoted = parseQuoted(line, pos);
            if (!quoted) {
                // A name cut short at the very end is a file cut in a line.
                doc.damaged = doc.damaged || lastWithoutEnd;
                continue;
            }
            name = std::move(*quoted);
        }
        if (pos >= line.size() || line[pos] != '=')
            continue;
        std::string rest = line.substr(pos + 1);
        // Long hex lists continue on the next line after a trailing backslash.
        while (rest.rfind("hex", 0) == 0 && !rest.empty() && rest.back() == '\\' && i + 1 < count) {
            rest.pop_back();
            const std::string next = content(++i);
            rest += next.substr(std::min(next.find_first_not_of(" \t"), next.size()));
        }
        current->endLine = i + 1;

        auto it = std::find_if(current->values.begin(), current->values.end(),
                               [&](const Value& v) { return equalsAsciiNoCase(v.name, name); });
        if (rest == "-") {
            if (it != current->values.end())
                current->values.erase(it);
            continue;
        }
        auto data = parseData(rest);
        if (!data) {
            // An unknown kind of value is kept as a line; one cut off at the end is damage.
            doc.damaged = doc.damaged || i + 1 == count;
            continue;
        }
        if (it != current->values.end()) {
            it->data = std::move(*data);
            it->firstLine = first;
            it->lastLine = i;
        } else {
            current->values.push_back({std::move(name), std::move(*data), first, i});
        }
    }
    return doc;
}

// --- writing the file -------------------------------------------------------------------

std::string quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string hexList(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ',';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

std::string formatData(const RegistryData& data) {
    const auto& b = data.bytes;
    if (data.type == TypeString && !b.empty() && b.back() == 0) {
        std::string text(b.begin(), b.end() - 1);
        // Anything a quoted line cannot hold (line ends, nulls, control characters that would
        // make the file read as damaged) keeps its exact bytes as hex(1).
        if (isText(text) && text.find_first_of("\r\n") == std::string::npos)
            return quote(text);
    }
    if (data.type == TypeNumber && b.size() == 4) {
        char buf[16];
        uint32_t v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
        std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(v));
        return buf;
    }
    if (data.type == TypeBinary)
        return "hex:" + hexList(b);
    char kind[24];
    std::snprintf(kind, sizeof kind, "hex(%x):", static_cast<unsigned>(data.type));
    return kind + hexList(b);
}

std::string valueLine(const std::string& name, const RegistryData& data) {
    return (name.empty() ? std::string("@") : quote(name)) + "=" + formatData(data);
}

constexpr size_t kEnd = static_cast<size_t>(-1);

// Inserts a line before position at; kEnd (or any position past the lines) means the end,
// before whatever follows the last line end.
void insertLine(Document& doc, size_t at, const std::string& text) {
    const std::string line = doc.crlf ? text + "\r" : text;
    if (doc.lines.empty() || (doc.lines.size() == 1 && doc.lines[0].empty()))
        doc.lines = {"Windows Registry Editor Version 5.00", ""};
    const size_t last = doc.lines.size() - 1; // the text after the last line end
    // A last line without its end is a line like any other: a position at it inserts before
    // it, so that the new line stays in the section it was meant for.
    if (at > last || (at == last && doc.lines[last].empty())) {
        if (!doc.lines[last].empty()) // a last line without its end gets one
            doc.lines.push_back("");
        else if (doc.crlf && last > 0 && !doc.lines[last - 1].empty() &&
                 doc.lines[last - 1].back() != '\r')
            doc.lines[last - 1] += '\r';
        at = doc.lines.size() - 1;
    }
    doc.lines.insert(doc.lines.begin() + static_cast<long>(at), line);
}

// Appends a key section at the end of the file.
void appendKey(Document& doc, const std::string& path) {
    insertLine(doc, kEnd, "");
    insertLine(doc, kEnd, "[" + path + "]");
}

// Adds the key and every missing parent below its root; true when anything was added. The
// document's indexes are not kept up to date: it is saved right after.
bool addKey(Document& doc, const std::string& path) {
    bool added = false;
    doc.walk(path, true, [&](size_t node, size_t depth, size_t end) {
        const bool isKey = end == path.size();
        if ((depth > 0 || isKey) && doc.nodes[node].key == kNone) {
            appendKey(doc, path.substr(0, end));
            doc.addAt(node, doc.lines.size());
            added = true;
        }
    });
    return added;
}

std::string format(const Document& doc) {
    std::string out;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        if (i)
            out += '\n';
        out += doc.lines[i];
    }
    return out;
}

// --- the file and its lock ---------------------------------------------------------------

std::string folderOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// The file's identity and state when it was read: a replaced file is another inode, a file
// changed in place has another size or time.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};

    FileStamp() = default;
    explicit FileStamp(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim),
          changed(st.st_ctim) {}
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The file's bytes and state; false when it does not exist (nor its folder).
bool readText(const std::string& path, std::string& text, FileStamp& stamp) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throw errorFromErrno(errno, path);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        throw errorFromErrno(errno, path);
    if (const int e = readAllBytes(fd.get(), text))
        throw errorFromErrno(e, path);
    stamp = FileStamp(st);
    return true;
}

// The registry document as the file holds it now; a file that does not exist is an empty
// registry.
Document read(const std::string& path) {
    std::string text;
    FileStamp stamp;
    return readText(path, text, stamp) ? parse(text) : Document{};
}

// Each settings file is parsed once per process: the parse is kept with the file's state and
// used again while the file is unchanged.
//
// A file's times are kept in coarse steps, so a change in place within the step of the last
// one, not changing the size, leaves the state as it was. Only a file whose last change lies
// well before it was read is trusted by its state alone; a younger one is read again and its
// bytes compared with those parsed.
class DocumentCache {
  public:
    std::shared_ptr<const Document> get(const std::string& path) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) {
            std::lock_guard<std::mutex> guard(mutex_);
            auto it = entries_.find(path);
            if (it != entries_.end() && it->second.settled && it->second.stamp == FileStamp(st))
                return it->second.document;
        }
        timespec start{};
        ::clock_gettime(CLOCK_REALTIME, &start);
        std::string text;
        FileStamp stamp;
        if (!readText(path, text, stamp)) {
            forget(path);
            return std::make_shared<const Document>();
        }
        // Two seconds: the coarsest step of the file systems in use (FAT keeps even seconds).
        const bool settled = stamp.changed.tv_sec + 2 < start.tv_sec;
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = entries_.find(path);
        if (it == entries_.end() || it->second.text != text) {
            auto document = std::make_shared<const Document>(parse(text));
            parses_.fetch_add(1, std::memory_order_relaxed);
            it = entries_.insert_or_assign(path, Entry{stamp, std::move(text), document, settled})
                     .first;
        } else {
            it->second.stamp = stamp;
            it->second.settled = settled;
        }
        return it->second.document;
    }
    void forget(const std::string& path) {
        std::lock_guard<std::mutex> guard(mutex_);
        entries_.erase(path);
    }
    uint64_t parses() const { return parses_.load(std::memory_order_relaxed); }

  private:
    struct Entry {
        FileStamp stamp;
        std::string text;
        std::shared_ptr<const Document> document;
        bool settled; // last changed well before it was read: its state alone tells a change
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::atomic<uint64_t> parses_{0};
};

DocumentCache& cache() {
    static DocumentCache instance;
    return instance;
}

// Temporaries of writers that were killed before their rename; only the writer that holds
// the lock may remove them, since another writer's file would be in use.
void removeStaleTemporaries(const std::string& path) {
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        if (isTemporaryOf(path, it->path().filename().string())) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
    }
}

// A damaged settings file is named once per run, on standard error: the windows have no
// place for it, and the file is never rewritten.
void reportDamage(const std::string& path) {
    static std::set<std::string> reported;
    if (reported.insert(path).second)
        std::fprintf(stderr,
                     "velloran: the settings file %s is damaged; it is read as far as it can be "
                     "and is not changed\n",
                     path.c_str());
}

// Runs change on the current document under the exclusive lock and saves the document when
// change reports that it changed it. The document is read again under the lock, whatever was
// kept: another process's change is never lost.
template <typename Change> void modify(const std::string& path, Change change) {
    // A link to the settings file is written through: the lock and the temporaries belong
    // to the file it names.
    std::string file = path;
    if (const int e = followLinks(file))
        throw errorFromErrno(e, path);
    std::error_code ec;
    fs::create_directories(folderOf(file), ec);
    if (ec)
        throw errorFromErrno(ec.value(), folderOf(file));
    // The lock lives on a file of its own: the registry file is replaced on every write, so
    // a lock on it would be a lock on a file that is about to go away.
    const std::string lockPath = file + ".lock";
    const UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (lock.get() < 0)
        throw errorFromErrno(errno, lockPath);
    while (::flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            throw errorFromErrno(errno, lockPath);
    removeStaleTemporaries(file);
    Document doc = read(file);
    if (doc.damaged) {
        reportDamage(path);
        throw RuntimeError(err::PathFileAccessError,
                           "the settings file " + path + " is damaged and is left as it is");
    }
    if (!change(doc))
        return;
    cache().forget(path);
    // Written whole and made durable: a crash leaves the old file or the new one.
    if (const int e = replaceFile(file, format(doc), {.sync = true}))
        throw errorFromErrno(e, file);
}

} // namespace

RegistryContents parseRegistryText(const std::string& text) {
    const Document doc = parse(text);
    RegistryContents contents;
    contents.damaged = doc.damaged;
    for (const Key& key : doc.keys) {
        RegistryContents::Key& out = contents.keys.emplace_back();
        out.path = doc.pathOf(key);
        for (const Value& value : key.values)
            out.values.emplace_back(value.name, value.data);
    }
    return contents;
}

std::string RegistryStore::defaultPath() {
    if (const char* explicitPath = std::getenv("VELLORAN_REGISTRY"); explicitPath && *explicitPath)
        return explicitPath;
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/velloran/registry.reg";
    return homeFolder() + "/.config/velloran/registry.reg";
}

RegistryStore::RegistryStore() : path_(defaultPath()) {}

RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {}

uint64_t RegistryStore::readParseCount() {
    return cache().parses();
}

bool RegistryStore::keyExists(const std::string& key) const {
    if (!validKeyPath(key))
        return false;
    return isRoot(key) || findKey(*cache().get(path_), key) != nullptr;
}

std::optional<RegistryData> RegistryStore::readValue(const std::string& key,
                                                     const std::string& name) const {
    if (!validKeyPath(key))
        return std::nullopt;
    const auto doc = cache().get(path_);
    if (const Key* k = findKey(*doc, key))
        for (const auto& v : k->values)
            if (equalsAsciiNoCase(v.name, name))
                return v.data;
    return std::nullopt;
}

std::vector<std::string> RegistryStore::valueNames(const std::string& key) const {
    std::vector<std::string> names;
    if (!validKeyPath(key))
        return names;
    const auto doc = cache().get(path_);
    if (const Key* k = findKey(*doc, key))
        for (const auto& v : k->values)
            names.push_back(v.name);
    return names;
}

bool RegistryStore::createKey(const std::string& key) {
    if (!validKeyPath(key))
        throw makeError(err::InvalidProcedureCall);
    if (keyExists(key))
        return true;
    bool existed = false;
    modify(path_, [&](Document& doc) {
        existed = findKey(doc, key) != nullptr;
        return addKey(doc, key);
    });
    return existed;
}

bool RegistryStore::writeValue(const std::string& key, const std::string& name,
                               const RegistryData& data) {
    // A name is written as it is: one the file cannot hold as text is refused.
    if (name.find_first_of("\r\n") != std::string::npos || !isText(name))
        throw makeError(err::InvalidProcedureCall);
    if (!keyExists(key))
        return false;
    bool stored = false;
    modify(path_, [&](Document& doc) {
        Key* k = doc.find(key);
        if (!k && isRoot(key)) {
            appendKey(doc, key);
            k = &doc.add(key, doc.lines.size());
        }
        if (!k)
            return false; // removed by another process since the check above
        auto it = std::find_if(k->values.begin(), k->values.end(),
                               [&](const Value& v) { return equalsAsciiNoCase(v.name, name); });
        // A value keeps the spelling of its name that the file has.
        const std::string line = valueLine(it != k->values.end() ? it->name : name, data);
        if (it != k->values.end()) {
            // The value's lines (a long hex list spans several) become one line.
            doc.lines.erase(doc.lines.begin() + static_cast<long>(it->firstLine) + 1,
                            doc.lines.begin() + static_cast<long>(it->lastLine) + 1);
            const bool crlf =
                !doc.lines[it->firstLine].empty() && doc.lines[it->firstLine].back() == '\r';
            doc.lines[it->firstLine] = crlf ? line + "\r" : line;
        } else {
            insertLine(doc, k->endLine, line);
        }
        stored = true;
        return true;
    });
    return stored;
}

} // namespace settings
