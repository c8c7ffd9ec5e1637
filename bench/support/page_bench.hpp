#pragma once
// What the benchmarks in the real web view share: the sizes asked for on the command line, a
// desktop as the program makes it, the run of a benchmark over it, and milliseconds since a
// moment.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/version.hpp"
#include "main/desktop_config.hpp"
#include "platform/application.hpp"
#include "platform/desktop.hpp"

namespace zolm::bench {

using PageClock = std::chrono::steady_clock;

inline long ms_since(PageClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(PageClock::now() - start).count();
}

// The sizes given as arguments, or `defaults` when none is.
inline std::vector<int> sizes_from(int argc, char** argv, std::vector<int> defaults) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    return sizes.empty() ? std::move(defaults) : sizes;
}

// A desktop with the program's page content and configuration.
inline auto page_desktop() {
    auto config = app::make_desktop_config(std::string(kAppTitle));
    platform::DesktopOptions options;
    options.content = platform::runtime_content();
    options.launch_link = std::move(config.launch_link);
    return platform::Desktop::create(std::move(options));
}

// The walk of a benchmark through its sizes, one window at a time.
struct PageRun {
    platform::Desktop& desktop;
    std::vector<int> sizes;
    std::size_t next = 0;
    platform::WebWindow* window = nullptr;

    // Closes the last size's window. False, with the loop told to quit, when no size is left.
    bool more_sizes() {
        if (window) window->close();
        window = nullptr;
        if (next < sizes.size()) return true;
        desktop.loop().quit();
        return false;
    }
};

// Runs a benchmark (a PageRun) that starts with open_next() over the sizes asked for, on the program's
// desktop, until it quits the loop. Returns main's exit code.
template <class Bench>
int run_page_bench(int argc, char** argv, std::vector<int> defaults) {
    auto created = page_desktop();
    if (!created) {
        std::fprintf(stderr, "%s\n", created.error().c_str());
        return 1;
    }
    Bench bench{{*created.value(), sizes_from(argc, argv, std::move(defaults))}};
    bench.open_next();
    bench.desktop.loop().run();
    return 0;
}

}  // namespace zolm::bench
