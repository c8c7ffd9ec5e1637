/*
 * Keeps the page's snapshot of the profile's files current by comparing stamps about once a second
 * and reading all the files again in one blocking job when the stamp has moved.
 */
#include "features/home/home_files.hpp"

#include <chrono>
#include <utility>

#include "records/document_file.hpp"
#include "ui/task.hpp"

namespace zolm::features {

namespace {

using namespace std::chrono_literals;

// One read of the files, when this process has replaced one since the last (or there was none).
ui::Task home_files_watch(std::string folder, records::AzConfig config, HomeFilesSignals files) {
    for (;;) {
        const auto& current = files.files.peek();
        if (!current || current->replaced_stamp != zolm::files_replaced()) {
            auto job = ui::blocking([folder, config] {
                HomeFiles read;
                // Taken before the files are read: if one is replaced midway, the stored stamp is
                // already old and the next pass reads again. Taken afterwards, that change could
                // be missed.
                read.replaced_stamp = zolm::files_replaced();
                read.health_cache = records::load_health_cache(folder);
                read.history = records::load_history(folder);
                read.functions = records::load_functions_cache(
                    config.subscription, config.resource_group, config.app_name);
                read.resource_health = records::load_resource_health_cache(
                    config.subscription, config.resource_group, config.app_name);
                return read;
            });
            auto result = co_await job;
            files.files.set(result.ok() ? std::move(result).value() : HomeFiles{});
        }
        co_await ui::sleep(1s);
    }
}

}  // namespace

void watch_home_files(const std::string& profile_dir, const records::AzConfig& config,
                      const HomeFilesSignals& files) {
    // The lambda and the coroutine hold copies, since the watch runs on after the caller's
    // references may be gone.
    ui::spawn(
        [profile_dir, config, files] { return home_files_watch(profile_dir, config, files); });
}

}  // namespace zolm::features
