#include "records/chain_health.hpp"

#include <filesystem>
#include <mutex>
#include <utility>

#include "base/no_destructor.hpp"
#include "records/document_file.hpp"

namespace zolm::records {

namespace fs = std::filesystem;

namespace {

struct CachedHistory {
    std::string folder;
    HistorySnapshot snapshot;
    FileStamp stamp;  // of the file the snapshot was read from or written to
};

struct HistoryCache {
    std::mutex slot_mutex;  // guards `slot` only; never held during file work
    std::optional<CachedHistory> slot;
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

fs::path health_cache_path(const std::string& folder) {
    return fs::path(folder) / "health_cache.json";
}

// The cached snapshot while the cache holds the folder and its file is still `stamp`.
std::optional<HistorySnapshot> cached_history(HistoryCache& cache, const std::string& folder,
                                              const FileStamp& stamp) {
    std::lock_guard lock(cache.slot_mutex);
    if (cache.slot && cache.slot->folder == folder && cache.slot->stamp == stamp) {
        return cache.slot->snapshot;
    }
    return std::nullopt;
}

void put_in_cache(HistoryCache& cache, const std::string& folder, const HistorySnapshot& snapshot,
                  const FileStamp& stamp) {
    std::lock_guard lock(cache.slot_mutex);
    cache.slot = CachedHistory{folder, snapshot, stamp};
}

}  // namespace

HealthPoint make_health_point(std::uint64_t ts, const ChainHealth& health) {
    return {ts, health.success_rate, health.dead_letters, health.stuck_count,
            health.failure_streak};
}

HealthSnapshot load_health_cache(const std::string& folder) {
    if (folder.empty()) return {};
    return load_document<HealthSnapshot>(health_cache_path(folder));
}

void save_health_cache(const std::string& folder, const HealthSnapshot& snapshot) {
    if (folder.empty()) return;
    save_document_keeping_unreadable(health_cache_path(folder), snapshot, JsonStyle::Pretty);
}

HistorySnapshot load_history(const std::string& folder) {
    if (folder.empty()) return {};
    auto& cache = history_cache();
    const auto path = history_path(folder);
    if (auto cached = cached_history(cache, folder, file_stamp(path))) return std::move(*cached);
    std::lock_guard lock(cache.file_mutex);
    // Cached against the stamp of what was read: a file replaced since is read again next time.
    // A file that is there but does not read is not cached, so that the next append finds it
    // and moves it aside rather than writing over it.
    auto file = read_document_text(path);
    if (!file) {
        const FileStamp now = file_stamp(path);
        if (now == FileStamp{}) put_in_cache(cache, folder, {}, now);
        return {};
    }
    auto document = read_json<HistorySnapshot>(file.value().text);
    if (!document) return {};
    put_in_cache(cache, folder, document.value(), file.value().stamp);
    return std::move(document).value();
}

void append_history_points(const std::string& folder, std::span<const ChainPoint> points) {
    if (folder.empty() || points.empty()) return;
    auto& cache = history_cache();
    const auto path = history_path(folder);
    std::lock_guard lock(cache.file_mutex);
    std::error_code ec;
    fs::create_directories(folder, ec);
    const FileLock file_lock(path);

    std::optional<HistorySnapshot> snapshot = cached_history(cache, folder, file_stamp(path));
    if (!snapshot) snapshot = load_document_for_rewrite<HistorySnapshot>(path);
    if (!snapshot) return;
    for (const auto& [label, point] : points) {
        auto& chain = snapshot->chains[label];
        chain.push_back(point);
        if (chain.size() > kHistoryPointsPerChain) {
            chain.erase(chain.begin(),
                        chain.end() - static_cast<std::ptrdiff_t>(kHistoryPointsPerChain));
        }
    }
    save_document(path, *snapshot, JsonStyle::Pretty);
    put_in_cache(cache, folder, *snapshot, file_stamp(path));
}

void append_history_point(const std::string& folder, const std::string& chain_label,
                          const HealthPoint& point) {
    const ChainPoint one{chain_label, point};
    append_history_points(folder, {&one, 1});
}

}  // namespace zolm::records
