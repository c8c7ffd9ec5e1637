#pragma once
// A file descriptor with one owner, and whole writes to one.

#include <string_view>

namespace zolm {

// Closes the descriptor it holds when it goes out of scope; -1 holds none.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept;
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    // Closes now; a failed close goes unreported.
    void reset();
    // Closes now, reporting a failed close (a write the disk refused shows up here).
    bool close();

  private:
    int fd_ = -1;
};

// Writes every byte, going on after a partial write or a signal; false when a write fails.
bool write_all(int fd, std::string_view bytes);

}  // namespace zolm
