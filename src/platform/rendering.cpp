/*
 * Picks how the web views draw: the environment setting decides first, and only when it names
 * neither mode does the result of the device folder scan count.
 */
#include "platform/rendering.hpp"

#include <cstdlib>
#include <system_error>

#include "base/text.hpp"

namespace zolm::platform {

Rendering choose_rendering(const char* setting, bool has_gpu) {
    const std::string value = setting ? ascii_lower(setting) : std::string();
    if (value == "gpu") return Rendering::Accelerated;
    if (value == "software") return Rendering::Software;
    return has_gpu ? Rendering::Accelerated : Rendering::Software;
}

bool has_render_node(const std::filesystem::path& dri) {
    // Passing an error_code keeps a missing or unreadable folder from throwing: the loop ends and
    // the answer is false.
    std::error_code error;
    for (std::filesystem::directory_iterator it(dri, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

Rendering rendering_for_this_machine() {
    return choose_rendering(std::getenv("ZOLM_RENDERING"), has_render_node("/dev/dri"));
}

}  // namespace zolm::platform
