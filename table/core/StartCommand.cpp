/*
 * Works out the start mode and room from the command line or from the start-up file's first line,
 * and deletes old logs. ParseStartCommand tries the command-line words first. When their first
 * word is not a mode word, it reads the file line through the given callback, splits it at spaces,
 * and both paths end in FromWords. ReadFirstLine supplies that line, cut to the 1023-byte room and
 * line size.
 */
#include "StartCommand.h"

#include "GameMessage.h"
#include "plat/files.h"
#include "plat/filetree.h"

namespace {

bool IsModeWord(std::string_view w) {
    return w == "-join" || w == "-create" || w == "-match";
}

std::vector<std::string> SplitAtBlanks(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        // Only spaces separate words. Runs of them produce no empty words, so "  -join  -room A"
        // gives three words.
        while (i < line.size() && line[i] == ' ')
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// Sets the mode of a mode word and reads "-room <name>" from the words behind it.
StartCommand FromWords(const std::vector<std::string>& words, bool fromFile) {
    StartCommand cmd;
    cmd.usedStartFile = fromFile;
    // Precondition: the caller has already checked that words[0] is a mode word. Both "-join" and
    // "-create" set join.
    const std::string& mode = words[0];
    if (mode == "-match")
        cmd.match = true;
    else
        cmd.join = true;
    // On a missing room, the mode is still set and only error marks the refusal.
    if (words.size() < 3 || words[1] != "-room" || words[2].empty()) {
        cmd.error = kNoRoomName;
        return cmd;
    }
    // Cut on a whole CP950 character, so the room fits its 1024-byte buffer with the NUL.
    cmd.room = CutBig5(words[2], kStartTextSize - 1);
    return cmd;
}

}  // namespace

StartCommand ParseStartCommand(const std::vector<std::string>& args,
                               const std::function<std::optional<std::string>()>& readStartFile) {
    // When the first argument is no mode word, the rest of the command line is ignored entirely.
    if (!args.empty() && IsModeWord(args[0])) return FromWords(args, false);

    StartCommand cmd;
    cmd.usedStartFile = true;
    // A missing callback, an unreadable file and a blank line all end as kCommandLineNull.
    std::optional<std::string> line = readStartFile ? readStartFile() : std::nullopt;
    std::vector<std::string> words = line ? SplitAtBlanks(*line) : std::vector<std::string>{};
    if (words.empty()) {
        cmd.error = kCommandLineNull;
        return cmd;
    }
    if (!IsModeWord(words[0])) {
        cmd.error = kCommandLineWrong;
        return cmd;
    }
    return FromWords(words, true);
}

std::optional<std::string> ReadFirstLine(std::string_view path) {
    plat::FilePtr f = plat::OpenFile(path, "rb");
    if (!f) return std::nullopt;
    char buf[kStartTextSize];
    // An empty file yields an empty string rather than nullopt, which the parser then refuses as a
    // null command line.
    if (!std::fgets(buf, sizeof buf, f.get())) return std::string();
    std::string line(buf);
    // The line ends at its line feed (a carriage return before it belongs to the end too).
    if (auto nl = line.find_first_of("\r\n"); nl != std::string::npos) line.resize(nl);
    return CutBig5(line, kStartTextSize - 1);
}

bool DeleteFolderTree(std::string_view path) {
    return plat::RemoveFolderTree(path);
}

void ClearLogs(std::string_view folder) {
    std::string base(folder);
    if (!base.empty() && base.back() != '/') base += '/';
    for (const std::string& name : plat::ListFiles(base + "*.log"))
        plat::RemoveRegularFile(base + name);
    DeleteFolderTree(base + "log");
}
