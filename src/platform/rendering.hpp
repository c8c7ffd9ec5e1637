#pragma once
// How the web views draw their pages. Without a GPU, WebKit's accelerated compositing runs in
// software and costs more than it gives (most of a second at start here), so the program draws
// without it unless the machine has a GPU, or ZOLM_RENDERING says otherwise.

#include <filesystem>

namespace zolm::platform {

enum class Rendering {
    Accelerated,  // WebKit's own choice: compositing on the GPU where the page asks for it
    Software,     // no accelerated compositing: the page is drawn on the CPU in one layer
};

// `setting` is ZOLM_RENDERING's value (null when unset): "gpu" or "software" decide, in any
// letter case; anything else leaves the choice to the machine: Accelerated when it has a GPU.
Rendering choose_rendering(const char* setting, bool has_gpu);

// True when `dri` (normally /dev/dri) holds a DRM render node (renderD*), the device through
// which programs use a GPU.
bool has_render_node(const std::filesystem::path& dri);

// choose_rendering for this process: ZOLM_RENDERING and /dev/dri.
Rendering rendering_for_this_machine();

}  // namespace zolm::platform
