/*
 * Turns a message template and a file name into the JSON text of a message. The template's pattern
 * is matched against the file name, its named groups and the built-in values go into one ordered
 * variable list, and the body is walked recursively with each string and member name rendered
 * against that list. The first error met anywhere ends the walk and becomes the result, so no
 * partly filled body gets out. The time and identifier helpers at the end supply two of the
 * built-in values from the system clock.
 */
#include "features/chain_detail/message_template_render.hpp"

#include <re2/re2.h>

#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "base/text.hpp"
#include "records/json_reader.hpp"
#include "services/unicode_case.hpp"

namespace zolm::features {

namespace {

// The pointer leads into the list itself, so it holds only while the list is left unchanged.
const std::string* lookup(const TemplateVariables& variables, std::string_view name) {
    for (const auto& [key, value] : variables) {
        if (key == name) return &value;
    }
    return nullptr;
}

// Separators are dropped before counting, and the digit count alone picks the form:
// "20240305_101530" gives "2024-03-05T10:15:30.000Z", and "2024-03-05" gives
// "2024-03-05T00:00:00.000Z".
Result<std::string> iso8601(const std::string& value) {
    const std::string d = ascii_digits(value);
    if (d.size() == 14) {
        return fmt::format("{}-{}-{}T{}:{}:{}.000Z", d.substr(0, 4), d.substr(4, 2), d.substr(6, 2),
                           d.substr(8, 2), d.substr(10, 2), d.substr(12, 2));
    }
    if (d.size() == 8) {
        return fmt::format("{}-{}-{}T00:00:00.000Z", d.substr(0, 4), d.substr(4, 2),
                           d.substr(6, 2));
    }
    return Error{
        fmt::format("iso8601 expects 8 or 14 digits, got '{}' ({} digits)", value, d.size())};
}

Result<std::string> apply_filter(std::string_view filter, const std::string& value) {
    if (filter == "upper") return services::unicode_upper(value);
    if (filter == "lower") return services::unicode_lower(value);
    if (filter == "iso8601") return iso8601(value);
    return Error{fmt::format("unknown filter '{}'", filter)};
}

// Zero maps to zero, so a seed must not be zero. Each shift step and the odd multiplier are
// reversible modulo 2^64, so a non-zero input never yields zero and the result can serve as the
// next state.
std::uint64_t xorshift_step(std::uint64_t x) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return x * 0x2545F4914F6CDD1DULL;
}

std::int64_t clock_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Result<std::string> render_template(std::string_view text, const TemplateVariables& variables) {
    std::string out;
    std::string_view rest = text;
    while (true) {
        const auto open = rest.find("{{");
        if (open == std::string_view::npos) {
            // Text with no further opening braces is copied as it stands, including a stray "}}".
            out += rest;
            return out;
        }
        out += rest.substr(0, open);
        const auto close = rest.find("}}", open + 2);
        if (close == std::string_view::npos) {
            return Error{fmt::format("unclosed '{{{{' in \"{}\"", text)};
        }
        const std::string_view content = trim(rest.substr(open + 2, close - open - 2));
        const auto bar = content.find('|');
        const std::string_view name = trim(content.substr(0, bar));
        const std::string* value = lookup(variables, name);
        // In a format string doubled braces stand for single ones, so for the name x this prints
        // unknown variable '{{x}}'.
        if (!value) return Error{fmt::format("unknown variable '{{{{{}}}}}'", name)};
        if (bar == std::string_view::npos) {
            out += *value;
        } else {
            // Everything after the first bar is one filter name, so filters do not chain: "x |
            // upper | lower" fails with the unknown filter 'upper | lower'.
            auto filtered = apply_filter(trim(content.substr(bar + 1)), *value);
            if (!filtered) return Error{filtered.error()};
            out += filtered.value();
        }
        // The search goes on in the template after the closing braces, never in the inserted
        // value, so a value that itself contains "{{" is output literally.
        rest = rest.substr(close + 2);
    }
}

namespace {

// One level of nesting per call, at most kMaxJsonDepth deep: a body nested deeper (loading already
// refuses such files) is refused instead of running out of stack here or in the writer.
Result<nlohmann::json> render_json_value(const nlohmann::json& value,
                                         const TemplateVariables& variables, std::size_t depth) {
    if (value.is_string()) {
        auto text = render_template(value.get_ref<const std::string&>(), variables);
        if (!text) return Error{text.error()};
        return nlohmann::json(std::move(text).value());
    }
    if (!value.is_structured()) return value;
    // The outermost container has depth 0, so exactly kMaxJsonDepth nested containers pass and the
    // next one is refused, even when empty. Strings and scalars returned earlier and may sit at
    // this depth.
    if (depth == records::kMaxJsonDepth) {
        return Error{fmt::format("the body nests deeper than {} levels", records::kMaxJsonDepth)};
    }
    if (value.is_array()) {
        auto out = nlohmann::json::array();
        for (const auto& element : value) {
            auto rendered = render_json_value(element, variables, depth + 1);
            if (!rendered) return rendered;
            out.push_back(std::move(rendered).value());
        }
        return out;
    }
    auto out = nlohmann::json::object();
    for (const auto& [key, member] : value.items()) {
        auto name = render_template(key, variables);
        if (!name) return Error{name.error()};
        auto rendered = render_json_value(member, variables, depth + 1);
        if (!rendered) return rendered;
        // Two member names that render to the same text leave one member, holding the value
        // visited last.
        out[name.value()] = std::move(rendered).value();
    }
    return out;
}

}  // namespace

Result<nlohmann::json> render_json_template(const nlohmann::json& value,
                                            const TemplateVariables& variables) {
    return render_json_value(value, variables, 0);
}

Result<std::string> apply_message_template(const MessageTemplate& t, std::string_view file_name,
                                           const TemplateContext& context) {
    const re2::RE2& re = *t.match;
    const int groups = re.NumberOfCapturingGroups();
    // Slot 0 receives the whole match, so group n sits at index n and the vector needs one more
    // slot than there are groups.
    std::vector<re2::StringPiece> found(static_cast<std::size_t>(groups) + 1);
    // The pattern may match anywhere in the file name; a template that must cover the whole name
    // has to anchor itself with ^ and $.
    if (!re.Match(re2::StringPiece(file_name.data(), file_name.size()), 0, file_name.size(),
                  re2::RE2::UNANCHORED, found.data(), groups + 1)) {
        return Error{fmt::format("'{}' does not match template '{}'", file_name, t.name)};
    }
    TemplateVariables variables;
    // Named groups in the order of their opening parentheses; one that took no part adds nothing.
    for (const auto& [index, name] : re.CapturingGroupNames()) {
        const auto& piece = found[static_cast<std::size_t>(index)];
        // A null pointer marks a group that took no part. A group that matched an empty stretch
        // has a pointer and becomes a variable with an empty value.
        if (piece.data() != nullptr)
            variables.emplace_back(name, std::string(piece.data(), piece.size()));
    }
    // The built-in values follow the groups, and lookup takes the first hit, so a group named env
    // overrides the built-in env.
    variables.emplace_back("filename", std::string(file_name));
    variables.emplace_back("env", context.env);
    variables.emplace_back("blobEndpoint", context.blob_endpoint);
    variables.emplace_back("now", now_rfc3339());
    variables.emplace_back("guid", new_guid());

    auto body = render_json_template(t.body, variables);
    if (!body) return Error{body.error()};
    // A file name may hold bytes that are not UTF-8. The replace handler writes U+FFFD for them,
    // where the default handler would throw.
    return body->dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ascii_digits(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c >= '0' && c <= '9') out.push_back(c);
    }
    return out;
}

std::string guid_from_seed(std::uint64_t seed) {
    const std::uint64_t a = xorshift_step(seed);
    const std::uint64_t b = xorshift_step(a);
    // The literal 4 is the version digit. Or-ing 0x8000 onto 14 random bits keeps the fourth part
    // between 8000 and bfff, the variant range.
    return fmt::format("{:08x}-{:04x}-4{:03x}-{:04x}-{:012x}", a >> 32, (a >> 16) & 0xFFFF,
                       a & 0xFFF, 0x8000 | ((b >> 48) & 0x3FFF), b & 0xFFFFFFFFFFFFULL);
}

std::string new_guid() {
    const std::int64_t ns = clock_ns();
    // Setting the lowest bit keeps the seed from being zero, the one state the generator cannot
    // leave.
    return guid_from_seed(ns < 0 ? 1 : (static_cast<std::uint64_t>(ns) | 1));
}

std::string rfc3339_from_ns(std::int64_t ns_since_epoch) {
    std::int64_t seconds = ns_since_epoch / 1'000'000'000;
    std::int64_t nanos = ns_since_epoch % 1'000'000'000;
    // Division truncates toward zero, so a time before 1970 needs a borrow: -1 ns becomes second
    // -1 with 999999999 ns, printed as 1969-12-31T23:59:59.999999999+00:00.
    if (nanos < 0) {
        nanos += 1'000'000'000;
        --seconds;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    std::string fraction;
    // The shortest of 3, 6 or 9 digits that loses nothing is used: 500000000 ns gives ".500",
    // 1500000 ns gives ".001500".
    if (nanos % 1'000'000 == 0) {
        if (nanos != 0) fraction = fmt::format(".{:03}", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
        fraction = fmt::format(".{:06}", nanos / 1'000);
    } else {
        fraction = fmt::format(".{:09}", nanos);
    }
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}+00:00", utc.tm_year + 1900,
                       utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
}

std::string now_rfc3339() {
    return rfc3339_from_ns(clock_ns());
}

}  // namespace zolm::features
