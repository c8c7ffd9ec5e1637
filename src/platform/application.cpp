#include "platform/application.hpp"

#include <cstdio>
#include <utility>

#include "ui/runtime.hpp"

namespace zolm::platform {

namespace {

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
    return 0;
}

}  // namespace zolm::platform
