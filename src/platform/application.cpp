#include "platform/application.hpp"

#include <chrono>
#include <cstdio>
#include <utility>

#include "ui/pending_writes.hpp"
#include "ui/runtime.hpp"

namespace zolm::platform {

namespace {

// How long the exit waits for the files the windows left to write. They are small and take
// milliseconds; only a disk or network folder that has stopped answering takes longer, and that
// must not keep the program from ending.
constexpr std::chrono::seconds kExitWriteBound{10};

class RuntimeContent final : public WindowContent {
  public:
    RuntimeContent(ui::Host& host, ui::RootFactory root) : runtime_(host, std::move(root)) {
        runtime_.start();
    }
    void dispatch(const ui::PageEvent& event) override { runtime_.dispatch(event); }

  private:
    ui::Runtime runtime_;
};

}  // namespace

ContentFactory runtime_content() {
    return [](ui::Host& host, ui::RootFactory root) -> std::unique_ptr<WindowContent> {
        return std::make_unique<RuntimeContent>(host, std::move(root));
    };
}

int run_application(WindowConfig first, ui::RootFactory root) {
    DesktopOptions options;
    options.icon_rgba = std::move(first.icon_rgba);
    options.icon_size = first.icon_size;
    options.content = runtime_content();
    options.launch_link = std::move(first.launch_link);
    auto created = Desktop::create(std::move(options));
    if (!created) {
        std::fprintf(stderr, "%s\n", created.error().c_str());
        return 1;
    }
    Desktop& desktop = *created.value();
    desktop.open_window(ui::WindowRequest{std::move(first.title), std::move(root)});
    desktop.run();
    // The last windows may have closed right after a keystroke whose file is still being written.
    if (!ui::finish_pending_writes(kExitWriteBound)) {
        std::fprintf(stderr,
                     "Some files were still being written after %lld seconds and may "
                     "have kept their earlier content.\n",
                     static_cast<long long>(kExitWriteBound.count()));
    }
    return 0;
}

}  // namespace zolm::platform
