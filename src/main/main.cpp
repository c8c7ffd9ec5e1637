// Zolm Monitor: the first window opens on the welcome screen; each opened profile gets a window
// of its own; the program ends when the last window closes.

#include <spdlog/cfg/env.h>
#include <spdlog/spdlog.h>

#include <cstdlib>

#include "base/utf8.hpp"
#include "base/version.hpp"
#include "main/desktop_config.hpp"
#include "main/window_root.hpp"
#include "platform/application.hpp"
#include "ui/node.hpp"

int main() {
    // The logging filter: info in general, warnings only from the HTTP client, unless the user
    // set one.
    const char* filter = std::getenv("SPDLOG_LEVEL");
    if (!filter || !zolm::is_valid_utf8(filter)) ::setenv("SPDLOG_LEVEL", "info,http=warn", 1);
    spdlog::cfg::load_env_levels();

    auto config = zolm::app::make_desktop_config(std::string(zolm::kAppTitle));
    return zolm::platform::run_application(std::move(config), [] {
        return zolm::ui::component(zolm::app::WindowRoot, zolm::app::WindowRootProps{},
                                   "WindowRoot");
    });
}
