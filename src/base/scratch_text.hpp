#pragma once
// Room for a text that a call builds and drops again (a lowered or decoded copy of a document),
// lent by the calling thread and given back when the call ends (`ScratchRoom`).

#include <string>

#include "base/scratch_room.hpp"

namespace zolm {

// Made empty: the largest room the thread has given back, if any.
class ScratchText {
  public:
    std::string& text() { return room_.room(); }
    const std::string& text() const { return room_.room(); }

  private:
    ScratchRoom<std::string> room_;
};

}  // namespace zolm
