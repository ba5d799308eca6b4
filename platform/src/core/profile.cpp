// The registry profile stand-in: sections of entries kept in an INI file.
#include "plat/profile.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "plat/files.h"

namespace plat {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
};

class MemoryProfile : public Profile {
public:
    int GetInt(std::string_view section, std::string_view entry, int fallback) override {
        const std::string* v = Find(section, entry);
        if (!v) return fallback;
        // Like the profile functions: the leading decimal number, 0 when there is none.
        return static_cast<int>(std::strtol(v->c_str(), nullptr, 10));
    }
    bool WriteInt(std::string_view section, std::string_view entry, int value) override {
        return WriteString(section, entry, std::to_string(value));
    }
    std::string GetString(std::string_view section, std::string_view entry,
                          std::string_view fallback) override {
        const std::string* v = Find(section, entry);
        return v ? *v : std::string(fallback);
    }
    bool WriteString(std::string_view section, std::string_view entry,
                     std::string_view value) override {
        Section* s = nullptr;
        for (auto& sec : sections_)
            if (SameName(sec.name, section)) s = &sec;
        if (!s) s = &sections_.emplace_back(Section{std::string(section), {}});
        for (auto& [k, v] : s->entries) {
            if (SameName(k, entry)) {
                v = std::string(value);
                return Save();
            }
        }
        s->entries.emplace_back(std::string(entry), std::string(value));
        return Save();
    }

protected:
    virtual bool Save() { return true; }

    const std::string* Find(std::string_view section, std::string_view entry) const {
        for (const auto& sec : sections_) {
            if (!SameName(sec.name, section)) continue;
            for (const auto& [k, v] : sec.entries)
                if (SameName(k, entry)) return &v;
        }
        return nullptr;
    }

    std::vector<Section> sections_;
};

class IniProfile : public MemoryProfile {
public:
    explicit IniProfile(std::string path) : path_(std::move(path)) { Load(); }

private:
    void Load() {
        auto text = ReadWholeFile(path_, 1u << 20);
        if (!text) return;
        Section* current = nullptr;
        std::size_t pos = 0;
        while (pos < text->size()) {
            std::size_t end = text->find('\n', pos);
            if (end == std::string::npos) end = text->size();
            std::string line = text->substr(pos, end - pos);
            pos = end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == ';') continue;
            if (line[0] == '[') {
                auto close = line.find(']');
                if (close == std::string::npos) continue;
                current = &sections_.emplace_back(Section{line.substr(1, close - 1), {}});
            } else if (current) {
                auto eq = line.find('=');
                if (eq == std::string::npos) continue;
                current->entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
            }
        }
    }

    bool Save() override {
        std::string text;
        for (const auto& sec : sections_) {
            text += "[" + sec.name + "]\n";
            for (const auto& [k, v] : sec.entries)
                text += k + "=" + v + "\n";
        }
        // Create the folder on first use.
        for (std::size_t i = 1; i < path_.size(); ++i)
            if (path_[i] == '/') mkdir(path_.substr(0, i).c_str(), 0700);
        return WriteFileAtomic(path_, text);
    }

    std::string path_;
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

std::unique_ptr<Profile> OpenIniProfileAt(std::string path) {
    return std::make_unique<IniProfile>(std::move(path));
}

std::unique_ptr<Profile> MakeMemoryProfile() {
    return std::make_unique<MemoryProfile>();
}

}  // namespace plat
