// How the table client was started: the mode word and the room, from the command line or from
// the start-up file the lobby writes, and the clean-up of old logs at start.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Texts of the start-up refusals (shown in a box titled HallTitle).
inline constexpr const char* kCommandLineNull = "Command-Line is Null!!";
inline constexpr const char* kCommandLineWrong = "Command-Line Format is wrong";
inline constexpr const char* kNoRoomName = "There is No ROOM NAME in command!!";

// The start-up file, relative to the game folder.
inline constexpr const char* kStartFile = "..\\qnvrun.dat";

// Room names and lines are kept in 1024-byte buffers.
inline constexpr std::size_t kStartTextSize = 1024;

struct StartCommand {
    bool join = false;            // "-join" or "-create"
    bool match = false;           // "-match"
    std::string room;             // CP950, at most 1023 bytes
    const char* error = nullptr;  // the refusal's text, or null
    bool usedStartFile = false;
};

// args are the words that follow the program path (argv[1..]). When the first is no mode word
// ("-join", "-create", "-match", exact), the first line of the start-up file is read instead
// (readStartFile: its first line, nullopt when there is none) and parsed the same way, its
// words separated by blanks (a tab belongs to a word). After the mode word come "-room" and the
// room name; anything further is ignored.
StartCommand ParseStartCommand(const std::vector<std::string>& args,
                               const std::function<std::optional<std::string>()>& readStartFile);

// The first line of a file, without its line end, at most 1023 bytes (cut on a whole
// character); nullopt when the file cannot be read.
std::optional<std::string> ReadFirstLine(std::string_view path);

// Deletes a folder with everything in it; true when the folder itself is gone. Links are
// removed as links, never followed.
bool DeleteFolderTree(std::string_view path);

// Deletes the regular files "*.log" of folder and the folder "log" inside it.
void ClearLogs(std::string_view folder);
