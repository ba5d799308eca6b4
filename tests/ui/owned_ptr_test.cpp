#include "ui/owned_ptr.h"

#include <gtest/gtest.h>

namespace {

// Counts live objects and deletions, so that a double free or a leak shows as a wrong count.
struct Counted {
    static inline int live = 0;
    static inline int deleted = 0;
    Counted() { ++live; }
    ~Counted() { --live, ++deleted; }
};

class OwnedPtrTest : public ::testing::Test {
protected:
    void SetUp() override { Counted::live = Counted::deleted = 0; }
};

TEST_F(OwnedPtrTest, DefaultHolderIsEmptyAndFreesNothing) {
    {
        OwnedPtr<Counted> h;
        EXPECT_EQ(h.IsNull(), 1);
        EXPECT_FALSE(h.IsOwner());
    }
    EXPECT_EQ(Counted::deleted, 0);
}

TEST_F(OwnedPtrTest, CopySharesWithoutOwning) {
    {
        OwnedPtr<Counted> owner;
        owner.Assign(new Counted);
        {
            OwnedPtr<Counted> copy(owner);
            EXPECT_EQ(copy.Get(), owner.Get());
            EXPECT_FALSE(copy.IsOwner());
        }
        EXPECT_EQ(Counted::live, 1);
        EXPECT_EQ(OwnedPtr<Counted>::IsNullCopy(owner), 0);
        EXPECT_EQ(Counted::live, 1);
    }
    EXPECT_EQ(Counted::deleted, 1);
}

TEST_F(OwnedPtrTest, AssignFreesOnlyWhatItOwns) {
    OwnedPtr<Counted> owner;
    owner.Assign(new Counted);
    {
        OwnedPtr<Counted> shared(owner);
        shared.Assign(new Counted);  // the shared object stays alive
        EXPECT_EQ(Counted::live, 2);
        EXPECT_TRUE(shared.IsOwner());
    }
    EXPECT_EQ(Counted::live, 1);

    owner.Assign(new Counted);  // the old owned object goes first
    EXPECT_EQ(Counted::live, 1);
    EXPECT_EQ(Counted::deleted, 2);
    owner.Assign(owner.Get());  // assigning what it already owns keeps it
    EXPECT_EQ(Counted::live, 1);
}

TEST_F(OwnedPtrTest, ShareHoldsWithoutOwning) {
    Counted kept;
    {
        OwnedPtr<Counted> h;
        h.Assign(new Counted);
        h.Share(&kept);  // the owned object goes first
        EXPECT_EQ(Counted::deleted, 1);
        EXPECT_EQ(h.Get(), &kept);
        EXPECT_FALSE(h.IsOwner());
        h.Reset();
        EXPECT_EQ(h.IsNull(), 1);
        h.Share(&kept);
    }
    EXPECT_EQ(Counted::deleted, 1);  // the shared one is its owner's to free
    OwnedPtr<Counted> owner;
    Counted* owned = new Counted;
    owner.Assign(owned);
    owner.Share(owned);
    EXPECT_TRUE(owner.IsOwner());
    EXPECT_EQ(Counted::live, 2);
}

TEST_F(OwnedPtrTest, ResetFreesOnceAndHonoursSharing) {
    {
        OwnedPtr<Counted> owner;
        owner.Assign(new Counted);
        OwnedPtr<Counted> shared(owner);
        shared.Reset();  // lets go of the pointer, frees nothing
        EXPECT_EQ(shared.IsNull(), 1);
        EXPECT_EQ(Counted::live, 1);
        owner.Reset();
        EXPECT_EQ(Counted::deleted, 1);
        EXPECT_EQ(owner.IsNull(), 1);
    }
    EXPECT_EQ(Counted::deleted, 1);
}

TEST_F(OwnedPtrTest, ResetThroughTheBaseTable) {
    OwnedPtr<Counted> owner;
    owner.Assign(new Counted);
    OwnedPtrBase<Counted>& base = owner;
    base.Reset();
    EXPECT_EQ(Counted::live, 0);
}

TEST_F(OwnedPtrTest, ScratchBuffer) {
    OwnedPtr<unsigned char[]> buffer;
    buffer.Assign(new unsigned char[16]());
    buffer.Get()[15] = 7;
    EXPECT_EQ(buffer.IsNull(), 0);
}

}  // namespace
