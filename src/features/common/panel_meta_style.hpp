#pragma once
// The inline style of the small grey texts of a panel's header and bars.

namespace zolm::features {

inline constexpr const char* kPanelMetaStyle = "font-size:11px; color:var(--text2);";

}  // namespace zolm::features
