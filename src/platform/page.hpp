#pragma once
// The document each window shows, and where the web view keeps its data.

#include <filesystem>
#include <string>
#include <string_view>

namespace zolm::platform {

// The address the page is loaded under. It names no resource, so relative addresses in the page
// lead nowhere, and the window only ever lets this one load through.
inline constexpr std::string_view kPageUri = "about:blank";

// The page: an empty root element (node 1) followed by the page runtime, inlined so that nothing
// is fetched. A "</script" inside the runtime's text is written as "<\/script" (the same text to
// JavaScript), so the runtime cannot end its own element early.
std::string page_html(std::string_view runtime_js);

// $XDG_DATA_HOME/Zolm Monitor when XDG_DATA_HOME is an absolute path, else
// ~/.local/share/Zolm Monitor, else ./Zolm Monitor when there is no home folder.
std::filesystem::path webview_data_folder();

// True for an absolute http or https address: the only links handed to the system browser.
bool is_browser_link(std::string_view url);

}  // namespace zolm::platform
