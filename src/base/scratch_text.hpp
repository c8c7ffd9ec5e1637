#pragma once
// Room for a text that a call builds and drops again (a lowered or decoded copy of a document),
// lent by the calling thread and given back when the call ends. A thread that reads texts of a
// few MiB one after the other writes each copy into the room the last one used: fresh room would
// have its pages mapped in again at every call, which costs more than the reading.

#include <memory>
#include <string>

namespace zolm {

class ScratchText {
  public:
    // Empty room, the largest the thread has given back if any.
    ScratchText();
    ~ScratchText();
    ScratchText(ScratchText&& other) noexcept = default;
    ScratchText& operator=(ScratchText&& other) noexcept = default;
    ScratchText(const ScratchText&) = delete;
    ScratchText& operator=(const ScratchText&) = delete;

    std::string& text() { return *text_; }
    const std::string& text() const { return *text_; }

  private:
    std::unique_ptr<std::string> text_;
};

}  // namespace zolm
