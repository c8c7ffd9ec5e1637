/*
 * Checks the lending of scratch strings: a returned buffer comes back empty with its capacity,
 * loans held at once stay apart, oversized buffers are dropped and threads do not share. The tests
 * recognise a buffer by its data pointer, with texts too long to be stored inside the string
 * object itself.
 */
#include "base/scratch_text.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>

namespace zolm {
namespace {

TEST(ScratchText, RoomGivenBackIsLentAgainEmpty) {
    const char* room = nullptr;
    {
        ScratchText scratch;
        scratch.text().assign(std::size_t{1} << 20, 'x');
        room = scratch.text().data();
    }
    ScratchText again;
    EXPECT_TRUE(again.text().empty());
    EXPECT_EQ(again.text().data(), room);
    EXPECT_GE(again.text().capacity(), std::size_t{1} << 20);
}

TEST(ScratchText, BorrowersInsideEachOtherHoldRoomsOfTheirOwn) {
    ScratchText outer;
    outer.text() = std::string(5000, 'o');
    {
        ScratchText inner;
        inner.text() = std::string(7000, 'i');
        EXPECT_EQ(outer.text(), std::string(5000, 'o'));
    }
    // The inner room is free again while the outer one is still on loan, so this borrower must get
    // the former and leave the outer text alone.
    ScratchText next;
    EXPECT_EQ(outer.text(), std::string(5000, 'o'));
    EXPECT_GE(next.text().capacity(), 7000u);  // the largest room given back comes first
}

TEST(ScratchText, HugeRoomIsNotKept) {
    {
        ScratchText scratch;
        scratch.text().reserve((std::size_t{64} << 20) + 1);
    }
    ScratchText again;
    // Not compared with 0, since even an empty string may have some capacity.
    EXPECT_LT(again.text().capacity(), std::size_t{64} << 20);
}

TEST(ScratchText, EachThreadLendsItsOwnRooms) {
    const char* room = nullptr;
    {
        ScratchText scratch;
        scratch.text().assign(1 << 16, 'x');
        room = scratch.text().data();
    }
    const char* other = nullptr;
    std::thread([&] {
        ScratchText scratch;
        scratch.text().assign(1 << 16, 'y');
        other = scratch.text().data();
    }).join();
    ScratchText mine;
    EXPECT_EQ(mine.text().data(), room);
    // The first room stays allocated in this thread while the other one runs, so equal addresses
    // would mean it had been lent across threads.
    EXPECT_NE(other, room);
}

}  // namespace
}  // namespace zolm
