// A test of the hall that fails keeps what its programs said, each whole, in
// failed/<suite>.<test>/ under its working folder (the earlier contents replaced), and shows the
// tail of each; one that passes keeps nothing. The test of the hall is a child of this one
// (kept_logs_child.cpp), so that its failure is not this run's.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "plat/files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::TempFolder;

TEST(KeptLogs, AFailedTestOfTheHallKeepsWhatItsProgramsSaidWhole) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    TempFolder folder;
    const fs::path root = folder.path();
    // More lines than any tail shows, so that a tail kept for the whole shows.
    std::string said;
    for (int i = 1; i <= 300; ++i)
        said += "line " + std::to_string(i) + " of what a program said\n";
    ASSERT_TRUE(plat::WriteFileAtomic((root / "said.txt").string(), said));
    setenv("KEPT_LOGS_SAID", (root / "said.txt").c_str(), 1);

    const struct Case {
        const char* test;
        bool fails;
    } cases[] = {{"Fails", true}, {"Passes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        const fs::path kept = root / "failed" / (std::string("KeptLogs.") + c.test);
        // What an earlier run kept there.
        fs::create_directories(kept);
        std::ofstream(kept / "earlier.txt") << "an earlier run's\n";

        ChildProcess child({KEPT_LOGS_CHILD, std::string("--gtest_filter=KeptLogs.") + c.test},
                           root.string());
        const auto status = child.Wait();
        ASSERT_TRUE(status.has_value());
        const std::string output = child.Output();
        ASSERT_TRUE(WIFEXITED(*status)) << output;
        EXPECT_EQ(WEXITSTATUS(*status), c.fails ? 1 : 0) << output;
        if (!c.fails) {
            EXPECT_TRUE(fs::exists(kept / "earlier.txt")) << output;
            EXPECT_EQ(output.find("what the programs said"), std::string::npos) << output;
            continue;
        }
        // The table's trace, the house's lines, the lobby's log and the box log, each whole.
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(kept))
            files.push_back(entry.path());
        EXPECT_EQ(files.size(), 4u) << output;
        for (const fs::path& file : files) {
            const std::string text = plat::ReadWholeFile(file.string()).value_or("");
            EXPECT_TRUE(text == said) << file << " holds " << text.size() << " bytes, not the "
                                      << said.size() << " said, starting: " << text.substr(0, 80);
        }
        // The output shows the tails only.
        EXPECT_NE(output.find("what the programs said (whole in " + kept.string() + ")"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("the last 20 lines, 280 before them\nline 281 of"), std::string::npos)
            << output;
        EXPECT_EQ(output.find("line 1 of"), std::string::npos) << output;
    }
}

}  // namespace
