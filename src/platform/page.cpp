#include "platform/page.hpp"

#include <cstdlib>

#include <glib.h>

#include "base/text.hpp"
#include "platform/gobject_ptr.hpp"

namespace zolm::platform {

namespace fs = std::filesystem;

std::string page_html(std::string_view runtime_js) {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
        "<body><div id=\"zolm-root\"></div><script>";
    html.reserve(html.size() + runtime_js.size() + 64);
    // The HTML parser ends the element at "</script" in any letter case.
    const auto ends_script = [&](std::size_t at) {
        constexpr std::string_view kEnd = "</script";
        if (runtime_js.size() - at < kEnd.size()) return false;
        return ascii_lower(runtime_js.substr(at, kEnd.size())) == kEnd;
    };
    std::size_t from = 0;
    for (std::size_t at = runtime_js.find("</"); at != std::string_view::npos;
         at = runtime_js.find("</", at + 2)) {
        if (!ends_script(at)) continue;
        html.append(runtime_js.substr(from, at - from));
        html.append("<\\/");
        from = at + 2;
    }
    html.append(runtime_js.substr(from));
    html.append("</script></body></html>");
    return html;
}

fs::path webview_data_folder() {
    constexpr const char* kFolder = "Zolm Monitor";
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        return fs::path(data) / kFolder;
    }
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return fs::path(home) / ".local" / "share" / kFolder;
    }
    return fs::path(".") / kFolder;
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
