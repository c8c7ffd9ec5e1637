#pragma once
// Room for a container that a call fills and drops again (a lowered copy of a document, the
// elements open in one), lent by the calling thread and given back, emptied, when the call ends. A
// thread that reads texts of a few MiB one after the other fills the room the last call used:
// fresh room would have its pages mapped in again at every call, which costs more than the reading.

#include <cstddef>
#include <memory>
#include <vector>

namespace zolm {

template <typename Room>
class ScratchRoom {
  public:
    // Empty room, the largest of its kind the thread has given back if any.
    ScratchRoom() {
        auto& rooms = kept_rooms();
        if (rooms.empty()) {
            room_ = std::make_unique<Room>();
        } else {
            room_ = std::move(rooms.back());
            rooms.pop_back();
        }
    }
    ~ScratchRoom() {
        if (!room_ || room_->capacity() * sizeof(typename Room::value_type) > kMostBytesKept)
            return;
        room_->clear();
        auto& rooms = kept_rooms();
        auto at = rooms.end();
        while (at != rooms.begin() && (*(at - 1))->capacity() > room_->capacity())
            --at;
        rooms.insert(at, std::move(room_));
    }
    ScratchRoom(ScratchRoom&& other) noexcept = default;
    ScratchRoom& operator=(ScratchRoom&& other) noexcept = default;
    ScratchRoom(const ScratchRoom&) = delete;
    ScratchRoom& operator=(const ScratchRoom&) = delete;

    Room& room() { return *room_; }
    const Room& room() const { return *room_; }

  private:
    // Room above this is given back to the system rather than kept: a thread that once read a huge
    // text does not hold its room for good.
    static constexpr std::size_t kMostBytesKept = std::size_t{64} << 20;

    // The rooms of this kind a thread has been given back, the largest last; as many as the
    // deepest nesting of borrowers it has seen (a document inside a value's string borrows under
    // its value).
    static std::vector<std::unique_ptr<Room>>& kept_rooms() {
        thread_local std::vector<std::unique_ptr<Room>> rooms;
        return rooms;
    }

    std::unique_ptr<Room> room_;
};

}  // namespace zolm
