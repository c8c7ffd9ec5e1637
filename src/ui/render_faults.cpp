/*
 * Carries faults noticed while the window runs to one process-wide reporter, or to the log when
 * none is set. The slot has no lock of its own, so setting and reporting belong on one thread.
 */
#include "ui/render_faults.hpp"

#include <cxxabi.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "ui/reactive.hpp"

namespace zolm::ui {

namespace {

#ifdef NDEBUG
constexpr bool kReportWritesAfterOwner = false;
#else
constexpr bool kReportWritesAfterOwner = true;
#endif

RenderFaultReporter& reporter_slot() {
    static RenderFaultReporter reporter;
    return reporter;
}

std::string readable_type_name(const std::type_info& type) {
    int status = 0;
    // The demangled buffer comes from malloc, hence std::free as the deleter; if demangling fails,
    // the raw name is returned.
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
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

void detail::report_write_after_owner(const std::type_info& value_type) {
    // A constant, so with NDEBUG the function returns here and does nothing.
    if (!kReportWritesAfterOwner) return;
    report_render_fault(fmt::format("a signal of {} was written after its owner was gone",
                                    readable_type_name(value_type)));
}

}  // namespace zolm::ui
