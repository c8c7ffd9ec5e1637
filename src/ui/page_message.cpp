/*
 * Turns one JSON text from the page into a typed message, or nullopt. Marker fields are tested in
 * a fixed order and the first match decides; what is left must be a node event.
 */
#include "ui/page_message.hpp"

#include <nlohmann/json.hpp>

namespace zolm::ui {

std::optional<PageMessage> parse_page_message(std::string_view text) {
    // Malformed text gives a discarded value instead of an exception, and the object check rejects
    // it.
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return std::nullopt;
    if (json.contains("ready")) return PageReady{};
    if (json.contains("key_seen")) return KeySeen{};
    if (auto link = json.find("link"); link != json.end()) {
        if (!link->is_string()) return std::nullopt;
        return LinkClick{link->get<std::string>()};
    }
    const auto node = json.find("node");
    const auto type = json.find("type");
    if (node == json.end() || !node->is_number_unsigned() || type == json.end() ||
        !type->is_string()) {
        return std::nullopt;
    }
    PageEvent event;
    event.node = node->get<NodeId>();
    event.type = type->get<std::string>();
    // An optional field of another type is skipped, and the event is still returned.
    if (auto v = json.find("value"); v != json.end() && v->is_string()) event.value = *v;
    if (auto c = json.find("checked"); c != json.end() && c->is_boolean()) event.checked = *c;
    if (auto k = json.find("key"); k != json.end() && k->is_string()) event.key = *k;
    return event;
}

}  // namespace zolm::ui
