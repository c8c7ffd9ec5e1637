// The XML reader of entries on any text: besides what every reader of entries promises, a
// document it takes starts with "<" past white space and ends with ">", and no name holds a
// namespace's prefix; read anywhere, the text's parts are balanced and stand in it. And on a SOAP
// envelope built around the input's bytes, each written as a character reference (decimal,
// hexadecimal or named) where it is no letter or digit, in an element's text and an attribute,
// and as they are in a CDATA section: it gives back exactly those bytes, as an XML parser would
// (a CDATA section's line ends read as "\n"), under the names without their prefixes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "entry_reading.hpp"
#include "features/secrets/syntax/xml.hpp"

namespace {

using zolm::fuzzing::GivenEntry;

bool is_letter_or_digit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The bytes as an element's text or an attribute's value in double quotes, and what a parser
// reads of it. A byte past ASCII is written as the Latin-1 character it is, and a NUL, which no
// reference names, is left out.
struct Written {
    std::string xml;
    std::string read;
};

Written written_as_xml(std::string_view bytes, std::uint8_t choice) {
    Written out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0) continue;
        zolm::append_utf8(out.read, c);
        if (is_letter_or_digit(c)) {
            out.xml += static_cast<char>(c);
            continue;
        }
        switch ((choice + i) % 3) {
            case 0:
                out.xml += "&#" + std::to_string(c) + ";";
                break;
            case 1:
                out.xml += ((choice & 1) != 0 ? "&#x" : "&#X00") +
                           std::string(1, "0123456789ABCDEF"[c >> 4]) +
                           std::string(1, "0123456789abcdef"[c & 0xF]) + ";";
                break;
            default: {
                constexpr std::string_view kNamed[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
                const auto named = std::string_view("&<>\"'").find(static_cast<char>(c));
                out.xml += named != std::string_view::npos ? std::string(kNamed[named])
                                                           : "&#" + std::to_string(c) + ";";
            }
        }
    }
    return out;
}

// A CDATA section's content as a parser reads it: "\r\n" and "\r" as "\n".
std::string lines_read(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            out += '\n';
        } else {
            out += bytes[i];
        }
    }
    return out;
}

// The parts of XML read anywhere in a text: each element that opens is ended once, innermost
// first, and every place lies in the text, a run's content inside the run.
class CheckedParts : public zolm::features::syntax::XmlPartUse {
  public:
    explicit CheckedParts(std::string_view text) : text_(text) {}
    void start(const zolm::features::syntax::XmlStartTag& tag) override {
        check(tag.place);
        for (const auto& attribute : tag.attributes) {
            check(attribute.place);
            if (attribute.place.first <= tag.place.first) __builtin_trap();
        }
        if (!tag.closes_itself) open_.push_back(tag.name);
    }
    void text(const zolm::features::syntax::XmlText& text) override {
        check(text.place);
        check(text.content);
        if (open_.empty() || text.content.first == text.content.second) __builtin_trap();
    }
    void end(const zolm::features::syntax::XmlEndTag& tag) override {
        check(tag.place);
        if (open_.empty() || open_.back() != tag.name) __builtin_trap();
        open_.pop_back();
    }
    bool all_ended() const { return open_.empty(); }

  private:
    void check(zolm::Span place) const {
        if (place.first > place.second || place.second > text_.size()) __builtin_trap();
    }
    std::string_view text_;
    std::vector<std::string_view> open_;
};

bool read_xml(std::string_view text, const zolm::features::syntax::EntryUse& use) {
    return zolm::features::syntax::for_each_xml_entry(text, use);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto reading = zolm::fuzzing::checked_reading(read_xml, text);
    if (reading.whole && (!zolm::trim(text).starts_with('<') || !zolm::trim(text).ends_with('>'))) {
        __builtin_trap();
    }
    for (const auto& given : reading.entries) {
        if (given.name.find(':') != std::string::npos) __builtin_trap();
    }
    CheckedParts parts(text);
    if (!zolm::features::syntax::read_xml_parts(text, zolm::features::syntax::XmlReading::anywhere,
                                                parts) ||
        !parts.all_ended()) {
        __builtin_trap();
    }

    if (size == 0) return 0;
    const std::string_view bytes = text.substr(1);
    const auto written = written_as_xml(bytes, data[0]);
    std::string envelope =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- typed -->\n"
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<soap:Body><wsse:Password Type=\"" +
        written.xml + "\">" + written.xml + "</wsse:Password><Empty/>";
    const bool cdata = bytes.find("]]>") == std::string_view::npos;
    if (cdata) envelope += "<Note><![CDATA[" + std::string(bytes) + "]]></Note>";
    envelope += "</soap:Body></soap:Envelope>";
    std::vector<GivenEntry> expected{{"Type", written.read}};
    if (!zolm::trim(written.read).empty()) expected.push_back({"Password", written.read});
    if (const auto content = lines_read(bytes); cdata && !zolm::trim(content).empty()) {
        expected.push_back({"Note", content});
    }
    zolm::fuzzing::expect_entries(zolm::fuzzing::checked_reading(read_xml, envelope), expected);
    return 0;
}
