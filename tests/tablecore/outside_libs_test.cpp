/*
 * Tests OutsideLibrary, which loads a shared library from a list of candidate paths and fills a
 * function table from a name list (ResLibraryNames has 27 names, AvatarLibraryNames 13). Load
 * takes the first candidate that exports every required name; names in the optional list may be
 * missing and give null from Function. A Load while a library is held succeeds even with no
 * candidates, and Free drops both the library and its table.
 */
#include "OutsideLibs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OutsideLibrary, OptionalNameMayBeMissing) {
    OutsideLibrary lib;
    const char* const candidates[] = {OUTSIDE_PARTIAL};
    const char* const optional[] = {"resSetResName"};
    ASSERT_TRUE(lib.Load(candidates, ResLibraryNames(), optional));
    EXPECT_EQ(ResLibraryNames().size(), 27u);
    EXPECT_NE(lib.Function(0), nullptr);
    EXPECT_EQ(lib.Function(3), nullptr);  // resSetResName
    EXPECT_NE(lib.Function(26), nullptr);
    EXPECT_TRUE(lib.Load({}, ResLibraryNames(), {}));  // already held
}

TEST(OutsideLibrary, IncompleteFirstCandidateFallsBackToTheSecond) {
    OutsideLibrary lib;
    const char* const candidates[] = {OUTSIDE_PARTIAL, SKORVI_LIBRARY};
    ASSERT_TRUE(lib.Load(candidates, AvatarLibraryNames(), {}));
    EXPECT_EQ(AvatarLibraryNames().size(), 13u);
    auto list = reinterpret_cast<decltype(&GetAvatarList)>(lib.Function(4));
    ASSERT_NE(list, nullptr);
    char buf[64];
    EXPECT_NE(list("10001", buf, sizeof buf, 0), 0);  // the real stand-in answered
    EXPECT_EQ(std::string(buf).substr(0, 5), "10001");
}

TEST(OutsideLibrary, MissingOrIncompleteLibraryIsRefused) {
    OutsideLibrary lib;
    const char* const none[] = {"/no/such/libSkorvi.so", OUTSIDE_PARTIAL};
    EXPECT_FALSE(lib.Load(none, AvatarLibraryNames(), {}));
    EXPECT_FALSE(lib.IsLoaded());
    const char* const real[] = {QNVRES_LIBRARY};
    // The same file is refused for the avatar names but accepted for the res names, so acceptance
    // depends on the name list.
    EXPECT_FALSE(lib.Load(real, AvatarLibraryNames(), {}));  // a library of other names
    ASSERT_TRUE(lib.Load(real, ResLibraryNames(), {}));
    lib.Free();
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_EQ(lib.Function(0), nullptr);
}

}  // namespace
