#include "features/api_test/request_body_values.hpp"

#include <nlohmann/json.hpp>

#include <utility>

#include "base/text.hpp"
#include "records/json_reader.hpp"

namespace zolm::features {

namespace {

// The leaves of a document json_text_error accepted, walked without recursion.
std::vector<BodyValue> json_leaves(const nlohmann::json& document) {
    std::vector<BodyValue> leaves;
    std::vector<std::pair<std::string, const nlohmann::json*>> pending{{"", &document}};
    while (!pending.empty()) {
        auto [name, value] = std::move(pending.back());
        pending.pop_back();
        if (value->is_object()) {
            for (const auto& [key, member] : value->items())
                pending.emplace_back(key, &member);
        } else if (value->is_array()) {
            for (const auto& element : *value)
                pending.emplace_back(name, &element);
        } else if (value->is_string()) {
            leaves.push_back({std::move(name), value->get<std::string>()});
        } else if (value->is_number()) {
            leaves.push_back({std::move(name), value->dump()});
        }
    }
    return leaves;
}

// The pairs of a form body; none where a piece is not "name=value".
std::vector<BodyValue> form_pairs(std::string_view body) {
    std::vector<BodyValue> pairs;
    for (std::size_t start = 0; start <= body.size();) {
        const auto end = std::min(body.find('&', start), body.size());
        const auto piece = trim(body.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        const auto eq = piece.find('=');
        if (eq == std::string_view::npos) return {};
        pairs.push_back({form_decode(piece.substr(0, eq)), form_decode(piece.substr(eq + 1))});
    }
    return pairs;
}

}  // namespace

std::vector<BodyValue> request_body_values(std::string_view body) {
    const auto text = trim(body);
    if (text.empty()) return {};
    if (!records::json_text_error(text)) {
        const auto document = nlohmann::json::parse(text, nullptr, false);
        if (!document.is_discarded()) return json_leaves(document);
    }
    if (auto pairs = form_pairs(text); !pairs.empty()) return pairs;
    return {{"", std::string(text)}};
}

}  // namespace zolm::features
