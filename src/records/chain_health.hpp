#pragma once
// Chain health: the four figures of one check, the health cache of a profile
// ("health_cache.json") and its history ("history.json", the newest 30 samples per chain).

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/record_codec.hpp"

namespace zolm::records {

struct ChainHealth {
    std::optional<double> success_rate;  // percent; absent when no run was read
    std::int64_t dead_letters = 0;
    std::uint64_t stuck_count = 0;
    std::uint64_t failure_streak = 0;

    bool operator==(const ChainHealth&) const = default;
};

// One time-stamped health sample of a chain.
struct HealthPoint {
    std::uint64_t ts = 0;  // Unix seconds
    std::optional<double> success_rate;
    std::int64_t dead_letters = 0;
    std::uint64_t stuck_count = 0;
    std::uint64_t failure_streak = 0;

    bool operator==(const HealthPoint&) const = default;
};

struct HealthSnapshot {
    std::map<std::string, ChainHealth> health;          // by chain label
    std::map<std::string, std::uint64_t> last_checked;  // by chain label, Unix seconds

    bool operator==(const HealthSnapshot&) const = default;
};

struct HistorySnapshot {
    std::map<std::string, std::vector<HealthPoint>> chains;  // oldest first

    bool operator==(const HistorySnapshot&) const = default;
};

inline constexpr std::size_t kHistoryPointsPerChain = 30;

template <>
struct RecordSchema<ChainHealth> {
    static constexpr std::string_view name = "ChainHealth";
    static constexpr auto fields = std::tuple{
        optional("success_rate", &ChainHealth::success_rate),
        required("dead_letters", &ChainHealth::dead_letters),
        required("stuck_count", &ChainHealth::stuck_count),
        required("failure_streak", &ChainHealth::failure_streak),
    };
};

template <>
struct RecordSchema<HealthPoint> {
    static constexpr std::string_view name = "HealthPoint";
    static constexpr auto fields = std::tuple{
        required("ts", &HealthPoint::ts),
        optional("success_rate", &HealthPoint::success_rate),
        required("dead_letters", &HealthPoint::dead_letters),
        required("stuck_count", &HealthPoint::stuck_count),
        required("failure_streak", &HealthPoint::failure_streak),
    };
};

template <>
struct RecordSchema<HealthSnapshot> {
    static constexpr std::string_view name = "HealthSnapshot";
    static constexpr auto fields = std::tuple{
        defaulted("health", &HealthSnapshot::health),
        defaulted("last_checked", &HealthSnapshot::last_checked),
    };
};

template <>
struct RecordSchema<HistorySnapshot> {
    static constexpr std::string_view name = "HistorySnapshot";
    static constexpr auto fields = std::tuple{
        defaulted("chains", &HistorySnapshot::chains),
    };
};

// A point carrying `health` taken at `ts`.
HealthPoint make_health_point(std::uint64_t ts, const ChainHealth& health);

// The folder's "health_cache.json"; the empty snapshot for an empty folder text or a missing,
// unreadable or malformed file.
HealthSnapshot load_health_cache(const std::string& folder);
// Writes the snapshot over the file; a file there that does not read as a snapshot is moved
// aside first, and when that fails nothing is written.
void save_health_cache(const std::string& folder, const HealthSnapshot& snapshot);

// The folder's "history.json", answered from a process-wide one-slot cache while the cache holds
// that folder and the file is the one the cache was filled from (another running copy of the
// program replacing it makes the next call read it again).
HistorySnapshot load_history(const std::string& folder);

// One chain's sample of a sweep.
struct ChainPoint {
    std::string chain_label;
    HealthPoint point;
};

// Appends each point to its chain's samples in order, keeps each chain's newest 30, writes the
// file once and refreshes the cache: the file ends byte for byte as `append_history_point` of
// each in turn would leave it. The read-modify-write holds the process's critical section and
// an advisory lock of the file shared with other processes, so overlapping appends never lose a
// point. A file that does not read as a history is moved aside first; when that fails nothing
// is written.
void append_history_points(const std::string& folder, std::span<const ChainPoint> points);

// One point, as `append_history_points`.
void append_history_point(const std::string& folder, const std::string& chain_label,
                          const HealthPoint& point);

}  // namespace zolm::records
