#pragma once
// Faults of components that the runtime notices but survives: in a debug build, duplicate keys
// among siblings (node.hpp) and writes to a signal whose owner is gone (reactive.hpp). Each is
// reported as one line of text and the window keeps working.

#include <functional>
#include <string>

namespace zolm::ui {

using RenderFaultReporter = std::function<void(const std::string& text)>;

// Sends the reports to `reporter` from now on and returns the one used before; an empty reporter
// means the default, an error in the program's log. UI thread only.
RenderFaultReporter set_render_fault_reporter(RenderFaultReporter reporter);

namespace detail {
void report_render_fault(const std::string& text);
}

}  // namespace zolm::ui
