#include "services/unicode_case.hpp"

#include <glib.h>

#include <memory>

#include "base/text.hpp"
#include "base/utf8.hpp"

namespace zolm::services {

std::string unicode_lower(std::string_view text) {
    const bool ascii = is_ascii_text(text);
    if (ascii || !is_valid_utf8(text)) return ascii_lower(text);
    std::unique_ptr<gchar, decltype(&g_free)> lowered(
        g_utf8_strdown(text.data(), static_cast<gssize>(text.size())), &g_free);
    return lowered ? std::string(lowered.get()) : ascii_lower(text);
}

std::string unicode_upper(std::string_view text) {
    const bool ascii = is_ascii_text(text);
    if (ascii || !is_valid_utf8(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }
    std::unique_ptr<gchar, decltype(&g_free)> raised(
        g_utf8_strup(text.data(), static_cast<gssize>(text.size())), &g_free);
    return raised ? std::string(raised.get()) : std::string(text);
}

}  // namespace zolm::services
