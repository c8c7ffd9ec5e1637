// A message template file on any text, applied to a file name: the first line of the input is
// the file name, the rest the template file. Loading, matching and rendering never crash, and a
// template that loads renders to JSON text or an error.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "features/chain_detail/message_template_render.hpp"
#include "features/chain_detail/message_templates.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto line_end = input.find('\n');
    if (line_end == std::string_view::npos) return 0;
    const std::string_view file_name = input.substr(0, line_end);
    auto read = zolm::features::read_message_template(std::string(input.substr(line_end + 1)));
    const auto* loaded = std::get_if<zolm::features::MessageTemplate>(&read);
    if (!loaded) return 0;
    const auto body = zolm::features::apply_message_template(*loaded, file_name, {"dev", "b"});
    if (body && nlohmann::json::parse(body.value(), nullptr, false).is_discarded()) {
        __builtin_trap();
    }
    return 0;
}
