// The YAML reader of entries on any text: besides what every reader of entries promises, a text
// it takes holds a ":", a "- " or a flow collection's bracket. Read line by line, any text gives
// steps whose spellings stand at their places, every key followed by one node, every mapping or
// list closed once, no deeper than the readers read. And on a document built around
// the input's bytes, as a double-quoted scalar with each byte that is no printable ASCII escaped
// ("\xHH", read as the Latin-1 character it names), as a single-quoted one of its printable
// bytes (quotes doubled), and as a literal block of its printable bytes, with a list and a flow
// mapping around them: it gives back each as a YAML parser reads it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "entry_reading.hpp"
#include "features/secrets/syntax/yaml.hpp"

namespace {

bool read_yaml(std::string_view text, const zolm::features::syntax::EntryUse& use) {
    return zolm::features::syntax::for_each_yaml_entry(text, use);
}

bool is_printable(char c) {
    return c >= 0x20 && c <= 0x7e;
}

// Traps where the steps of a text read line by line break what they promise.
void check_line_steps(std::string_view text) {
    using zolm::features::syntax::YamlMeets;
    // For each collection open, whether a key of it waits for its node.
    std::vector<bool> owed;
    const auto pay = [&] {
        if (!owed.empty()) owed.back() = false;
    };
    zolm::features::syntax::for_each_yaml_line_step(
        text, [&](const zolm::features::syntax::YamlStep& step) {
            const auto [from, to] = step.place;
            if (from > to || to > text.size() || step.spelled != text.substr(from, to - from))
                __builtin_trap();
            switch (step.meets) {
                case YamlMeets::mapping:
                case YamlMeets::list:
                    pay();
                    owed.push_back(false);
                    if (owed.size() > zolm::features::syntax::kMostLevels) __builtin_trap();
                    break;
                case YamlMeets::end:
                    if (owed.empty() || owed.back()) __builtin_trap();
                    owed.pop_back();
                    break;
                case YamlMeets::key:
                    if (owed.empty() || owed.back()) __builtin_trap();
                    owed.back() = true;
                    break;
                case YamlMeets::scalar:
                case YamlMeets::nothing:
                    pay();
                    break;
                case YamlMeets::document:
                    if (!owed.empty()) __builtin_trap();
                    break;
            }
        });
    if (!owed.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto reading = zolm::fuzzing::checked_reading(read_yaml, text);
    if (reading.whole && text.find_first_of(":-[{") == std::string_view::npos) __builtin_trap();
    check_line_steps(text);

    if (size == 0) return 0;
    const std::string_view bytes = text.substr(1);
    std::string double_quoted;
    std::string decoded;
    std::string single_quoted;
    std::string printable;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (is_printable(c) && c != '"' && c != '\\') {
            double_quoted += c;
        } else {
            double_quoted += "\\x";
            double_quoted += "0123456789ABCDEF"[byte >> 4];
            double_quoted += "0123456789abcdef"[byte & 0xF];
        }
        zolm::append_utf8(decoded, byte);
        if (is_printable(c)) {
            printable += c;
            single_quoted += c == '\'' ? "''" : std::string(1, c);
        }
    }
    // A literal block's line: the printable bytes without blanks at either end (the first line
    // sets the block's indentation).
    const std::string line(zolm::trim(printable));
    std::string document = "# settings\n---\napiVersion: v1\npassword: \"" + double_quoted +
                           "\"\nnote: '" + single_quoted + "'  # printable\n";
    std::vector<zolm::fuzzing::GivenEntry> expected{
        {"apiVersion", "v1"}, {"password", decoded}, {"note", printable}};
    if (!line.empty()) {
        document += "block: |-\n  " + line + "\n";
        expected.push_back({"block", line});
    }
    document += "args:\n- --verbose\n-   \"--db-password\"\nflow: {a: x, 'b': [1, y]}\n";
    expected.push_back({"args", "--verbose"});
    expected.push_back({"args", "--db-password"});
    expected.push_back({"a", "x"});
    expected.push_back({"b", "1"});
    expected.push_back({"b", "y"});
    zolm::fuzzing::expect_entries(zolm::fuzzing::checked_reading(read_yaml, document), expected);
    return 0;
}
