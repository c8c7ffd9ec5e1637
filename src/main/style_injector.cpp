#include "main/style_injector.hpp"

#include "ui/window_services.hpp"
#include "web_assets/web_assets.hpp"

namespace zolm::app {

std::string style_injection_script(std::string_view sheet) {
    // The sheet goes into a template literal: only "`" and "${" need escaping there, and the
    // sheet holds no backslash.
    std::string escaped;
    escaped.reserve(sheet.size() + 16);
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        if (sheet[i] == '`') {
            escaped += "\\`";
        } else if (sheet[i] == '$' && i + 1 < sheet.size() && sheet[i + 1] == '{') {
            escaped += "\\$";
        } else {
            escaped.push_back(sheet[i]);
        }
    }
    return "if(!document.getElementById('zolm-css')){var s=document.createElement('style');"
           "s.id='zolm-css';s.textContent=`" +
           escaped + "`;document.head.appendChild(s);}";
}

void style_injector() { ui::eval(style_injection_script(web::style_css())); }

}  // namespace zolm::app
