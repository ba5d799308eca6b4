// FrameSequence: the animation of one animated avatar layer, a list of (frame, delay) pairs
// read from the avatar library's text ("3,120,4,120,": every number closed by a comma), walked
// in a loop with one pause step of a random 1 to 10 seconds after the last pair.
//
// NamedItemList: a name and up to eight owned items; the seat information panel keeps four of
// them beside an item code, and nothing in the table adds items to them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FrameSequence {
public:
    // The text is read up to 1023 characters and each number up to 7 characters, as far as
    // the avatar library's buffers reach; what lies beyond is cut off.
    static constexpr std::size_t kMaxText = 1023;
    static constexpr std::size_t kMaxField = 7;

    FrameSequence() = default;
    virtual ~FrameSequence() = default;

    // Appends the pairs of text; a pair whose delay lacks its closing comma is not stored.
    // Earlier pairs stay and the cursor does not move. A null text appends nothing.
    void Parse(const char* text);
    // One position on: 0 .. n-1, then the pause step n, then 0 again. Nothing without pairs.
    void Next();
    // The frame at the cursor: 0 before the first step, without pairs and at the pause step.
    std::int32_t Frame() const;
    // The delay in ms at the cursor: 100000 before the first step or without pairs; at the pause
    // step a fresh (r % 10 + 1) * 1000 with r from the random source.
    std::int32_t Delay() const;

    std::size_t Count() const { return frames.size(); }
    std::int32_t Cursor() const { return cursor; }

    // The pause step's random numbers (std::rand unless set).
    std::function<unsigned()> random;

private:
    std::vector<std::int32_t> frames;
    std::vector<std::int32_t> delays;
    std::int32_t cursor = -1;
};

struct NamedItemList {
    static constexpr int kMaxItems = 8;

    virtual ~NamedItemList() = default;

    std::string name;
    std::int32_t unused[4] = {0, 0, 0, 0};
    std::int32_t count = 0;
    std::array<std::unique_ptr<std::uint8_t[]>, kMaxItems> items;
};

// One of the seat information panel's four item slots.
struct SeatItemSlot {
    std::int32_t itemCode = 0;
    NamedItemList list;
};
