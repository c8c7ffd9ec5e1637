// The YAML body reader on any text: besides what every body reader promises, a document it takes
// holds a ":", a name is a view into the text, and so is a value, but for the lines of one joined
// (which hold a line break). And on a document built around the input's bytes, as a value in
// quotes on its key's line and as the lines of a block scalar, with a list and keys around them:
// it gives back the quoted value as written, each line of the block alone and the lines joined,
// and the list's items under its key.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "body_value_reading.hpp"
#include "features/api_test/yaml_body_values.hpp"

namespace {

using zolm::fuzzing::GivenValue;

bool read_yaml(std::string_view text, const zolm::features::BodyValueUse& use) {
    return zolm::features::for_each_yaml_value(text, use);
}

bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto reading = zolm::fuzzing::checked_reading(read_yaml, text, false);
    if (reading.of_form && text.find(':') == std::string_view::npos) __builtin_trap();
    for (const auto& given : reading.values) {
        if (!given.name_in_text) __builtin_trap();
        if (!given.value_in_text && given.value.find('\n') == std::string::npos) __builtin_trap();
    }

    if (size == 0) return 0;
    const char quote = (data[0] & 1) != 0 ? '\'' : '"';
    const std::string_view bytes = text.substr(1);
    std::string quoted(bytes);
    for (char& c : quoted) {
        if (is_line_end(c)) c = ' ';
    }
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= bytes.size();) {
        std::size_t end = start;
        while (end < bytes.size() && !is_line_end(bytes[end]))
            ++end;
        if (const auto line = zolm::trim(bytes.substr(start, end - start)); !line.empty()) {
            lines.emplace_back(line);
        }
        start = end + 1;
    }
    std::string document = "# settings\n---\napiVersion: v1\npassword: " + std::string(1, quote) +
                           quoted + std::string(1, quote) + "\n";
    std::vector<GivenValue> expected{{"apiVersion", "v1"}};
    if (!zolm::trim(quoted).empty()) expected.push_back({"password", quoted});
    if (!lines.empty()) {
        document += "note: |\n";
        std::string joined;
        for (const auto& line : lines) {
            document += "  " + line + "\n";
            expected.push_back({"note", line});
            joined += (joined.empty() ? "" : "\n") + line;
        }
        if (lines.size() > 1) expected.push_back({"note", joined});
    }
    document += "args:\n- --verbose\n-   \"--db-password\"\ntail: x  # last\n";
    expected.push_back({"args", "--verbose"});
    expected.push_back({"args", "--db-password"});
    expected.push_back({"tail", "x"});
    zolm::fuzzing::expect_values(zolm::fuzzing::checked_reading(read_yaml, document, false),
                                 expected);
    return 0;
}
