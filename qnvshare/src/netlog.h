// The network library's line log: every line is a 17-character local-time stamp
// "[YYYYMMDD hhmmss]", a level word and the text. Lines are echoed to the standard output when
// the echo flag is set, and appended to the log file when one is open; a closed log complains
// on the standard error for every line.
//
// The library writes through one global log (SetNetLog); with none set its lines go nowhere.
// Login and password texts are never given to the log.
#pragma once
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iosfwd>
#include <string>

namespace qnvshare {

// Level words; every log text begins with one of them.
inline constexpr char LOG_INFO[] = " INFO: ";
inline constexpr char LOG_WARN[] = " WARN: ";
inline constexpr char LOG_MEMORY[] = " MEMORY: ";
inline constexpr char LOG_STAT[] = " STAT: ";

class NetLog {
public:
    // With a name the log is opened for appending; without one it stays closed. Echo is on.
    explicit NetLog(const std::string& file_name = {});
    ~NetLog();
    NetLog(const NetLog&) = delete;
    NetLog& operator=(const NetLog&) = delete;

    // Closes an open file, sets the echo flag, takes the name unless it is empty (an empty name
    // keeps the previous one) and opens the file for appending. False (with a complaint on the
    // error stream) when it cannot be opened.
    bool Open(const std::string& file_name, bool echo);
    void Close();
    bool IsOpen() const { return file_.is_open(); }

    // One line stamped with the current time, or with the given time.
    void Write(const char* text);
    void Write(const std::string& text);
    void Write(std::int64_t number);
    void Write(std::time_t when, const char* text);
    void Write(std::time_t when, const std::string& text);
    void Write(std::time_t when, std::int64_t number);

    // Where the echo and the complaints go: std::cout and std::cerr unless changed.
    void SetStreams(std::ostream* out, std::ostream* err);
    // The stamp of the last line written.
    const char* GetStamp() const { return stamp_; }

private:
    void MakeStamp(std::time_t when);
    void WriteLine(std::time_t when, const char* text, std::size_t length);

    std::string file_name_;
    std::ofstream file_;
    bool echo_ = true;
    char stamp_[18] = {};
    int stamp_length_ = 0;
    std::tm time_ = {};
    std::ostream* out_;
    std::ostream* err_;
};

// The library's log: not owned; nullptr (the default) writes nothing.
void SetNetLog(NetLog* log);
NetLog* GetNetLog();
// Writes one line through the library's log, if there is one.
void NetLogWrite(const std::string& text);

}  // namespace qnvshare
