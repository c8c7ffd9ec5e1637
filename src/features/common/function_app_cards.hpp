#pragma once
// The body of a panel that shows one card per Function App of the resource group: its loading
// text while the apps are read, the read's failure, the empty text when there is no app, else a
// card per app in list order.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/function_app.hpp"
#include "ui/node.hpp"

namespace zolm::features {

ui::Node function_app_cards(bool loading, std::string_view loading_text,
                            const std::optional<std::string>& error,
                            const std::vector<records::FunctionApp>& apps,
                            const std::function<ui::Node(const records::FunctionApp&)>& card);

}  // namespace zolm::features
