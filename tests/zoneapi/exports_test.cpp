// libQNVAPI.so exports its 27 entries and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "qnvapi/qnvapi.h"

namespace {

TEST(Exports, ExactlyTheTwentySevenEntries) {
    // Lists only the symbols the library defines in its dynamic table, in POSIX format, where each
    // line starts with the name and then the type letter.
    FILE* p = popen("nm -D --defined-only --format=posix " QNVAPI_LIBRARY, "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> found;
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
        std::istringstream in(line);
        std::string name, type;
        in >> name >> type;
        if (type == "A") continue;  // the version node itself
        // Anything from '@' on is cut, so a versioned symbol compares by its bare name; the set
        // also folds duplicates.
        found.insert(name.substr(0, name.find('@')));
    }
    ASSERT_EQ(pclose(p), 0);
    std::set<std::string> expected(std::begin(kQnvApiExportNames), std::end(kQnvApiExportNames));
    EXPECT_EQ(expected.size(), 27u);
    EXPECT_EQ(found, expected);
}

}  // namespace
