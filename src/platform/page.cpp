#include "platform/page.hpp"

#include <glib.h>

#include "base/text.hpp"
#include "base/xdg_folder.hpp"
#include "platform/gobject_ptr.hpp"

namespace zolm::platform {

namespace fs = std::filesystem;

namespace {

// Appends `text` for an element whose content the HTML parser ends at `end_tag` ("</script" or
// "</style", in any letter case): each such "</" is written "<\/", which reads as the same text
// in JavaScript and in CSS (an escaped "/").
void append_raw_text(std::string& html, std::string_view text, std::string_view end_tag) {
    const auto ends_element = [&](std::size_t at) {
        if (text.size() - at < end_tag.size()) return false;
        return ascii_lower(text.substr(at, end_tag.size())) == end_tag;
    };
    std::size_t from = 0;
    for (std::size_t at = text.find("</"); at != std::string_view::npos;
         at = text.find("</", at + 2)) {
        if (!ends_element(at)) continue;
        html.append(text.substr(from, at - from));
        html.append("<\\/");
        from = at + 2;
    }
    html.append(text.substr(from));
}

}  // namespace

std::string page_html(const PageAssets& assets) {
    std::string html;
    html.reserve(assets.style_css.size() + assets.page_scripts_js.size() +
                 assets.runtime_js.size() + 256);
    html.append("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>");
    append_raw_text(html, assets.style_css, "</style");
    html.append("</style><script>");
    append_raw_text(html, assets.page_scripts_js, "</script");
    html.append("</script></head><body><div id=\"zolm-root\"></div><script>");
    append_raw_text(html, assets.runtime_js, "</script");
    html.append("</script></body></html>");
    return html;
}

fs::path webview_data_folder() {
    return xdg_base_folder("XDG_DATA_HOME", ".local/share") / "Zolm Monitor";
}

bool is_browser_link(std::string_view url) {
    // An address never holds white space or control characters (the page's resolved links
    // have them percent-encoded); GLib would read up to a NUL and let a space in the host pass.
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    const GUriPtr parsed(g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!parsed) return false;
    const std::string scheme = ascii_lower(g_uri_get_scheme(parsed.get()));
    const char* host = g_uri_get_host(parsed.get());
    return (scheme == "http" || scheme == "https") && host && host[0] != '\0';
}

}  // namespace zolm::platform
