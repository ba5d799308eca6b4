// The starts of the game-server stand-in's lines about one game message, named by the message
// catalogue, for the tests to wait for or look up. Fields, when given, follow the id after a
// space; "" marks only the id's end.
#pragma once
#include <string>

#include "MessageIds.h"

namespace table_e2e {

namespace server_lines {
inline std::string Line(const char* word, int link, const char* frame, int id) {
    return std::string(word) + " " + std::to_string(link) + frame + std::to_string(id);
}
}  // namespace server_lines

// "SEND link 103 id": a message the server sent to the table on its link.
inline std::string Sent(int link, int id) {
    return server_lines::Line("SEND", link, " 103 ", id);
}
inline std::string Sent(int link, int id, const std::string& fields) {
    return Sent(link, id) + " " + fields;
}

// "RECV link 103 id": a message the server read from the table.
inline std::string Received(int link, int id) {
    return server_lines::Line("RECV", link, " 103 ", id);
}
inline std::string Received(int link, int id, const std::string& fields) {
    return Received(link, id) + " " + fields;
}

// "ACCEPTED link id": a request the house took.
inline std::string Accepted(int link, int id) {
    return server_lines::Line("ACCEPTED", link, " ", id);
}
inline std::string Accepted(int link, int id, const std::string& fields) {
    return Accepted(link, id) + " " + fields;
}

}  // namespace table_e2e
