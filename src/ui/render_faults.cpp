#include "ui/render_faults.hpp"

#include <spdlog/spdlog.h>

#include <utility>

namespace zolm::ui {

namespace {

RenderFaultReporter& reporter_slot() {
    static RenderFaultReporter reporter;
    return reporter;
}

}  // namespace

RenderFaultReporter set_render_fault_reporter(RenderFaultReporter reporter) {
    return std::exchange(reporter_slot(), std::move(reporter));
}

void detail::report_render_fault(const std::string& text) {
    // A copy: the reporter may replace itself.
    if (const RenderFaultReporter reporter = reporter_slot()) {
        reporter(text);
    } else {
        spdlog::error("{}", text);
    }
}

}  // namespace zolm::ui
