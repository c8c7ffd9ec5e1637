#include "records/chain_health.hpp"

#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "base/no_destructor.hpp"
#include "records/document_file.hpp"

namespace zolm::records {

namespace fs = std::filesystem;

namespace {

struct HistoryCache {
    std::mutex slot_mutex;  // guards `slot` only; never held during file work
    std::optional<std::pair<std::string, HistorySnapshot>> slot;
    // Serialises appends and cache fills from the file, so an older file read can never
    // replace a newer snapshot in the slot and two appends never write over each other.
    std::mutex file_mutex;
};

HistoryCache& history_cache() {
    static NoDestructor<HistoryCache> cache;
    return cache.get();
}

fs::path history_path(const std::string& folder) {
    return fs::path(folder) / "history.json";
}

std::optional<HistorySnapshot> cached_history(HistoryCache& cache, const std::string& folder) {
    std::lock_guard lock(cache.slot_mutex);
    if (cache.slot && cache.slot->first == folder) return cache.slot->second;
    return std::nullopt;
}

void put_in_cache(HistoryCache& cache, const std::string& folder, const HistorySnapshot& snapshot) {
    std::lock_guard lock(cache.slot_mutex);
    cache.slot.emplace(folder, snapshot);
}

// With file_mutex held: the cached snapshot, else the file's, which then fills the cache.
HistorySnapshot load_history_locked(HistoryCache& cache, const std::string& folder) {
    if (auto cached = cached_history(cache, folder)) return std::move(*cached);
    auto snapshot = load_document<HistorySnapshot>(history_path(folder));
    put_in_cache(cache, folder, snapshot);
    return snapshot;
}

}  // namespace

HealthPoint make_health_point(std::uint64_t ts, const ChainHealth& health) {
    return {ts, health.success_rate, health.dead_letters, health.stuck_count,
            health.failure_streak};
}

HealthSnapshot load_health_cache(const std::string& folder) {
    if (folder.empty()) return {};
    return load_document<HealthSnapshot>(fs::path(folder) / "health_cache.json");
}

void save_health_cache(const std::string& folder, const HealthSnapshot& snapshot) {
    if (folder.empty()) return;
    save_document(fs::path(folder) / "health_cache.json", snapshot, JsonStyle::Pretty);
}

HistorySnapshot load_history(const std::string& folder) {
    if (folder.empty()) return {};
    auto& cache = history_cache();
    if (auto cached = cached_history(cache, folder)) return std::move(*cached);
    std::lock_guard lock(cache.file_mutex);
    return load_history_locked(cache, folder);
}

void append_history_point(const std::string& folder, const std::string& chain_label,
                          const HealthPoint& point) {
    if (folder.empty()) return;
    auto& cache = history_cache();
    std::lock_guard lock(cache.file_mutex);
    HistorySnapshot snapshot = load_history_locked(cache, folder);
    auto& points = snapshot.chains[chain_label];
    points.push_back(point);
    if (points.size() > kHistoryPointsPerChain) {
        points.erase(points.begin(),
                     points.end() - static_cast<std::ptrdiff_t>(kHistoryPointsPerChain));
    }
    save_document(history_path(folder), snapshot, JsonStyle::Pretty);
    put_in_cache(cache, folder, snapshot);
}

void history_append_thread(std::string folder, std::string chain_label, HealthPoint point) {
    if (folder.empty()) return;
    std::thread([folder = std::move(folder), label = std::move(chain_label), point] {
        append_history_point(folder, label, point);
    }).detach();
}

}  // namespace zolm::records
