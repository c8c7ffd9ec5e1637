#include "base/scratch_text.hpp"

#include <cstddef>
#include <vector>

namespace zolm {

namespace {

// Room above this is given back to the system rather than kept: a thread that once read a huge
// text does not hold its room for good.
constexpr std::size_t kMostRoomKept = std::size_t{64} << 20;

// The rooms a thread has been given back, the largest last; as many as the deepest nesting of
// borrowers it has seen (a document inside a value's string borrows under its value).
std::vector<std::unique_ptr<std::string>>& kept_rooms() {
    thread_local std::vector<std::unique_ptr<std::string>> rooms;
    return rooms;
}

}  // namespace

ScratchText::ScratchText() {
    auto& rooms = kept_rooms();
    if (rooms.empty()) {
        text_ = std::make_unique<std::string>();
    } else {
        text_ = std::move(rooms.back());
        rooms.pop_back();
    }
}

ScratchText::~ScratchText() {
    if (!text_ || text_->capacity() > kMostRoomKept) return;
    text_->clear();
    auto& rooms = kept_rooms();
    auto at = rooms.end();
    while (at != rooms.begin() && (*(at - 1))->capacity() > text_->capacity())
        --at;
    rooms.insert(at, std::move(text_));
}

}  // namespace zolm
