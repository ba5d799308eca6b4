// The registry profile stand-in: sections of entries kept in an INI file.
#include "plat/profile.h"

#include <errno.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plat/files.h"
#include "plat/trace.h"

namespace plat {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The settings as the file has them, line by line: a write changes or adds one line and keeps
// every other line (comments, blank lines, lines it does not understand) as it was. Only the
// first section of a name counts, for reads and writes alike. Without a path the lines are
// kept in memory only.
class IniProfile : public Profile {
public:
    explicit IniProfile(std::string path) : path_(std::move(path)) {
        if (!path_.empty()) Load();
    }
    // Why a file that is there could not be read; empty when it was read or is not there.
    const std::string& Unreadable() const { return unreadable_; }

    int GetInt(std::string_view section, std::string_view entry, int fallback) override {
        std::string value;
        if (!Find(section, entry, &value)) return fallback;
        // Like the profile functions: the leading decimal number, 0 when there is none.
        return static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
    }
    bool WriteInt(std::string_view section, std::string_view entry, int value) override {
        return WriteString(section, entry, std::to_string(value));
    }
    std::string GetString(std::string_view section, std::string_view entry,
                          std::string_view fallback) override {
        std::string value;
        return Find(section, entry, &value) ? value : std::string(fallback);
    }
    bool WriteString(std::string_view section, std::string_view entry,
                     std::string_view value) override {
        // A file that is there but could not be read is never replaced.
        if (!writable_) return false;
        const std::string line = std::string(entry) + "=" + std::string(value);
        std::size_t first = 0, end = 0;
        if (!SectionLines(section, &first, &end)) {
            lines_.push_back(Ended("[" + std::string(section) + "]"));
            lines_.push_back(Ended(line));
            return Save();
        }
        std::size_t insert = first;
        for (std::size_t i = first; i < end; ++i) {
            std::string key, old;
            if (!EntryOf(lines_[i], &key, &old)) continue;
            if (SameName(key, entry)) {
                // The key keeps its spelling, the line its ending.
                lines_[i] = key + "=" + std::string(value) + (EndsInCr(lines_[i]) ? "\r" : "");
                return Save();
            }
            insert = i + 1;
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), Ended(line));
        return Save();
    }

    bool HasSection(std::string_view section) override {
        std::size_t first = 0, end = 0;
        return SectionLines(section, &first, &end);
    }
    bool HasEntry(std::string_view section, std::string_view entry) override {
        std::string value;
        return Find(section, entry, &value);
    }

private:
    static bool EndsInCr(const std::string& line) { return !line.empty() && line.back() == '\r'; }
    static std::string_view Bare(const std::string& line) {
        std::string_view v(line);
        if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
        return v;
    }
    static bool SectionOf(const std::string& line, std::string_view* name) {
        std::string_view v = Bare(line);
        if (v.empty() || v[0] != '[') return false;
        std::size_t close = v.find(']');
        if (close == std::string_view::npos) return false;
        *name = v.substr(1, close - 1);
        return true;
    }
    static bool EntryOf(const std::string& line, std::string* key, std::string* value) {
        std::string_view v = Bare(line);
        if (v.empty() || v[0] == ';' || v[0] == '[') return false;
        std::size_t eq = v.find('=');
        if (eq == std::string_view::npos) return false;
        *key = std::string(v.substr(0, eq));
        *value = std::string(v.substr(eq + 1));
        return true;
    }
    // New lines end as the file's lines do.
    std::string Ended(std::string line) const { return crlf_ ? line + "\r" : line; }

    // The lines after the first header of section, up to the next header.
    bool SectionLines(std::string_view section, std::size_t* first, std::size_t* end) const {
        std::string_view name;
        std::size_t i = 0;
        while (i < lines_.size() && !(SectionOf(lines_[i], &name) && SameName(name, section)))
            ++i;
        if (i == lines_.size()) return false;
        *first = ++i;
        while (i < lines_.size() && !SectionOf(lines_[i], &name))
            ++i;
        *end = i;
        return true;
    }

    bool Find(std::string_view section, std::string_view entry, std::string* value) const {
        std::size_t first = 0, end = 0;
        if (!SectionLines(section, &first, &end)) return false;
        std::string key;
        for (std::size_t i = first; i < end; ++i)
            if (EntryOf(lines_[i], &key, value) && SameName(key, entry)) return true;
        return false;
    }

    void Load() {
        struct stat st;
        if (stat(ResolvePath(path_).c_str(), &st) != 0) {
            // No file yet: the first write makes it. Any other failure leaves it alone.
            writable_ = errno == ENOENT;
            if (!writable_) unreadable_ = std::strerror(errno);
            return;
        }
        errno = 0;
        auto text = ReadWholeFile(path_, kMaxBytes);
        if (!text) {
            writable_ = false;
            unreadable_ = errno == EINVAL ? "not a regular file"
                          : errno != 0    ? std::strerror(errno)
                                          : "larger than " + std::to_string(kMaxBytes) + " bytes";
            return;
        }
        std::size_t pos = 0;
        while (pos < text->size()) {
            std::size_t end = text->find('\n', pos);
            if (end == std::string::npos) end = text->size();
            lines_.push_back(text->substr(pos, end - pos));
            pos = end + 1;
        }
        crlf_ = !lines_.empty() && EndsInCr(lines_.front());
    }

    bool Save() {
        if (path_.empty()) return true;
        std::string text;
        for (const auto& line : lines_)
            text += line + "\n";
        // Create the folder on first use.
        for (std::size_t i = 1; i < path_.size(); ++i)
            if (path_[i] == '/') mkdir(path_.substr(0, i).c_str(), 0700);
        // A save cut short by the end of its process left its temporary file behind.
        RemoveStaleTempFiles(path_);
        if (WriteFileAtomic(path_, text)) return true;
        // The old file stays as it was.
        Trace("settings: cannot save %s: %s", path_.c_str(), std::strerror(errno));
        return false;
    }

    static constexpr std::size_t kMaxBytes = 1u << 20;
    std::string path_;
    std::vector<std::string> lines_;
    bool writable_ = true;
    bool crlf_ = false;
    std::string unreadable_;
};

}  // namespace

std::unique_ptr<Profile> OpenIniProfile(std::string_view key, std::string_view app) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        base = "/tmp";
    }
    return OpenIniProfileAt(base + "/" + std::string(key) + "/" + std::string(app) + ".ini");
}

std::unique_ptr<Profile> OpenIniProfileAt(std::string path, std::string* unreadable) {
    auto profile = std::make_unique<IniProfile>(std::move(path));
    if (unreadable) *unreadable = profile->Unreadable();
    return profile;
}

std::unique_ptr<Profile> MakeMemoryProfile() {
    return std::make_unique<IniProfile>(std::string());
}

}  // namespace plat
