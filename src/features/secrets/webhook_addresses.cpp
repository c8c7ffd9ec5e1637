#include "features/secrets/webhook_addresses.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"

namespace zolm::features {

namespace {

// What a segment of a shape takes: what it must be made of, where it says.
using SegmentTest = bool (*)(std::string_view segment);

enum class Role { Literal, Any, Key };

struct ShapeSegment {
    Role role;
    std::string_view literal;  // a literal's text, in small letters
    SegmentTest make;          // what an any segment or a key must be; none: whatever it holds
};

constexpr ShapeSegment literal(std::string_view text) {
    return {Role::Literal, text, nullptr};
}
constexpr ShapeSegment any() {
    return {Role::Any, {}, nullptr};
}
constexpr ShapeSegment key(SegmentTest make = nullptr) {
    return {Role::Key, {}, make};
}

constexpr std::size_t kLongestShape = 6;

struct Shape {
    std::string_view host;  // empty: any host, the shape fitting at any segment
    std::array<ShapeSegment, kLongestShape> path;
    std::size_t size;
};

template <typename... Segments>
constexpr Shape shape(std::string_view host, Segments... segments) {
    static_assert(sizeof...(Segments) <= kLongestShape);
    return {host, {segments...}, sizeof...(Segments)};
}

using secret_forms::equals_lower;
using secret_forms::is_digit;
using secret_forms::is_guid;
using secret_forms::is_lower;
using secret_forms::is_token_word_char;

// Mattermost's ids: 26 small letters and digits.
bool is_mattermost_id(std::string_view segment) {
    return segment.size() == 26 && std::all_of(segment.begin(), segment.end(),
                                               [](char c) { return is_lower(c) || is_digit(c); });
}

// A hook's key written in hex digits, as self-hosted hook receivers make them: 32 or more. Hex
// digits of one letter case alone read as an id or a digest; after "hooks/" they are the key.
bool is_hex_hook_key(std::string_view segment) {
    return segment.size() >= 32 && is_hex_text(segment);
}

// Netlify's build hook ids: 24 hex digits.
bool is_build_hook_id(std::string_view segment) {
    return segment.size() == 24 && is_hex_text(segment);
}

// A Telegram bot's token with the "bot" the Bot API writes before it: "bot", the bot's id in
// digits, ":" and the token's letters, digits, "-" and "_".
bool is_bot_token(std::string_view segment) {
    if (segment.size() < 5 || !equals_lower(segment.substr(0, 3), "bot")) return false;
    const auto colon = segment.find(':');
    if (colon == std::string_view::npos || colon <= 3 || colon + 1 == segment.size()) return false;
    const auto id = segment.substr(3, colon - 3);
    const auto token = segment.substr(colon + 1);
    return std::all_of(id.begin(), id.end(), is_digit) &&
           std::all_of(token.begin(), token.end(), is_token_word_char);
}

// The shapes, one provider's after another (see the header). Literals in small letters.
constexpr Shape kShapes[] = {
    // Slack: incoming webhooks, workflows, webhook triggers.
    shape("hooks.slack.com", literal("services"), any(), any(), key()),
    shape("hooks.slack.com", literal("workflows"), any(), any(), any(), key()),
    shape("hooks.slack.com", literal("triggers"), any(), any(), key()),
    // Mattermost, on any host.
    shape("", literal("hooks"), key(is_mattermost_id)),
    // A hook's key in hex digits, on any host.
    shape("", literal("hooks"), key(is_hex_hook_key)),
    // Zapier's catch hooks.
    shape("hooks.zapier.com", literal("hooks"), literal("catch"), any(), key()),
    // Netlify's build hooks.
    shape("", literal("build_hooks"), key(is_build_hook_id)),
    // Healthchecks: the hosted service's pings by UUID or by ping key, a self-hosted one's.
    shape("hc-ping.com", key()),
    shape("", literal("ping"), key(is_guid)),
    // Vercel's deploy hooks.
    shape("", literal("v1"), literal("integrations"), literal("deploy"), any(), key()),
    // IFTTT's webhooks, with values or a JSON payload.
    shape("", literal("trigger"), any(), literal("with"), literal("key"), key()),
    shape("", literal("trigger"), any(), literal("json"), literal("with"), literal("key"), key()),
    // Discord's webhooks, with or without an API version.
    shape("discord.com", literal("api"), literal("webhooks"), any(), key()),
    shape("discord.com", literal("api"), any(), literal("webhooks"), any(), key()),
    shape("discordapp.com", literal("api"), literal("webhooks"), any(), key()),
    shape("discordapp.com", literal("api"), any(), literal("webhooks"), any(), key()),
    // Teams' incoming webhooks: the newer form's second key, the older host's path.
    shape("", literal("webhookb2"), any(), literal("incomingwebhook"), key()),
    shape("", literal("webhookb2"), any(), literal("incomingwebhook"), key(), any(), key()),
    shape("", literal("webhook"), any(), literal("incomingwebhook"), key()),
    // Telegram's Bot API.
    shape("", key(is_bot_token)),
};

// The last segments of a path read so far, as a server reads them: where each stands, and its
// text percent-decoded (a copy only where it holds a "%"). A shape is tried where its last segment
// is read, so no more than the longest shape's segments are ever kept, however long the path.
class SegmentWindow {
  public:
    // Reads the segment that stands at `at` in the path; an empty one is none.
    void read(std::string_view path, Span at) {
        Slot& slot = slots_[count_ % kLongestShape];
        slot.at = at;
        const auto segment = path.substr(at.first, at.second - at.first);
        if (segment.find('%') != std::string_view::npos) {
            slot.decoded = percent_decode(segment);
            slot.text = slot.decoded;
        } else {
            slot.text = segment;
        }
        ++count_;
    }
    // How many segments were read.
    std::size_t count() const { return count_; }
    // The segment `i` (counted from the path's first), one of the last kLongestShape read.
    Span at(std::size_t i) const { return slots_[i % kLongestShape].at; }
    std::string_view text(std::size_t i) const { return slots_[i % kLongestShape].text; }

  private:
    struct Slot {
        Span at;
        std::string_view text;
        std::string decoded;
    };
    std::array<Slot, kLongestShape> slots_;
    std::size_t count_ = 0;
};

// Whether the host is `own` or one of its subdomains, in any letter case, a final "." aside.
bool is_host_or_subdomain(std::string_view host, std::string_view own) {
    if (host.ends_with('.')) host.remove_suffix(1);
    if (host.size() < own.size()) return false;
    return equals_lower(host.substr(host.size() - own.size()), own) &&
           (host.size() == own.size() || host[host.size() - own.size() - 1] == '.');
}

bool fits(const ShapeSegment& expected, std::string_view segment) {
    if (expected.role == Role::Literal) {
        return equals_lower(segment, expected.literal);
    }
    return expected.make == nullptr || expected.make(segment);
}

// Whether the shape fits the segments from `first` on; adds its keys' stretches where it does.
void add_keys_where_fits(const Shape& shape, const SegmentWindow& segments, std::size_t first,
                         Spans& keys) {
    for (std::size_t i = 0; i < shape.size; ++i) {
        if (!fits(shape.path[i], segments.text(first + i))) return;
    }
    for (std::size_t i = 0; i < shape.size; ++i) {
        if (shape.path[i].role == Role::Key) keys.push_back(segments.at(first + i));
    }
}

// A parameter of an address's query that is a key by the shape of the address it stands in,
// whatever its value reads as: on a host and its subdomains, below a path's first segment.
struct KeyParameterShape {
    std::string_view host;
    std::string_view first_segment;  // in small letters; empty: any path
    std::string_view parameter;      // in small letters
};

// The shapes (see the header).
constexpr KeyParameterShape kKeyParameterShapes[] = {
    // A Function's key on a Functions host: its HTTP triggers, its runtime's webhooks, its admin
    // API.
    {"azurewebsites.net", "api", "code"},
    {"azurewebsites.net", "runtime", "code"},
    {"azurewebsites.net", "admin", "code"},
    // Render's deploy hooks.
    {"api.render.com", "deploy", "key"},
};

// The sizes of the literals that start a shape without a host, a bit each: a segment of another
// size starts none of those shapes.
constexpr std::uint64_t kHostlessLiteralSizes = [] {
    std::uint64_t sizes = 0;
    for (const Shape& shape : kShapes) {
        if (shape.host.empty() && shape.path[0].role == Role::Literal)
            sizes |= std::uint64_t{1} << shape.path[0].literal.size();
    }
    return sizes;
}();

// The shapes without a host whose first segment is a literal, or is not.
template <bool Literal>
constexpr auto hostless_shapes() {
    constexpr auto kCount = static_cast<std::size_t>(
        std::count_if(std::begin(kShapes), std::end(kShapes), [](const Shape& shape) {
            return shape.host.empty() && (shape.path[0].role == Role::Literal) == Literal;
        }));
    std::array<const Shape*, kCount> shapes{};
    std::size_t n = 0;
    for (const Shape& shape : kShapes) {
        if (shape.host.empty() && (shape.path[0].role == Role::Literal) == Literal)
            shapes[n++] = &shape;
    }
    return shapes;
}
constexpr auto kHostlessFromLiteral = hostless_shapes<true>();
constexpr auto kHostlessFromOther = hostless_shapes<false>();

// Whether a shape without a host may start at a segment without a percent escape: it is the
// shape's first segment. A literal is compared only with a segment of a literal's size.
bool may_start_hostless_shape(std::string_view segment) {
    const auto starts = [&](const Shape* shape) { return fits(shape->path[0], segment); };
    const bool literal_size =
        segment.size() < 64 && ((kHostlessLiteralSizes >> segment.size()) & 1) != 0;
    return (literal_size &&
            std::any_of(kHostlessFromLiteral.begin(), kHostlessFromLiteral.end(), starts)) ||
           std::any_of(kHostlessFromOther.begin(), kHostlessFromOther.end(), starts);
}

// Whether any shape may fit the path: a shape's host is the address's (`host_fits`), a shape
// without a host may start at one of the path's segments, or a segment holds a percent escape,
// which may decode to such a start. Most paths are let go here, read once, before their segments
// are held against every shape.
bool any_shape_may_fit(bool host_fits, std::string_view path) {
    if (host_fits) return true;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= path.size(); ++at) {
        if (at < path.size() && path[at] == '%') return true;
        if (at < path.size() && path[at] != '/') continue;
        if (at > start && may_start_hostless_shape(path.substr(start, at - start))) return true;
        start = at + 1;
    }
    return false;
}

}  // namespace

namespace {

// A path's first segment: "/api/orders" has "api".
std::string_view first_segment(std::string_view path) {
    const auto start = std::min(path.find_first_not_of('/'), path.size());
    return path.substr(start, path.find('/', start) - start);
}

// Whether a shape of a key parameter is the address's: its host, and its path's first segment.
bool is_address_of(const KeyParameterShape& shape, std::string_view host,
                   std::string_view first_segment) {
    return equals_lower(first_segment, shape.first_segment) &&
           is_host_or_subdomain(host, shape.host);
}

}  // namespace

bool has_key_parameters(std::string_view host, std::string_view path) {
    const std::string_view segment = first_segment(path);
    return std::any_of(
        std::begin(kKeyParameterShapes), std::end(kKeyParameterShapes),
        [&](const KeyParameterShape& shape) { return is_address_of(shape, host, segment); });
}

bool is_key_parameter_of(std::string_view host, std::string_view path, std::string_view name) {
    const std::string_view segment = first_segment(path);
    return std::any_of(std::begin(kKeyParameterShapes), std::end(kKeyParameterShapes),
                       [&](const KeyParameterShape& shape) {
                           return equals_lower(name, shape.parameter) &&
                                  is_address_of(shape, host, segment);
                       });
}

Spans webhook_key_segments(std::string_view host, std::string_view path) {
    // Whether each shape's host is the address's: a shape with a host fits from the path's start.
    std::array<bool, std::size(kShapes)> host_fits{};
    bool any_host_fits = false;
    for (std::size_t s = 0; s < std::size(kShapes) && !host.empty(); ++s) {
        host_fits[s] = !kShapes[s].host.empty() && is_host_or_subdomain(host, kShapes[s].host);
        any_host_fits = any_host_fits || host_fits[s];
    }
    // A sentence's last periods and commas after the last segment are the sentence's
    // ("…/hooks/<key>."), not the segment's.
    path = path.substr(0, secret_forms::run_start(path, path.size(), 0,
                                                  [](char c) { return c == '.' || c == ','; }));
    if (!any_shape_may_fit(any_host_fits, path)) return {};
    SegmentWindow segments;
    Spans keys;
    for (std::size_t start = 0; start <= path.size();) {
        const auto end = std::min(path.find('/', start), path.size());
        if (end > start) {
            segments.read(path, {start, end});
            // Each shape whose last segment this is.
            for (std::size_t s = 0; s < std::size(kShapes); ++s) {
                const Shape& shape = kShapes[s];
                if (shape.size > segments.count()) continue;
                const std::size_t first = segments.count() - shape.size;
                if (!shape.host.empty() && (first != 0 || !host_fits[s])) continue;
                add_keys_where_fits(shape, segments, first, keys);
            }
        }
        start = end + 1;
    }
    return merged_spans(std::move(keys));
}

}  // namespace zolm::features
