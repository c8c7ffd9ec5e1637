// How the web views draw: the setting decides, else whether the machine has a GPU.

#include <gtest/gtest.h>

#include <filesystem>

#include "../support/temp_dir.hpp"
#include "platform/rendering.hpp"

namespace zolm::platform {
namespace {

TEST(Rendering, TheSettingDecidesElseTheMachine) {
    struct Case {
        const char* setting;
        bool has_gpu;
        Rendering expected;
    };
    const Case cases[] = {
        {nullptr, false, Rendering::Software},   {nullptr, true, Rendering::Accelerated},
        {"gpu", false, Rendering::Accelerated},  {"GPU", false, Rendering::Accelerated},
        {"software", true, Rendering::Software}, {"Software", true, Rendering::Software},
        {"", true, Rendering::Accelerated},      {"fast", false, Rendering::Software},
        {" gpu", false, Rendering::Software},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_rendering(c.setting, c.has_gpu), c.expected)
            << (c.setting ? c.setting : "(unset)") << " gpu=" << c.has_gpu;
    }
}

TEST(Rendering, AGpuIsARenderNodeUnderTheDriFolder) {
    const testing::TempDir dri;
    EXPECT_FALSE(has_render_node(dri.path() / "missing"));
    EXPECT_FALSE(has_render_node(dri.path()));
    // A display-only card is not enough: programs reach a GPU through its render node.
    std::filesystem::create_directory(dri.path() / "card0");
    EXPECT_FALSE(has_render_node(dri.path()));
    std::filesystem::create_directory(dri.path() / "renderD128");
    EXPECT_TRUE(has_render_node(dri.path()));
}

}  // namespace
}  // namespace zolm::platform
