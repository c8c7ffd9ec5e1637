#pragma once
// The document each window shows, and where the web view keeps its data.

#include <filesystem>
#include <string>
#include <string_view>

namespace zolm::platform {

// The address the page is loaded under. It names no resource, so relative addresses in the page
// lead nowhere, and the window only ever lets this one load through.
inline constexpr std::string_view kPageUri = "about:blank";

struct PageAssets {
    std::string_view runtime_js;       // the page runtime
    std::string_view style_css;        // the style sheet
    std::string_view page_scripts_js;  // the screens' and features' page scripts
};

// The page, everything inlined so that nothing is fetched: the style sheet and the page scripts in
// the head, so the first paint is already styled and the scripts' listeners are in place before
// the body exists; then an empty root element (node 1) followed by the page runtime. A "</script"
// or "</style" inside a text is written with "<\/" (the same text to JavaScript and CSS), so no
// text can end its own element early.
std::string page_html(const PageAssets& assets);

// $XDG_DATA_HOME/Zolm Monitor when XDG_DATA_HOME is an absolute path, else
// ~/.local/share/Zolm Monitor, else ./Zolm Monitor when there is no home folder.
std::filesystem::path webview_data_folder();

// True for an absolute http or https address: the only links handed to the system browser.
bool is_browser_link(std::string_view url);

}  // namespace zolm::platform
