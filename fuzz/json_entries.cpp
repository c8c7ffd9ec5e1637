// The JSON readers of entries on any text: besides what every reader of entries promises, strict
// JSON reads whole what the records' reader takes (in a text without a NUL byte), and a document
// strict JSON reads whole, if an object or an array, lenient JSON reads whole too, with the same
// entries; each string's decoded bytes map back onto its spelling, one place each. And on a
// document with comments, single quotes, names without quotes and trailing commas built around
// the input's bytes, written in a string with each quote and "\" escaped and the other bytes as
// they are or escaped in each way a lenient parser reads ("\n", "\/", "\u0041", "\x41", "\q", a
// line continued after "\"), and a pair of escapes for a character past the first plane: it gives
// back exactly those bytes, and the numbers and words as written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "entry_reading.hpp"
#include "features/secrets/syntax/json.hpp"
#include "records/json_reader.hpp"

namespace {

using zolm::features::syntax::EntryUse;
using zolm::features::syntax::JsonDialect;
using zolm::features::syntax::JsonEvent;
using zolm::features::syntax::JsonPart;

// Traps where a string's decoded bytes do not map back onto its spelling one place each, each
// inside it, in order.
void check_decoded_places(std::string_view text, JsonDialect dialect) {
    std::vector<zolm::Span> places;
    zolm::features::syntax::read_json(text, dialect, [&](const JsonEvent& event) {
        if (event.part != JsonPart::string && event.part != JsonPart::name) return;
        if (!zolm::features::syntax::json_decoded_places(event.spelled, dialect, places) ||
            places.size() != event.text.size()) {
            __builtin_trap();
        }
        std::size_t last = 0;
        for (const auto& [from, to] : places) {
            if (from < last || from >= to || to > event.spelled.size()) __builtin_trap();
            last = from;
        }
    });
}

std::string hex_byte(unsigned char c) {
    return {"0123456789abcdef"[c >> 4], "0123456789ABCDEF"[c & 0xF]};
}

// The bytes as a string's content between `quote`s.
std::string written_as_string(std::string_view bytes, char quote, std::uint8_t choice) {
    constexpr std::string_view kShort = "\b\f\n\r\t/";
    constexpr std::string_view kShortWritten = "bfnrt/";
    // Escaped, these stand for something else than themselves.
    constexpr std::string_view kNotItself = "bfnrtux\r\n";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const auto byte = static_cast<unsigned char>(c);
        const unsigned way = (choice + i) % 5;
        if (way == 4) out += "\\\r\n";  // a line continued: no part of the string
        if (c == quote || c == '\\') {
            out += way == 0 && byte < 0x80 ? "\\u00" + hex_byte(byte) : "\\" + std::string(1, c);
        } else if (byte >= 0x80 || way == 0) {
            out += c;
        } else if (way == 1) {
            out += "\\u00" + hex_byte(byte);
        } else if (way == 2) {
            out += "\\x" + hex_byte(byte);
        } else if (const auto which = kShort.find(c); which != std::string_view::npos) {
            out += "\\" + std::string(1, kShortWritten[which]);
        } else if (kNotItself.find(c) == std::string_view::npos) {
            out += "\\" + std::string(1, c);
        } else {
            out += c;
        }
    }
    return out;
}

bool read_strict(std::string_view text, const EntryUse& use) {
    return zolm::features::syntax::for_each_json_entry(text, JsonDialect::strict, use);
}

bool read_lenient(std::string_view text, const EntryUse& use) {
    return zolm::features::syntax::for_each_json_entry(text, JsonDialect::lenient, use);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto strict = zolm::fuzzing::checked_reading(read_strict, text);
    const auto lenient = zolm::fuzzing::checked_reading(read_lenient, text);
    // The records' reader takes a NUL byte after a value for the text's end ("[1]\0x"): texts
    // with one are no common ground.
    if (text.find('\0') == std::string_view::npos &&
        strict.whole != !zolm::records::json_text_error(text)) {
        __builtin_trap();
    }
    check_decoded_places(text, JsonDialect::strict);
    check_decoded_places(text, JsonDialect::lenient);
    const auto document = zolm::trim(text);
    if (strict.whole && (document.starts_with('{') || document.starts_with('[')) &&
        !(lenient == strict)) {
        __builtin_trap();
    }

    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string_view bytes = text.substr(1);
    const char quote = (choice & 0x80) != 0 ? '\'' : '"';
    const std::string q(1, quote);
    const std::string string = q + written_as_string(bytes, quote, choice) + q;
    // A character past the first plane, written as a pair of escapes.
    const bool pair = (choice & 0x40) != 0;
    const std::string tail = pair ? q + "\\ud83d\\ude00" + q : "12";
    const std::string written = "// typed\n{\n  user: 'ops', /* a note */ \"k\": " + string +
                                ",\n  'list': [" + string + ", -1.5e3, true, null, " + tail +
                                ",],\n}\n";
    zolm::fuzzing::expect_entries(zolm::fuzzing::checked_reading(read_lenient, written),
                                  {{"user", "ops"},
                                   {"k", std::string(bytes)},
                                   {"list", std::string(bytes)},
                                   {"list", "-1.5e3"},
                                   {"list", "true"},
                                   {"list", "null"},
                                   {"list", pair ? "\xF0\x9F\x98\x80" : "12"}});
    return 0;
}
