#pragma once
// Collects the render faults reported while it lives, instead of the log; the reporter before it
// is put back at its end.

#include <string>
#include <utility>
#include <vector>

#include "ui/render_faults.hpp"

namespace zolm::testing {

class RenderFaultCapture {
  public:
    RenderFaultCapture()
        : previous_(ui::set_render_fault_reporter(
              [this](const std::string& text) { reports.push_back(text); })) {}
    ~RenderFaultCapture() { ui::set_render_fault_reporter(std::move(previous_)); }
    RenderFaultCapture(const RenderFaultCapture&) = delete;
    RenderFaultCapture& operator=(const RenderFaultCapture&) = delete;

    std::vector<std::string> reports;

  private:
    ui::RenderFaultReporter previous_;
};

}  // namespace zolm::testing
