#include "features/secrets/forms/json.hpp"

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/command_flags.hpp"
#include "features/secrets/forms/lone_keys.hpp"
#include "features/secrets/forms/marked_secrets.hpp"
#include "features/secrets/forms/name_value_lists.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/quotes.hpp"
#include "features/secrets/forms/secret_rules.hpp"
#include "features/secrets/forms/value_name.hpp"
#include "features/secrets/syntax/json.hpp"

namespace zolm::features::secret_forms {

namespace {

using syntax::JsonDialect;
using syntax::JsonEvent;
using syntax::JsonPart;

// A value read: whether it holds something (a string other than a blank or a flag, a number, or
// an object or an array that holds one), and where its text stands: a string's inside its quotes,
// a number's, an object's or an array's from its opening bracket to its closing one.
struct ReadValue {
    bool holds = false;
    Span place;
    // Every value that holds something in an object or an array read as a section
    // (`Level::section`) stands under a name that says what kind of value it is.
    bool kinds_only = true;
};

// What a scalar is to the rule: a string's text (a word without quotes of lenient JSON reads as
// one), a number, true, or a word that holds nothing (false, null).
enum class ScalarKind { text, number, truth, nothing };

ScalarKind scalar_kind(const JsonEvent& event) {
    if (event.part == JsonPart::string) return ScalarKind::text;
    const std::string_view word = event.spelled;
    if (word == "true") return ScalarKind::truth;
    if (word == "false" || word == "null") return ScalarKind::nothing;
    // A number starts with a digit, after its sign and its point where it has them ("-1.5",
    // "+.5", "0x1F"); "--db-password" and "-" are words.
    std::size_t at = word.front() == '-' || word.front() == '+' ? 1 : 0;
    if (at < word.size() && word[at] == '.') ++at;
    return at < word.size() && is_digit(word[at]) ? ScalarKind::number : ScalarKind::text;
}

// A name, or a value without quotes as lenient JSON reads one, with the typographic quotes that
// documents and chats write around it taken off (`{“password”: “true”}` holds the flag `true`);
// anything else as it is.
JsonEvent without_typographic_quotes(const JsonEvent& event) {
    const std::string_view word = event.text;
    if ((event.part != JsonPart::bare && event.part != JsonPart::name) || word.size() < 6 ||
        typographic_quote_size(word, 0) == 0 ||
        typographic_quote_size_before(word, word.size()) == 0) {
        return event;
    }
    // A name's decoded text may be a copy: its quotes are taken off its text alone.
    const std::string_view inner = word.substr(3, word.size() - 6);
    if (event.part == JsonPart::name) return {event.part, event.place, inner, event.spelled};
    return {event.part, {event.place.first + 3, event.place.second - 3}, inner, inner};
}

// Reads a JSON document's parts in order (`syntax::read_json`) and finds its secrets (see
// `find_secret_json`). Each open object or array is a level that keeps what its members say
// until it closes; a member's value is judged when it is met, an object's or an array's when it
// closes.
class JsonReader {
  public:
    JsonReader(const ValueName& name, JsonDialect dialect, TextRule secret_text, Spans& found)
        : name_(name), dialect_(dialect), secret_text_(secret_text), found_(found) {}

    void take(const JsonEvent& met) {
        const JsonEvent event = without_typographic_quotes(met);
        switch (event.part) {
            case JsonPart::object_open:
            case JsonPart::array_open:
                open(event);
                return;
            case JsonPart::object_close:
            case JsonPart::array_close:
                close(event.place);
                return;
            case JsonPart::name:
                levels_.back().item.name = event.text;
                levels_.back().item.member = true;
                return;
            case JsonPart::string:
            case JsonPart::bare:
                begin_item(event, false);
                end_item(read_scalar(event, levels_.back().item));
                return;
            case JsonPart::comment:
                // Each comment's text is read as a text.
                for (const auto& [from, to] : secret_text_(event.spelled, name_))
                    found_.emplace_back(event.place.first + from, event.place.first + to);
                return;
        }
    }

  private:
    // A member or an element being read in a level: what was known of it when its value was met.
    struct Item {
        bool member = false;  // a member, not an array's element
        std::string name;     // a member's name
        ValueName member_name{};
        std::string text;  // its value's text: a string's or a number's
        bool is_true = false;
        bool secret = false;       // it stands under a secret name
        bool flag_value = false;   // an array's element after a secret flag alone
        bool section = false;      // it opens a section (`Level::section`)
        bool scalar = false;       // it is no object nor array
        Spans* entries = nullptr;  // where its members' places gather (a Kubernetes secret's)
        const ValueName* under = nullptr;  // the name it stands under
    };

    // An open object or array.
    struct Level {
        bool array = false;
        std::size_t start = 0;  // its opening bracket
        // It stands under a secret name: it finds nothing itself, as the value it stands in is
        // found whole where it holds something.
        bool secret = false;
        // It is read as a section, or stands in one: an object or an array under a secret name
        // whose members name their own secrets, where every value in it that holds something
        // stands under a name that says what kind of value it is and names no secret
        // (`ReadValue::kinds_only`): Microsoft.Identity.Web's {"ClientCredentials":
        // [{"SourceType": "SignedAssertionFromManagedIdentity", "ManagedIdentityClientId":
        // "..."}]}, a static web app's {"auth": {"clientSecretSettingName":
        // "AAD_CLIENT_SECRET"}}. Where one does not, the section is found whole
        // ({"ClientCredentials": [{"SourceType": "ClientSecret", "ClientSecret": "..."}]}).
        bool section = false;
        // The places of its members that hold something gather here where given (a Kubernetes
        // secret's "data").
        Spans* entries = nullptr;
        // The name it stands under: its member's, the array's for an array's element (judged
        // once for all of them), the setting's at the top.
        const ValueName* under = nullptr;
        bool holds = false;
        bool kinds_only = true;
        NameValueMembers members;
        MarkedMembers marked;
        Spans secret_entries;
        bool after_secret_flag = false;  // the array's element before is one
        Item item;
    };

    // What a member or an element says before its value is read: `event` is its value's first
    // part.
    void begin_item(const JsonEvent& event, bool opens) {
        if (levels_.empty()) return;
        Level& level = levels_.back();
        Item& item = level.item;
        const std::optional<ScalarKind> kind =
            opens ? std::nullopt : std::optional<ScalarKind>(scalar_kind(event));
        const bool scalar_text = kind == ScalarKind::text;
        item.secret = level.secret;
        item.entries = nullptr;
        if (item.member) {
            // A string's or a number's text; none for true, false, null, an object or an array.
            const bool has_text = kind == ScalarKind::text || kind == ScalarKind::number;
            item.text = has_text ? std::string(event.text) : std::string();
            item.is_true = kind == ScalarKind::truth;
            if (MarkedMembers::holds_entries(item.name)) item.entries = &level.secret_entries;
            if (level.members.read(item.name, item.text, event.place) && !level.secret)
                found_.push_back(level.members.secret_place());
            // A string is judged by the rules when it is read (`read_scalar`); a number, true or
            // a collection under a secret name holds one.
            item.member_name = level.secret ? ValueName(item.name)
                                            : ValueName(item.name, names_secret_(item.name));
            item.secret = level.secret || (!scalar_text && item.member_name.names_secret());
        }
        // ["--db-password", "s3cret"]: a flag's value in the next element.
        item.flag_value =
            level.array && level.after_secret_flag && scalar_text && !event.text.starts_with('-');
        level.after_secret_flag = scalar_text && is_secret_flag_alone(event.text);
        // An array's elements stand under the array's name.
        item.under = item.member ? &item.member_name : level.under;
        item.section = item.secret && !level.secret && opens;
        item.scalar = !opens;
    }

    // What a member or an element says once its value is read.
    void end_item(const ReadValue& value) {
        if (levels_.empty()) return;
        Level& level = levels_.back();
        Item& item = level.item;
        if (item.member)
            level.marked.read(item.name, item.text, item.is_true, value.holds, value.place);
        level.holds |= value.holds;
        if (level.section && value.holds) {
            level.kinds_only &=
                item.scalar ? names_kind_plainly(item.under->text()) : value.kinds_only;
        }
        if ((item.secret || item.flag_value) && !level.secret && value.holds &&
            !(item.section && value.kinds_only)) {
            found_.push_back(value.place);
        }
        if (level.entries && value.holds) level.entries->push_back(value.place);
        item.member = false;
    }

    void open(const JsonEvent& event) {
        Level level;
        level.array = event.part == JsonPart::array_open;
        level.start = event.place.first;
        if (levels_.empty()) {
            level.under = &name_;
        } else {
            begin_item(event, true);
            const Level& parent = levels_.back();
            const Item& item = parent.item;
            level.secret = item.secret && !item.section;
            level.section = parent.section || item.section;
            level.entries = item.entries;
            level.under = item.under;
        }
        level.marked = MarkedMembers(level.under->text());
        levels_.push_back(std::move(level));
    }

    void close(Span bracket) {
        Level& level = levels_.back();
        if (!level.secret) {
            if (level.marked.kind_secret()) {
                found_.insert(found_.end(), level.secret_entries.begin(),
                              level.secret_entries.end());
            }
            if (const auto value = level.marked.marked_value_place()) found_.push_back(*value);
            // {"Key": "SigningKeyOfTheApi", "Issuer": "..."} holds a key: no "value" member
            // stands beside it.
            if (const auto key = level.members.lone_key_place(*level.under)) found_.push_back(*key);
        }
        const ReadValue value{level.holds, {level.start, bracket.second}, level.kinds_only};
        levels_.pop_back();
        end_item(value);
    }

    // Reads a string, a number or a word met as `item`'s value. In a level under a secret name it
    // finds nothing, as the member it stands in is found whole; else a string the rules judge
    // secret under its member's name or its array's (secret_rules.hpp: {"DbPassword": "..."},
    // {"partner": "ec37..."}, but not {"key": "region"}) is found whole, and in any other string
    // what its text carries.
    ReadValue read_scalar(const JsonEvent& event, const Item& item) {
        switch (scalar_kind(event)) {
            case ScalarKind::number:
                return {true, event.place};
            case ScalarKind::truth:
            case ScalarKind::nothing:
                return {false, event.place};
            case ScalarKind::text:
                break;
        }
        // A string that is a flag, "TRUE" as true, holds nothing, as a flag in text does.
        if (const std::string_view text = trim(event.text); text.empty() || is_flag(text))
            return {false, event.place};
        if (item.secret) return {true, event.place};
        if (judge_entry(*item.under, item.member ? Stands::Own : Stands::List, event.text))
            found_.push_back(event.place);
        else
            find_text_secrets(event, *item.under);
        return {true, event.place};
    }

    // Whether a member's name says what kind of value it holds and names no secret
    // ("SourceType", "ManagedIdentityClientId", "openIdIssuer"; not "ClientSecret" nor
    // "PasswordHash").
    bool names_kind_plainly(std::string_view name) {
        return !names_secret_(name) && names_kind_of_value(name, last_name_word(name));
    }

    // Finds the secrets a string's text carries as a text would: each where it stands in the
    // document, its escapes with it; the string's spelling whole where its escapes do not read
    // back to its text.
    void find_text_secrets(const JsonEvent& string, const ValueName& under) {
        const Spans spans = secret_text_(string.text, under);
        if (spans.empty()) return;
        const std::size_t inner = string.place.first;
        if (string.text.data() == string.spelled.data()) {
            for (const auto& [from, to] : spans)
                found_.emplace_back(inner + from, inner + to);
            return;
        }
        if (!syntax::json_decoded_places(string.spelled, dialect_, places_of_bytes_) ||
            places_of_bytes_.size() != string.text.size()) {
            found_.push_back(string.place);
            return;
        }
        for (const auto& [from, to] : spans)
            found_.emplace_back(inner + places_of_bytes_[from].first,
                                inner + places_of_bytes_[to - 1].second);
    }

    const ValueName& name_;  // the setting's, which the document stands under
    JsonDialect dialect_;
    TextRule secret_text_;
    Spans& found_;
    // The open levels, innermost last; a deque keeps each where it is, as the names its items
    // stand under are pointed to.
    std::deque<Level> levels_;
    std::vector<Span> places_of_bytes_;        // json_decoded_places's, kept for the next string
    NameVerdicts<names_secret> names_secret_;  // whether a member's name names a secret
};

// Reads `document` as a JSON document of the dialect whose first part opens an object or an
// array; false, having found nothing, where it is none.
bool find_secrets_as(JsonDialect dialect, const ValueName& name, std::string_view document,
                     TextRule secret_text, Spans& found) {
    Spans read;
    JsonReader reader(name, dialect, secret_text, read);
    bool opened = false;  // a first part that opens an object or an array was met
    bool first = true;
    const bool whole = syntax::read_json(document, dialect, [&](const JsonEvent& event) {
        if (first && event.part != JsonPart::comment) {
            first = false;
            opened = event.part == JsonPart::object_open || event.part == JsonPart::array_open;
        }
        if (opened || event.part == JsonPart::comment) reader.take(event);
    });
    if (!whole || !opened) return false;
    found.insert(found.end(), read.begin(), read.end());
    return true;
}

}  // namespace

bool find_secret_json(const ValueName& name, std::string_view document, TextRule secret_text,
                      Spans& found) {
    // A document opens with its object or its array, or in lenient JSON with a comment: any
    // other text is let go before a reader is set up.
    const bool opens = document.starts_with('{') || document.starts_with('[');
    if (!opens && !document.starts_with("//") && !document.starts_with("/*")) return false;
    return (opens && find_secrets_as(JsonDialect::strict, name, document, secret_text, found)) ||
           find_secrets_as(JsonDialect::lenient, name, document, secret_text, found);
}

}  // namespace zolm::features::secret_forms
