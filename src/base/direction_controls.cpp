#include "base/direction_controls.hpp"

namespace zolm {

namespace {

// The last two hex digits of the direction control that starts at `at` ("2A" for U+202A), or
// null. Every one is three bytes in UTF-8: E2 80 AA-AE (U+202A-U+202E) and E2 81 A6-A9
// (U+2066-U+2069).
const char* control_at(const std::string& text, std::size_t at) {
    static constexpr const char* kEmbeddings[] = {"2A", "2B", "2C", "2D", "2E"};
    static constexpr const char* kIsolates[] = {"66", "67", "68", "69"};
    if (at + 2 >= text.size() || static_cast<unsigned char>(text[at]) != 0xE2) return nullptr;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if (second == 0x80 && third >= 0xAA && third <= 0xAE) return kEmbeddings[third - 0xAA];
    if (second == 0x81 && third >= 0xA6 && third <= 0xA9) return kIsolates[third - 0xA6];
    return nullptr;
}

}  // namespace

std::string show_direction_controls(std::string text) {
    std::size_t at = text.find('\xE2');
    while (at != std::string::npos && !control_at(text, at))
        at = text.find('\xE2', at + 1);
    if (at == std::string::npos) return text;

    std::string shown = text.substr(0, at);
    shown.reserve(text.size() + 32);
    while (at < text.size()) {
        if (const char* digits = control_at(text, at)) {
            shown += "⟨U+20";
            shown += digits;
            shown += "⟩";
            at += 3;
        } else {
            shown += text[at++];
        }
    }
    return shown;
}

}  // namespace zolm
