// A test of the hall that fails on purpose (or passes), run as a child by kept_logs_test.cpp:
// its programs "said" the text of the file that $KEPT_LOGS_SAID names (the table's trace, the
// house's lines, the lobby's log and the box log each hold it), and the fixture keeps them or
// not as it does for every test of the hall.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "hall_test.h"

namespace table_e2e {
namespace {

class KeptLogs : public HallTest {
protected:
    void Said() {
        const char* said = std::getenv("KEPT_LOGS_SAID");
        ASSERT_NE(said, nullptr);
        const std::string text = ReadFile(said);
        for (const fs::path& log : {root_ / "trace.txt", zone_ / "lobby.log", root_ / "boxes.log"})
            std::ofstream(log, std::ios::binary) << text;
        // The house's lines are what the test read from its output.
        server_ = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{"/bin/cat", said});
        ASSERT_TRUE(server_->Wait().has_value());
    }
};

TEST_F(KeptLogs, Fails) {
    Said();
    ADD_FAILURE() << "on purpose";
}

TEST_F(KeptLogs, Passes) {
    Said();
}

}  // namespace
}  // namespace table_e2e
