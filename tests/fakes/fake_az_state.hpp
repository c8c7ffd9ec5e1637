#pragma once
// The state the fake az keeps between calls: one JSON object in a file, read and written under an
// exclusive lock held for the object's lifetime, so parallel calls (and a test setting values)
// see each other's writes in some order and counters never skip.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include <nlohmann/json.hpp>

namespace zolm::testing {

// Whether `state` holds every value of `wanted` (an object).
inline bool state_holds(const nlohmann::json& state, const nlohmann::json& wanted) {
    for (const auto& [key, value] : wanted.items()) {
        if (!state.contains(key) || state[key] != value) return false;
    }
    return true;
}

class FakeAzStateFile {
  public:
    explicit FakeAzStateFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
        std::string text;
        char buffer[4096];
        for (ssize_t n; fd_ >= 0 && (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        state_ =
            text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text, nullptr, false);
        if (!state_.is_object()) state_ = nlohmann::json::object();
    }
    ~FakeAzStateFile() {
        if (fd_ < 0) return;
        if (dirty_ && ::ftruncate(fd_, 0) == 0) {
            const auto text = state_.dump();
            for (std::size_t done = 0; done < text.size();) {
                const ssize_t n =
                    ::pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
        }
        ::close(fd_);
    }
    FakeAzStateFile(const FakeAzStateFile&) = delete;
    FakeAzStateFile& operator=(const FakeAzStateFile&) = delete;

    nlohmann::json& state() { return state_; }
    // Marks the state as changed: it is written back when the lock is let go.
    void touch() { dirty_ = true; }

  private:
    int fd_;
    nlohmann::json state_;
    bool dirty_ = false;
};

}  // namespace zolm::testing
