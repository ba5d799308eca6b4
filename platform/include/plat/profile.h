// User settings in the manner of the registry's profile functions: integers (and texts) by
// section and entry under one application key.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace plat {

class Profile {
public:
    virtual ~Profile() = default;
    virtual int GetInt(std::string_view section, std::string_view entry, int fallback) = 0;
    virtual bool WriteInt(std::string_view section, std::string_view entry, int value) = 0;
    virtual std::string GetString(std::string_view section, std::string_view entry,
                                  std::string_view fallback) = 0;
    virtual bool WriteString(std::string_view section, std::string_view entry,
                             std::string_view value) = 0;
    // Whether the settings hold the section, and the entry in it.
    virtual bool HasSection(std::string_view section) = 0;
    virtual bool HasEntry(std::string_view section, std::string_view entry) = 0;
};

// An INI file at $XDG_CONFIG_HOME/<key>/<app>.ini (else ~/.config/...). Every write rewrites
// the file through a temporary file and a rename, changing or adding only the line of its value:
// comments and every other line stay. A file that is there but cannot be read (too large, a read
// error, no permission) reads as empty and is never written: writes return false.
std::unique_ptr<Profile> OpenIniProfile(std::string_view key, std::string_view app);
// The same over an explicit file path. When unreadable is given it gets why a file that is there
// could not be read ("not a regular file", "Is a directory", ...), and stays empty when the file
// was read or is not there.
std::unique_ptr<Profile> OpenIniProfileAt(std::string path, std::string* unreadable = nullptr);
// Kept in memory only.
std::unique_ptr<Profile> MakeMemoryProfile();

}  // namespace plat
