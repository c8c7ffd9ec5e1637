#include "features/common/copy_button.hpp"

#include <utility>

#include "ui/window_services.hpp"

namespace zolm::features {

ui::Handler copy_text_to_clipboard(std::string text) {
    return [text = std::move(text)](const ui::Event&) { ui::copy_text(text); };
}

}  // namespace zolm::features
