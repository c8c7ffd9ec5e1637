#include "features/common/function_app_cards.hpp"

#include <utility>

namespace zolm::features {

ui::Node function_app_cards(bool loading, std::string_view loading_text,
                            const std::optional<std::string>& error,
                            const std::vector<records::FunctionApp>& apps,
                            const std::function<ui::Node(const records::FunctionApp&)>& card) {
    using ui::el;
    using ui::text;
    if (loading) return el("div").cls("loading-note")(text(std::string(loading_text)));
    if (error) return el("div").cls("az-error")(text(*error));
    if (apps.empty()) {
        return el("div").cls("empty-note")(text("No function apps found in this resource group."));
    }
    std::vector<ui::Node> cards;
    cards.reserve(apps.size());
    for (const auto& app : apps)
        cards.push_back(card(app));
    return ui::fragment(std::move(cards));
}

}  // namespace zolm::features
