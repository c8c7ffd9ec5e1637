/*
 * Keeps one topology cache file per key below the local cache root. Loading, saving and clearing
 * all find the file through eg_cache_path, so they must be given the same key, normally the one
 * eg_cache_key builds.
 */
#include "records/event_grid.hpp"

#include "records/data_folders.hpp"
#include "records/document_file.hpp"

namespace zolm::records {

std::string eg_cache_key(std::string_view subscription, std::string_view resource_group) {
    std::string key(subscription);
    key += '/';
    key += resource_group;
    return key;
}

std::filesystem::path eg_cache_path(std::string_view key) {
    std::string name = "eg_";
    // The key "s1/rg1" gives "eg_s1_rg1.json"; a slash left in would name a subfolder.
    for (const char c : key)
        name.push_back(c == '/' || c == ':' || c == '\\' ? '_' : c);
    name += ".json";
    return local_cache_root() / name;
}

std::optional<EgCache> load_eg_cache(std::string_view key) {
    const auto text = read_text_file(eg_cache_path(key));
    if (!text) return std::nullopt;
    auto cache = deserialize_eg_cache(*text);
    if (!cache) return std::nullopt;
    return std::move(cache).value();
}

void save_eg_cache(std::string_view key, const std::vector<TopicWithSubs>& topics,
                   const std::vector<SysTopicWithSubs>& sys_topics) {
    save_document_keeping_unreadable(eg_cache_path(key), EgCache{topics, sys_topics},
                                     JsonStyle::Compact);
}

void clear_eg_cache(std::string_view key) {
    // With an error code, remove reports a failure instead of throwing; it is ignored here.
    std::error_code ec;
    std::filesystem::remove(eg_cache_path(key), ec);
}

}  // namespace zolm::records
