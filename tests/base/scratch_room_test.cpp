/*
 * Checks how vectors lent as scratch room are reused: by element type, emptied, and up to a size
 * limit. Inner blocks end a loan, because the destructor gives the room back.
 */
#include "base/scratch_room.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace zolm {
namespace {

TEST(ScratchRoom, VectorGivenBackIsLentAgainEmptyToItsKindAlone) {
    const std::string_view* room = nullptr;
    {
        ScratchRoom<std::vector<std::string_view>> scratch;
        scratch.room().assign(100000, "x");
        room = scratch.room().data();
    }
    ScratchRoom<std::vector<int>> other_kind;
    EXPECT_EQ(other_kind.room().capacity(), 0u);
    ScratchRoom<std::vector<std::string_view>> again;
    EXPECT_TRUE(again.room().empty());
    EXPECT_EQ(again.room().data(), room);
}

TEST(ScratchRoom, HugeRoomIsNotKeptCountedInBytes) {
    {
        ScratchRoom<std::vector<std::string_view>> scratch;
        // One element more than fills 64 MiB. The element count alone is far below that number, so
        // a limit counted in elements would keep this room.
        scratch.room().reserve(((std::size_t{64} << 20) / sizeof(std::string_view)) + 1);
    }
    ScratchRoom<std::vector<std::string_view>> again;
    EXPECT_EQ(again.room().capacity(), 0u);
}

}  // namespace
}  // namespace zolm
