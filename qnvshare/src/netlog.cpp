/*
 * Writes log lines: each write builds a stamp from the local time, echoes the stamp and text to
 * the output stream when echo is on, and appends them to the file with a flush after each line. A
 * single global pointer, set and read through SetNetLog and GetNetLog, lets NetLogWrite send lines
 * through whichever log is set. A log's destructor clears that pointer when it is the one set, so
 * a destroyed log is not written through.
 */
#include "netlog.h"

#include <cstdio>
#include <iostream>
#include <string_view>

namespace qnvshare {
namespace {

NetLog* g_net_log = nullptr;

}  // namespace

NetLog::NetLog(const std::string& file_name) : out_(&std::cout), err_(&std::cerr) {
    if (!file_name.empty()) Open(file_name, true);
}

NetLog::~NetLog() {
    if (g_net_log == this) g_net_log = nullptr;
}

void NetLog::SetStreams(std::ostream* out, std::ostream* err) {
    // A null stream restores the matching standard stream.
    out_ = out ? out : &std::cout;
    err_ = err ? err : &std::cerr;
}

bool NetLog::Open(const std::string& file_name, bool echo) {
    Close();
    echo_ = echo;
    if (!file_name.empty()) file_name_ = file_name;
    file_.open(file_name_, std::ios::out | std::ios::app);
    if (file_.is_open()) return true;
    *err_ << "Can't open " << file_name_ << " log\n" << std::endl;
    return false;
}

void NetLog::Close() {
    if (file_.is_open()) file_.close();
}

void NetLog::MakeStamp(std::time_t when) {
    // The reentrant form fills the member time_ rather than a shared static buffer.
    localtime_r(&when, &time_);
    stamp_length_ =
        std::snprintf(stamp_, sizeof stamp_, "[%04d%02d%02d %02d%02d%02d]", time_.tm_year + 1900,
                      time_.tm_mon + 1, time_.tm_mday, time_.tm_hour, time_.tm_min, time_.tm_sec);
    // A year beyond four digits would not fit; the stamp stays cut at its room.
    if (stamp_length_ < 0 || stamp_length_ >= static_cast<int>(sizeof stamp_))
        stamp_length_ = sizeof stamp_ - 1;
}

void NetLog::WriteLine(std::time_t when, const char* text, std::size_t length) {
    MakeStamp(when);
    const std::string_view stamp(stamp_, stamp_length_);
    const std::string_view body(text, length);
    // The echo happens even when the file is closed.
    if (echo_) *out_ << stamp << body << std::endl;
    if (!file_.is_open()) {
        *err_ << "Can't open log(" << file_name_ << ")!" << std::endl;
        return;
    }
    file_ << stamp << body << '\n';
    // Flushed after each line, so the file holds every line as soon as Write returns.
    file_.flush();
}

void NetLog::Write(const char* text) {
    Write(std::time(nullptr), text);
}

void NetLog::Write(const std::string& text) {
    Write(std::time(nullptr), text);
}

void NetLog::Write(std::int64_t number) {
    Write(std::time(nullptr), number);
}

void NetLog::Write(std::time_t when, const char* text) {
    // A null text logs only the stamp.
    const std::string_view t = text ? std::string_view(text) : std::string_view();
    WriteLine(when, t.data(), t.size());
}

void NetLog::Write(std::time_t when, const std::string& text) {
    WriteLine(when, text.data(), text.size());
}

void NetLog::Write(std::time_t when, std::int64_t number) {
    const std::string text = std::to_string(number);
    WriteLine(when, text.data(), text.size());
}

void SetNetLog(NetLog* log) {
    g_net_log = log;
}

NetLog* GetNetLog() {
    return g_net_log;
}

void NetLogWrite(const std::string& text) {
    if (g_net_log) g_net_log->Write(text);
}

}  // namespace qnvshare
