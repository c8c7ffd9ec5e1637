#include "features/secrets/syntax/yaml.hpp"

#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "features/secrets/forms/chars.hpp"

namespace zolm::features::syntax {

namespace {

using secret_forms::end_of_line;
using secret_forms::is_line_end;
using secret_forms::next_line_start;

constexpr std::size_t npos = std::string_view::npos;

// YAML's blanks are a space and a tab; every other character is text.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_flow_indicator(char c) {
    return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}

// The characters a double-quoted scalar's one-character escapes stand for, by the character
// after "\": "\t" a tab, "\_" a no-break space, "\N" a next line.
std::optional<std::string_view> short_escape(char c) {
    static constexpr std::string_view kEscaped = "0abt\tnvfre \"/\\N_LP";
    static constexpr std::string_view kMeant[] = {std::string_view("\0", 1),
                                                  "\a",
                                                  "\b",
                                                  "\t",
                                                  "\t",
                                                  "\n",
                                                  "\v",
                                                  "\f",
                                                  "\r",
                                                  "\x1B",
                                                  " ",
                                                  "\"",
                                                  "/",
                                                  "\\",
                                                  "\xC2\x85",
                                                  "\xC2\xA0",
                                                  "\xE2\x80\xA8",
                                                  "\xE2\x80\xA9"};
    static_assert(std::size(kMeant) == kEscaped.size());
    const auto which = kEscaped.find(c);
    if (which == std::string_view::npos) return std::nullopt;
    return kMeant[which];
}

// Whether a plain scalar's text may stop at a character: ":", "#", and in a flow collection, its
// indicators and "?". Looked up in a table, as each character of a plain scalar asks it.
bool may_stop_plain(char c) {
    static constexpr auto kStops = byte_set(":#,[]{}?");
    return kStops[static_cast<unsigned char>(c)];
}

// Whether a character is one of YAML's indicators that no plain scalar starts with: "{", "#",
// "&" (an anchor), "|" (a block scalar), a quote and the rest.
bool is_indicator(char c) {
    static constexpr auto kIndicators = byte_set(",[]{}#&*!|>'\"%@`");
    return kIndicators[static_cast<unsigned char>(c)];
}

// Why a plain scalar's text on a line stopped.
enum class Stop { line_end, colon, comment, indicator };

// Where a node below a key or a list's dash is still awaited: the column of the mapping or list
// that holds it (-1 for a document's root), and whether a key or a dash is owed it (a root is
// not: a document may be empty).
struct Awaited {
    long owner_column = -1;
    bool owner_list = false;
    bool owed = false;
};

// How a text is read: as whole documents, or line by line where its lines read as YAML.
enum class Reading { documents, lines };

class YamlStepReader {
  public:
    YamlStepReader(std::string_view text, const YamlStepUse* use, Reading reading)
        : text_(text), use_(use), lines_(reading == Reading::lines), flow_limit_(text.size()) {}

    // Gives false where a text of whole documents is none (never, read line by line).
    bool read() {
        awaited_ = Awaited{};
        for (std::size_t start = 0; start < text_.size();) {
            const std::size_t end = line_end_of(start);
            // Whether the line is read as a root already: nothing open, a root awaited.
            const bool at_root = levels_.empty() && awaited_ && awaited_->owner_column < 0;
            std::size_t next = read_line(start, end);
            if (next == npos) {
                if (!lines_) return false;
                // A line that reads as no YAML where it stands ends what it interrupts, and may
                // start a new root.
                end_document();
                if (!at_root) next = read_line(start, end);
                if (next == npos) {
                    end_document();
                    next = next_line_start(text_, end);
                }
            }
            start = next;
        }
        end_document();
        return lines_ || documents_ > 0;
    }

  private:
    struct Level {
        long column = 0;
        bool list = false;
        bool indentless = false;  // a list at its key's own column ("key:\n- a")
    };

    // Whether a character indents a line: a space, and read line by line a tab too.
    bool is_indent(char c) const { return c == ' ' || (lines_ && c == '\t'); }

    // The line from `start` to `end`; gives where the next line to read starts, npos where it
    // reads as no YAML where it stands.
    std::size_t read_line(std::size_t start, std::size_t end) {
        line_start_ = start;
        if (std::size_t next = 0; read_sibling_key(start, end, next)) return next;
        if (std::size_t next = 0; read_sibling_item(start, end, next)) return next;
        std::size_t at = start;
        while (at < end && is_indent(text_[at]))
            ++at;
        if (at < end && text_[at] == '\t') {
            // A tab may stand on a line of nothing else, but never indents.
            if (!rest_is_empty(at, end, true)) return npos;
        }
        if (rest_is_empty(at, end, true)) return next_line_start(text_, end);
        if (at == start && is_marker(at, "---")) {
            end_document();
            meet(YamlMeets::document, {at, at + 3});
            at = past_blanks(at + 3);
            if (!rest_is_empty(at, end, true)) {
                // The root on the marker's line: a flow collection alone.
                if (!is_flow_start(text_[at])) return npos;
                const std::size_t next = read_flow_once(at, -1);
                if (next != npos) awaited_.reset();
                return next;
            }
        } else if (at == start && is_marker(at, "...")) {
            end_document();
            meet(YamlMeets::document, {at, at + 3});
            if (!rest_is_empty(past_blanks(at + 3), end, true)) return npos;
        } else if (at == start && text_[at] == '%' && documents_ == 0 && levels_.empty()) {
            // A directive ("%YAML 1.2") before the first document.
        } else {
            return read_content(at, start, end);
        }
        return next_line_start(text_, end);
    }

    // ---- Lines and blanks -----------------------------------------------------------------

    // The end of the line `at` stands on, searched for once a line: a line's end is asked for
    // as it is read, as a plain scalar before it looks whether it goes on there, as the node on
    // it ends, and for each scalar of a flow collection and each quoted one on it.
    std::size_t line_end_of(std::size_t at) {
        if (at < line_start_known_ || at > line_end_known_) {
            line_start_known_ = at;
            line_end_known_ = end_of_line(text_, at);
        }
        return line_end_known_;
    }

    std::size_t past_blanks(std::size_t at) const {
        while (at < text_.size() && is_blank(text_[at]))
            ++at;
        return at;
    }

    // Whether nothing but blanks and a comment stands from `at` to `end`; a comment after a
    // token needs a blank before it, one at `at` does where `at_start`.
    bool rest_is_empty(std::size_t at, std::size_t end, bool at_start = false) const {
        const std::size_t p = past_blanks(at);
        if (p >= end) return true;
        return text_[p] == '#' && (at_start || p > at || (p > 0 && is_blank(text_[p - 1])));
    }

    // A document marker at `at`, at a line's start: "---" or "...", then a blank or the end.
    bool is_marker(std::size_t at, std::string_view marker) const {
        return text_[at] == marker.front() && text_.substr(at, 3) == marker &&
               (at + 3 == text_.size() || is_blank(text_[at + 3]) || is_line_end(text_[at + 3]));
    }

    bool starts_item(std::size_t at, std::size_t end) const {
        return text_[at] == '-' && (at + 1 == end || is_blank(text_[at + 1]));
    }

    static bool is_flow_start(char c) { return c == '{' || c == '['; }

    // Past the anchors ("&base") and tags ("!!str") before a node.
    std::size_t past_properties(std::size_t at, std::size_t end, bool flow) const {
        while (at < end && (text_[at] == '&' || text_[at] == '!')) {
            while (at < end && !is_blank(text_[at]) && !(flow && is_flow_indicator(text_[at])))
                ++at;
            at = past_blanks(at);
        }
        return at;
    }

    // ---- Documents and block collections ---------------------------------------------------

    void end_document() {
        if (awaited_ && awaited_->owed) meet(YamlMeets::nothing);
        while (!levels_.empty())
            close_level();
        awaited_ = Awaited{};
    }

    void close_level() {
        levels_.pop_back();
        meet(YamlMeets::end);
    }

    bool open_level(long column, bool list, bool indentless, std::size_t at) {
        if (levels_.size() + flow_levels_.size() >= kMostLevels) return false;
        if (levels_.empty()) ++documents_;
        levels_.push_back({column, list, indentless});
        meet(list ? YamlMeets::list : YamlMeets::mapping, {at, at}, column);
        return true;
    }

    // The content of a line from `at` (past its indentation, or past a list's dash), where more
    // than blanks and a comment stands, the line starting at `start` and ending at `end`; gives
    // where the next line to read starts.
    std::size_t read_content(std::size_t at, std::size_t start, std::size_t end) {
        for (;;) {
            if (const std::size_t node = past_properties(at, end, false); node != at) {
                at = node;
                if (rest_is_empty(at, end)) {
                    // Properties alone: the node they belong to is below.
                    return awaited_ ? next_line_start(text_, end) : npos;
                }
            }
            const long column = static_cast<long>(at - start);
            const bool item = starts_item(at, end);
            const std::size_t colon = item ? npos : key_colon(at, end);
            if (awaited_) {
                const Awaited awaited = *awaited_;
                awaited_.reset();
                if (column > awaited.owner_column ||
                    (column == awaited.owner_column && item && !awaited.owner_list)) {
                    if (item || colon != npos) {
                        if (!open_level(column, item, column == awaited.owner_column, at)) {
                            return npos;
                        }
                    } else {
                        return read_node(at, end, awaited.owner_column);
                    }
                } else if (awaited.owed) {
                    meet(YamlMeets::nothing);  // the key or the dash holds nothing
                }
            }
            while (!levels_.empty() &&
                   (levels_.back().column > column ||
                    (levels_.back().indentless && levels_.back().column == column && !item))) {
                if (lines_ && continues_less_far_in(column, item)) break;
                close_level();
            }
            if (levels_.empty() || levels_.back().column != column || levels_.back().list != item) {
                return npos;
            }
            if (item) {
                awaited_ = Awaited{column, true, true};
                at = past_blanks(at + 1);
                if (rest_is_empty(at, end)) return next_line_start(text_, end);
                continue;
            }
            if (colon == npos || !read_key(at, colon)) return npos;
            return read_key_value(colon, end, column);
        }
    }

    // What follows a key's ":" at `colon` on its line (ending at `end`), the key standing at
    // `column`: its value, or nothing, the value awaited below; gives where the next line to
    // read starts.
    std::size_t read_key_value(std::size_t colon, std::size_t end, long column) {
        awaited_ = Awaited{column, false, true};
        // A ":" that ends its line is asked nothing more ("a:").
        if (colon + 1 == end) return next_line_start(text_, end);
        const std::size_t at = past_properties(past_blanks(colon + 1), end, false);
        if (rest_is_empty(at, end)) return next_line_start(text_, end);
        awaited_.reset();
        if (starts_item(at, end)) return lines_ ? read_line_rest(at, end) : npos;
        return read_node(at, end, column);
    }

    // A line from `start` to `end` that holds one more plain key of the block mapping open last,
    // at its column ("  a:" below "  b: 1"), read as `read_content` reads it, past the questions
    // a line of another shape asks: sets `next` to where the next line to read starts. False,
    // having read nothing, where the line is no such one: it starts otherwise, or holds no key.
    bool read_sibling_key(std::size_t start, std::size_t end, std::size_t& next) {
        // What a plain key does not start with: an indicator, a blank, a line's end, and "-",
        // "?" and ":", which start one only before what is no blank.
        static constexpr auto kNoSiblingKeyStart = byte_set(",[]{}#&*!|>'\"%@`-?: \t\r\n");
        if (levels_.empty() || levels_.back().list) return false;
        const long column = levels_.back().column;
        const std::size_t at = start + static_cast<std::size_t>(column);
        if (at >= end || kNoSiblingKeyStart[static_cast<unsigned char>(text_[at])]) return false;
        // A "..." at a line's start ends a document.
        if (at == start && text_[at] == '.') return false;
        for (std::size_t i = start; i < at; ++i)
            if (!is_indent(text_[i])) return false;
        if (awaited_ && (awaited_->owner_column != column || awaited_->owner_list)) return false;
        const std::size_t colon = key_colon(at, end);
        if (colon == npos) return false;
        if (awaited_ && awaited_->owed) meet(YamlMeets::nothing);  // the key before holds nothing
        awaited_.reset();
        read_key(at, colon);
        next = read_key_value(colon, end, column);
        return true;
    }

    // A line from `start` to `end` that holds one more item of the block list open last, at its
    // column, whose node is a scalar on the item's line ("- b" below "- a"), read as
    // `read_content` reads it, past the questions a line of another shape asks: sets `next` to
    // where the next line to read starts (npos where the node reads as none). False, having read
    // nothing, where the line is no such one: an item's key, list, properties or nothing, or
    // another start.
    bool read_sibling_item(std::size_t start, std::size_t end, std::size_t& next) {
        if (levels_.empty() || !levels_.back().list) return false;
        const long column = levels_.back().column;
        const std::size_t dash = start + static_cast<std::size_t>(column);
        if (dash + 1 >= end || text_[dash] != '-' || !is_blank(text_[dash + 1])) return false;
        for (std::size_t i = start; i < dash; ++i)
            if (!is_indent(text_[i])) return false;
        if (awaited_ && (awaited_->owner_column != column || !awaited_->owner_list)) return false;
        const std::size_t at = past_blanks(dash + 1);
        if (rest_is_empty(at, end) || text_[at] == '&' || text_[at] == '!' ||
            starts_item(at, end) || key_colon(at, end) != npos) {
            return false;
        }
        if (awaited_ && awaited_->owed) meet(YamlMeets::nothing);  // the item before holds nothing
        awaited_.reset();
        next = read_node(at, end, column);
        return true;
    }

    // Read line by line, a key or an item less far in than its mapping or list, but further in
    // than what holds it, continues it ("a:\n    b: 1\n  c: 2"), and so does an item as far in
    // as the mapping that holds its list ("k:\n  - a\n- b"); the level takes the line's column.
    bool continues_less_far_in(long column, bool item) {
        Level& level = levels_.back();
        if (level.column <= column || level.list != item || levels_.size() < 2) return false;
        const Level& holder = levels_[levels_.size() - 2];
        if (holder.column > column || (holder.column == column && (!item || holder.list)))
            return false;
        level.column = column;
        level.indentless = holder.column == column;
        return true;
    }

    // Where the ":" that ends a key starting at `at` stands on its line (ending at `end`): after
    // a scalar in quotes and blanks, or the first ":" of a plain scalar that a blank or the
    // line's end follows; npos where the line holds no key.
    std::size_t key_colon(std::size_t at, std::size_t end) {
        std::size_t after = npos;
        if (text_[at] == '"' || text_[at] == '\'') {
            const char quote = text_[at];
            for (std::size_t i = at + 1; i < end; ++i) {
                if (quote == '"' && text_[i] == '\\') {
                    ++i;
                } else if (text_[i] == quote) {
                    if (quote == '\'' && i + 1 < end && text_[i + 1] == '\'') {
                        ++i;
                        continue;
                    }
                    after = past_blanks(i + 1);
                    break;
                }
            }
            if (after == npos || after >= end || text_[after] != ':') return npos;
            return after + 1 == end || is_blank(text_[after + 1]) ? after : npos;
        }
        if (!can_start_plain(at, end, false)) return npos;
        if (at != key_asked_at_) {
            key_asked_at_ = at;
            key_colon_ = plain_key_colon(at, end);
        }
        return key_colon_;
    }

    // Where the first ":" that a blank or the line's end follows stands after a plain key that
    // starts at `at`, read in one pass: npos where a comment comes first, or read line by line,
    // where words parted by blanks come first ("Set these first:" is prose). Only a blank, and
    // the line's end, can end a key: the reading goes from one run of blanks to the next ("a:b"
    // holds no key's ":"), eight bytes at a time.
    std::size_t plain_key_colon(std::size_t at, std::size_t end) const {
        const std::string_view line = text_.substr(0, end);
        for (std::size_t word = at;;) {
            const std::size_t blank = secret_forms::find_first_of(line, word, ' ', '\t');
            if (blank > word && text_[blank - 1] == ':') return blank - 1;
            const std::size_t next = past_blanks(blank);
            if (next >= end) return npos;
            const char c = text_[next];
            if (c == ':' && (next + 1 == end || is_blank(text_[next + 1]))) return next;
            if (lines_ || c == '#') return npos;
            word = next;
        }
    }

    // Meets the key that starts at `at` and ends before the ":" at `colon`.
    bool read_key(std::size_t at, std::size_t colon) {
        if (text_[at] == '"' || text_[at] == '\'') {
            std::size_t after = at;
            if (!read_quoted(after)) return false;
            meet_text(YamlMeets::key, value_, {at + 1, after - 1}, ValueForm::quoted);
            return true;
        }
        const std::size_t end = without_trailing_blanks(at, colon);
        meet_text(YamlMeets::key, text_.substr(at, end - at), {at, end}, ValueForm::bare);
        return true;
    }

    // A node that starts at `at` on a line that ends at `end`, inside a collection at
    // `parent_column`: a scalar (on more lines, perhaps), a block scalar, a flow collection or
    // an alias. Gives where the next line to read starts.
    // Read line by line, a node that reads as no YAML node is the rest of its line, as plain.
    std::size_t read_node(std::size_t at, std::size_t end, long parent_column) {
        const char c = text_[at];
        if (is_flow_start(c)) {
            if (const std::size_t next = read_flow_once(at, parent_column); next != npos) {
                return next;
            }
            return parent_column >= 0 && lines_ ? read_line_rest(at, end) : npos;
        }
        // A root that is a scalar: no document of this reader.
        if (parent_column < 0) return npos;
        if (c == '*') {
            meet(YamlMeets::nothing);
            const std::size_t alias_end = secret_forms::run_end(
                text_, at, [](char d) { return !is_blank(d) && !is_line_end(d); });
            return rest_is_empty(alias_end, end) || lines_ ? next_line_start(text_, end) : npos;
        }
        if (c == '|' || c == '>') {
            const std::size_t next = read_block_scalar(at, end, parent_column);
            return next == npos && lines_ ? read_line_rest(at, end) : next;
        }
        std::size_t after = at;
        if (c == '"' || c == '\'') {
            if (!read_quoted(after)) return lines_ ? read_line_rest(at, end) : npos;
            meet_text(YamlMeets::scalar, value_, {at + 1, after - 1}, ValueForm::quoted);
        } else {
            if (!can_start_plain(at, end, false)) return lines_ ? read_line_rest(at, end) : npos;
            Stop why = Stop::line_end;
            after = read_plain(at, end, parent_column, false, why);
            if (why == Stop::colon) return npos;
        }
        const std::size_t last_end = line_end_of(after);
        return rest_is_empty(after, last_end) || lines_ ? next_line_start(text_, last_end) : npos;
    }

    // The rest of a line from `at`, up to a comment after a blank, as a plain scalar: a value
    // that reads as no YAML node, read line by line.
    std::size_t read_line_rest(std::size_t at, std::size_t end) {
        std::size_t stop = end;
        for (std::size_t i = at + 1; i < end; ++i) {
            if (text_[i] == '#' && is_blank(text_[i - 1])) {
                stop = i;
                break;
            }
        }
        stop = without_trailing_blanks(at, stop);
        meet_text(YamlMeets::scalar, text_.substr(at, stop - at), {at, stop}, ValueForm::bare);
        return next_line_start(text_, end);
    }

    // ---- Plain scalars ---------------------------------------------------------------------

    bool can_start_plain(std::size_t at, std::size_t end, bool flow) const {
        const char c = text_[at];
        if (c == '-' || c == '?' || c == ':') {
            return at + 1 < end && !is_blank(text_[at + 1]) &&
                   !(flow && is_flow_indicator(text_[at + 1]));
        }
        return !is_indicator(c) && !is_blank(c) && !is_line_end(c);
    }

    // Where a plain scalar's text that starts at `at` stops on its line (ending at `end`), and
    // why: at ":" before a blank or the line's end (in a flow collection, before an indicator
    // too), at a blank and "#", at a flow indicator in a flow collection, or at the line's end.
    // `value` where the text is a value read line by line: a ":" is its own there.
    std::size_t plain_stop(std::size_t at, std::size_t end, bool flow, Stop& why,
                           bool value = false) const {
        if (!flow) {
            const bool colons = !(value && lines_);
            // Out of a flow collection only a ":" or a "#" may stop it: they are looked for eight
            // bytes at a time.
            const std::string_view line = text_.substr(0, end);
            for (std::size_t i = secret_forms::find_first_of(line, at, ':', '#'); i < end;
                 i = secret_forms::find_first_of(line, i + 1, ':', '#')) {
                if (text_[i] == ':') {
                    if (colons && (i + 1 == end || is_blank(text_[i + 1]))) {
                        why = Stop::colon;
                        return i;
                    }
                } else if (i > at && is_blank(text_[i - 1])) {
                    why = Stop::comment;
                    return i;
                }
            }
            why = Stop::line_end;
            return end;
        }
        for (std::size_t i = at; i < end; ++i) {
            const char c = text_[i];
            if (!may_stop_plain(c)) continue;
            if (c == ':' &&
                (i + 1 == end || is_blank(text_[i + 1]) || is_flow_indicator(text_[i + 1]))) {
                why = Stop::colon;
                return i;
            }
            if (is_flow_indicator(c) || c == '?') {
                why = Stop::indicator;
                return i;
            }
            if (c == '#' && i > at && is_blank(text_[i - 1])) {
                why = Stop::comment;
                return i;
            }
        }
        why = Stop::line_end;
        return end;
    }

    std::size_t without_trailing_blanks(std::size_t from, std::size_t end) const {
        while (end > from && is_blank(text_[end - 1]))
            --end;
        return end;
    }

    // A plain scalar that starts at `at` on a line ending at `end`: its text on this line and on
    // the lines after it that continue it (in a block, those further in than `parent_column`),
    // folded; an entry of it. Gives where its text ends, and why it stopped there.
    std::size_t read_plain(std::size_t at, std::size_t end, long parent_column, bool flow,
                           Stop& why) {
        std::size_t last = without_trailing_blanks(at, plain_stop(at, end, flow, why, true));
        bool folded = false;
        // Read line by line, a flow collection stands on one line.
        while (why == Stop::line_end && !(flow && lines_)) {
            std::size_t start = next_line_start(text_, end);
            std::size_t empty_lines = 0;
            std::size_t q = start;
            // The lines after it are searched for their ends apart from `line_end_of`, which keeps
            // the end of the scalar's own line for its step; a line of more than blanks, only once
            // it may go on with the scalar, as most stand no further in than what holds it.
            std::size_t text_at = start;  // where a line's text starts past its blanks
            for (; start < text_.size(); start = next_line_start(text_, text_at)) {
                q = start;
                while (q < text_.size() && is_indent(text_[q]))
                    ++q;
                text_at = past_blanks(q);
                if (text_at < text_.size() && !is_line_end(text_[text_at])) break;
                ++empty_lines;
            }
            if (start >= text_.size()) break;
            const long column = static_cast<long>(q - start);
            if ((!flow && column <= parent_column) || text_[q] == '#' ||
                (column == 0 && (is_marker(q, "---") || is_marker(q, "...")))) {
                break;
            }
            end = end_of_line(text_, text_at);
            // Read line by line, a key's line is a key's, not more of the scalar.
            if (lines_ && key_colon(text_at, end) != npos) break;
            q = past_blanks(q);
            const std::size_t stop = plain_stop(q, end, flow, why);
            const std::size_t chunk_end = without_trailing_blanks(q, stop);
            if (chunk_end == q) {
                // Nothing of the scalar on this line: it ended on the last.
                why = Stop::line_end;
                break;
            }
            if (!folded) {
                value_.assign(text_.substr(at, last - at));
                folded = true;
            }
            if (empty_lines == 0) {
                value_ += ' ';
            } else {
                value_.append(empty_lines, '\n');
            }
            value_.append(text_.substr(q, chunk_end - q));
            last = chunk_end;
        }
        meet_text(YamlMeets::scalar,
                  folded ? std::string_view(value_) : text_.substr(at, last - at), {at, last},
                  ValueForm::bare);
        return last;
    }

    // ---- Quoted scalars --------------------------------------------------------------------

    // A scalar in quotes that starts at `at` read into `value_`; `at` ends past its closing
    // quote. False where it is not closed (read line by line, on its line), or holds an escape
    // YAML has not.
    bool read_quoted(std::size_t& at) {
        const char quote = text_[at];
        const std::size_t limit = lines_ ? line_end_of(at) : text_.size();
        value_.clear();
        for (std::size_t i = at + 1; i < limit;) {
            const char c = text_[i];
            if (c == quote) {
                if (quote == '\'' && i + 1 < limit && text_[i + 1] == '\'') {
                    value_ += '\'';
                    i += 2;
                    continue;
                }
                at = i + 1;
                return true;
            }
            if (quote == '"' && c == '\\') {
                if (i + 1 == limit) return false;
                if (is_line_end(text_[i + 1])) {
                    // An escaped line end: the break and the next lines' indentation are none of
                    // the value.
                    i = past_line_break(i + 1);
                    i = past_folded_breaks(i, false);
                    continue;
                }
                const std::size_t taken = append_escape(i);
                if (taken == 0) return false;
                i += taken;
                continue;
            }
            if (is_blank(c)) {
                const std::size_t run_end = past_blanks(i);
                if (run_end < text_.size() && !is_line_end(text_[run_end])) {
                    value_.append(text_.substr(i, run_end - i));
                }
                i = run_end;
                continue;
            }
            if (is_line_end(c)) {
                // A line end folds: into a blank, or into the empty lines after it.
                i = past_folded_breaks(past_line_break(i), true);
                continue;
            }
            value_ += c;
            ++i;
        }
        return false;
    }

    std::size_t past_line_break(std::size_t at) const { return next_line_start(text_, at); }

    // Past the blanks that start the lines after a line end, each empty line a "\n" of the
    // value; a blank for a line end with no empty line after it, where `blank_if_none`.
    std::size_t past_folded_breaks(std::size_t at, bool blank_if_none) {
        std::size_t breaks = 0;
        for (;;) {
            at = past_blanks(at);
            if (at >= text_.size() || !is_line_end(text_[at])) break;
            ++breaks;
            at = past_line_break(at);
        }
        if (breaks > 0) {
            value_.append(breaks, '\n');
        } else if (blank_if_none) {
            value_ += ' ';
        }
        return at;
    }

    // Appends what the escape at `at` ("\" and what follows) stands for; gives how many bytes it
    // takes, 0 where YAML has no such escape.
    std::size_t append_escape(std::size_t at) {
        const char c = text_[at + 1];
        if (const auto meant = short_escape(c)) {
            value_.append(*meant);
            return 2;
        }
        const std::size_t digits = c == 'x' ? 2 : c == 'u' ? 4 : c == 'U' ? 8 : 0;
        if (digits == 0 || at + 2 + digits > text_.size()) return 0;
        std::uint32_t code = 0;
        for (std::size_t i = at + 2; i < at + 2 + digits; ++i) {
            const int digit = hex_digit_value(text_[i]);
            if (digit < 0) return 0;
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
        append_utf8(value_, code);
        return 2 + digits;
    }

    // ---- Block scalars ---------------------------------------------------------------------

    // A block scalar whose header ("|", ">-", "|2+") starts at `at` on a line ending at `end`,
    // inside a collection at `parent_column`, read line by line as a YAML parser reads it.
    std::size_t read_block_scalar(std::size_t at, std::size_t end, long parent_column) {
        const bool folded = text_[at] == '>';
        int chomping = 0;  // -1 strip, 0 clip, 1 keep
        long increment = 0;
        std::size_t i = at + 1;
        for (int n = 0; n < 2 && i < end; ++n, ++i) {
            if (text_[i] == '+' || text_[i] == '-') {
                if (chomping != 0) return npos;
                chomping = text_[i] == '+' ? 1 : -1;
            } else if (text_[i] >= '1' && text_[i] <= '9') {
                if (increment != 0) return npos;
                increment = text_[i] - '0';
            } else {
                break;
            }
        }
        if (i < end && !is_blank(text_[i])) return npos;
        if (!rest_is_empty(i, end)) return npos;
        const long min_indent = std::max(parent_column + 1, 1L);
        std::size_t cursor = next_line_start(text_, end);
        std::size_t line_start = cursor;
        const auto column = [&] { return static_cast<long>(cursor - line_start); };
        std::string breaks;
        // Past the spaces that indent a line, up to `indent`, and the empty lines after it.
        const auto read_breaks = [&](long indent) {
            breaks.clear();
            for (;;) {
                while (column() < indent && cursor < text_.size() && is_indent(text_[cursor]))
                    ++cursor;
                if (cursor >= text_.size() || !is_line_end(text_[cursor])) return;
                breaks += '\n';
                cursor = line_start = past_line_break(cursor);
            }
        };
        long indent = 0;
        if (increment > 0) {
            indent = min_indent + increment - 1;
            read_breaks(indent);
        } else {
            long deepest = 0;
            for (;;) {
                while (cursor < text_.size() && is_indent(text_[cursor]))
                    ++cursor;
                deepest = std::max(deepest, column());
                if (cursor >= text_.size() || !is_line_end(text_[cursor])) break;
                breaks += '\n';
                cursor = line_start = past_line_break(cursor);
            }
            indent = std::max(min_indent, deepest);
        }
        value_.clear();
        const std::size_t first = cursor;
        bool line_break = false;  // whether the last line read ended in a line break
        std::size_t content_end = first;
        while (column() == indent && cursor < text_.size()) {
            value_ += breaks;
            const bool leading_non_space = !is_blank(text_[cursor]);
            const std::size_t line_end = end_of_line(text_, cursor);
            value_.append(text_.substr(cursor, line_end - cursor));
            content_end = line_end;
            line_break = line_end < text_.size();
            cursor = line_start = past_line_break(line_end);
            read_breaks(indent);
            if (column() != indent || cursor >= text_.size()) break;
            if (folded && line_break && leading_non_space && !is_blank(text_[cursor])) {
                if (breaks.empty()) value_ += ' ';
            } else if (line_break) {
                value_ += '\n';
            }
        }
        if (chomping >= 0 && line_break) value_ += '\n';
        if (chomping > 0) value_ += breaks;
        meet_text(YamlMeets::scalar, value_, {first, content_end}, ValueForm::block);
        // The next line to read is the one the scalar stopped at.
        return cursor >= text_.size() ? text_.size() : line_start;
    }

    // ---- Flow collections ------------------------------------------------------------------

    // Past blanks, line ends and comments inside a flow collection.
    std::size_t past_flow_space(std::size_t at) const {
        while (at < flow_limit_) {
            const char c = text_[at];
            if (is_blank(c) || is_line_end(c)) {
                ++at;
            } else if (c == '#' &&
                       (at == 0 || is_blank(text_[at - 1]) || is_line_end(text_[at - 1]))) {
                at = end_of_line(text_, at);
            } else {
                break;
            }
        }
        return at;
    }

    // A flow collection that starts at `at` (`read_flow_node`). Read line by line, it is read
    // where it closes on its line alone: its steps are kept as they are read and handed on once
    // it has closed, none where it does not (npos). In whole documents, whose first pass says it
    // can be read, it is read as it stands.
    std::size_t read_flow_once(std::size_t at, long parent_column) {
        if (!lines_) return read_flow_node(at, parent_column);
        flow_limit_ = line_end_of(at);
        const std::size_t documents = documents_;
        kept_steps_.clear();
        kept_values_.clear();
        keeping_ = true;
        const std::size_t next = read_flow_node(at, parent_column);
        keeping_ = false;
        flow_levels_.clear();
        if (next == npos) {
            documents_ = documents;
            return npos;
        }
        hand_on_kept(column_of(at));
        return next;
    }

    // A flow collection that starts at `at` ("{" or "["), its entries read, then nothing but a
    // comment on the line it closes on; gives where the next line to read starts.
    std::size_t read_flow_node(std::size_t at, long parent_column) {
        if (levels_.empty() && parent_column < 0) ++documents_;
        if (!open_flow(at)) return npos;
        ++at;
        bool entry_expected = true;
        flow_opened_ = false;
        while (!flow_levels_.empty()) {
            at = past_flow_space(at);
            if (at >= flow_limit_) return npos;
            const char c = text_[at];
            if (c == '}' || c == ']') {
                if (c != (flow_levels_.back() ? '}' : ']')) return npos;
                flow_levels_.pop_back();
                meet(YamlMeets::end, {at, at + 1});
                ++at;
                entry_expected = false;
                continue;
            }
            if (!entry_expected) {
                if (c != ',') return npos;
                ++at;
                entry_expected = true;
                continue;
            }
            if (c == ',') return npos;
            at = flow_levels_.back() ? read_flow_member(at) : read_flow_value(at, false);
            if (at == npos) return npos;
            // A value that opens a collection is followed by its first entry.
            entry_expected = flow_opened_;
            flow_opened_ = false;
        }
        const std::size_t end = line_end_of(at);
        return rest_is_empty(at, end) ? next_line_start(text_, end) : npos;
    }

    bool open_flow(std::size_t at) {
        if (levels_.size() + flow_levels_.size() >= kMostLevels) return false;
        const bool mapping = text_[at] == '{';
        meet(mapping ? YamlMeets::mapping : YamlMeets::list, {at, at + 1}, column_of(at));
        flow_levels_.push_back(mapping);
        flow_opened_ = true;
        return true;
    }

    // A member of a flow mapping at `at`: its key, and a ":" and a value, or nothing
    // ("{a, b: 1}").
    std::size_t read_flow_member(std::size_t at) {
        at = past_properties(at, flow_limit_, true);
        if (at >= flow_limit_) return npos;
        const char c = text_[at];
        if (c == '"' || c == '\'') {
            const std::size_t start = at;
            if (!read_quoted(at)) return npos;
            meet_text(YamlMeets::key, value_, {start + 1, at - 1}, ValueForm::quoted);
        } else {
            const std::size_t end = line_end_of(at);
            if (!can_start_plain(at, end, true)) return npos;
            Stop why = Stop::line_end;
            const std::size_t stop = without_trailing_blanks(at, plain_stop(at, end, true, why));
            meet_text(YamlMeets::key, text_.substr(at, stop - at), {at, stop}, ValueForm::bare);
            at = stop;
        }
        at = past_flow_space(at);
        if (at < flow_limit_ && text_[at] == ':') {
            at = past_flow_space(at + 1);
            if (at < flow_limit_ && text_[at] != ',' && text_[at] != '}') {
                return read_flow_value(at, true);
            }
        }
        meet(YamlMeets::nothing);
        return at;
    }

    // A value in a flow collection at `at`: a scalar, an alias or a collection; `member` where
    // it is a flow mapping member's value.
    std::size_t read_flow_value(std::size_t at, bool member) {
        at = past_properties(at, flow_limit_, true);
        if (at >= flow_limit_) return npos;
        const char c = text_[at];
        std::size_t after = at;
        if (is_flow_start(c)) {
            if (!open_flow(at)) return npos;
            return at + 1;
        }
        if (c == '*') {
            while (after < flow_limit_ && !is_blank(text_[after]) && !is_line_end(text_[after]) &&
                   !is_flow_indicator(text_[after]))
                ++after;
            meet(YamlMeets::nothing);
        } else if (c == '"' || c == '\'') {
            if (!read_quoted(after)) return npos;
            meet_text(YamlMeets::scalar, value_, {at + 1, after - 1}, ValueForm::quoted);
        } else {
            const std::size_t end = line_end_of(at);
            if (!can_start_plain(at, end, true)) return npos;
            Stop why = Stop::line_end;
            after = read_plain(at, end, 0, true, why);
        }
        // "[a: b]", a mapping of one pair inside a list, is not read.
        if (!member && past_flow_space(after) < flow_limit_ &&
            text_[past_flow_space(after)] == ':') {
            return npos;
        }
        return after;
    }

    // How far in its line a step at `at` stands: -1 inside a flow collection.
    long column_of(std::size_t at) const {
        return flow_levels_.empty() ? static_cast<long>(at - line_start_) : -1;
    }

    // Whether a step is handed on or kept: not in a first pass.
    bool meets_steps() const { return use_ != nullptr; }

    // Calls `use` with a step that holds no text, or while a flow collection is read, keeps it.
    void meet(YamlMeets meets, Span place = {}, long column = -1) {
        if (!meets_steps()) return;
        if (keeping_) {
            kept_steps_.push_back({.meets = meets, .place = place});
            return;
        }
        (*use_)(
            YamlStep{.meets = meets, .place = place, .spelled = spelling(place), .column = column});
    }

    // Calls `use` with a key or a scalar, or while a flow collection is read, keeps it: its form
    // and place, and its value where it is not its spelling (a quoted one's with escapes,
    // decoded), copied.
    void meet_text(YamlMeets meets, std::string_view value, Span place, ValueForm form) {
        if (!meets_steps()) return;
        if (keeping_) {
            KeptStep& kept =
                kept_steps_.emplace_back(KeptStep{.meets = meets, .form = form, .place = place});
            if (const std::string_view spelled = spelling(place);
                value.data() != spelled.data() && value != spelled) {
                kept_values_.append(value);
                kept.value_end = kept_values_.size();
            }
            return;
        }
        (*use_)(YamlStep{.meets = meets,
                         .value = value,
                         .place = place,
                         .spelled = spelling(place),
                         .form = form,
                         .line_end = line_end_of(place.first),
                         .column = column_of(place.first)});
    }

    // The text at a step's place, which stands inside the text.
    std::string_view spelling(Span place) const {
        return {text_.data() + place.first, place.second - place.first};
    }

    // Calls `use` with the steps kept of a flow collection on one line that has closed, the
    // collection's opening at `column`. Inside it, a key's or a scalar's line ends where the
    // collection's does and stands at no column.
    void hand_on_kept(long column) {
        std::size_t value_at = 0;
        for (const KeptStep& kept : kept_steps_) {
            YamlStep step{.meets = kept.meets,
                          .place = kept.place,
                          .spelled = spelling(kept.place),
                          .form = kept.form,
                          .column = column};
            column = -1;
            if (kept.meets == YamlMeets::key || kept.meets == YamlMeets::scalar) {
                step.line_end = flow_limit_;
                if (kept.value_end == npos) {
                    step.value = step.spelled;
                } else {
                    step.value =
                        std::string_view(kept_values_).substr(value_at, kept.value_end - value_at);
                    value_at = kept.value_end;
                }
            }
            (*use_)(step);
        }
    }

    std::string_view text_;
    const YamlStepUse* use_;
    bool lines_ = false;  // read line by line, not as whole documents
    std::vector<Level> levels_;
    // The flow collections open, innermost last: whether each is a mapping.
    std::vector<bool> flow_levels_;
    bool flow_opened_ = false;  // whether the last flow value read opened a collection
    // Where a flow collection's reading stops: the text's end, or read line by line, its line's.
    std::size_t flow_limit_;
    std::optional<Awaited> awaited_;
    std::string value_;  // the last scalar decoded
    // The steps of a flow collection read line by line, kept until it closes, and the values
    // that are not their steps' spellings, one after another. The steps are kept in small blocks:
    // a line of thousands of steps takes room that no growing list copies, in pieces the next
    // call reuses rather than pages mapped in again.
    struct KeptStep {
        YamlMeets meets = YamlMeets::scalar;
        ValueForm form = ValueForm::bare;
        Span place;
        std::size_t value_end = npos;  // where its value ends in `kept_values_`, if it is there
    };
    bool keeping_ = false;
    std::deque<KeptStep> kept_steps_;
    std::string kept_values_;
    std::size_t documents_ = 0;
    std::size_t line_start_ = 0;  // where the line being read starts
    // Where key_colon last looked for a plain key, and the ":" it found: read line by line, a
    // line is asked once whether it holds a key as a plain scalar's last line ends, and again
    // when it is read.
    std::size_t key_asked_at_ = npos;
    std::size_t key_colon_ = npos;
    // The last line whose end line_end_of searched for: from where, and its end.
    std::size_t line_start_known_ = 1;
    std::size_t line_end_known_ = 0;
};

}  // namespace

bool for_each_yaml_step(std::string_view text, const YamlStepUse& use) {
    if (!YamlStepReader(text, nullptr, Reading::documents).read()) return false;
    YamlStepReader(text, &use, Reading::documents).read();
    return true;
}

void for_each_yaml_line_step(std::string_view text, const YamlStepUse& use) {
    YamlStepReader(text, &use, Reading::lines).read();
}

bool for_each_yaml_entry(std::string_view text, const EntryUse& use) {
    // The names from the root to the node being read, and for each mapping or list open,
    // whether a key's name stands on them for it: it leaves with the collection.
    NameStack names;
    std::vector<bool> keyed;
    std::vector<bool> mappings;  // whether each collection open is a mapping
    const auto in_mapping = [&] { return !mappings.empty() && mappings.back(); };
    return for_each_yaml_step(text, [&](const YamlStep& step) {
        switch (step.meets) {
            case YamlMeets::mapping:
            case YamlMeets::list:
                keyed.push_back(in_mapping());
                mappings.push_back(step.meets == YamlMeets::mapping);
                break;
            case YamlMeets::end:
                mappings.pop_back();
                if (keyed.back()) names.pop();
                keyed.pop_back();
                break;
            case YamlMeets::key:
                if (step.form == ValueForm::quoted) {
                    names.push_decoded(std::string(step.value));
                } else {
                    names.push(step.value);
                }
                break;
            case YamlMeets::scalar:
                use(Entry{names.names(), step.value, step.place, step.spelled, step.form});
                if (in_mapping()) names.pop();
                break;
            case YamlMeets::nothing:
                if (in_mapping()) names.pop();
                break;
            case YamlMeets::document:
                break;
        }
    });
}

}  // namespace zolm::features::syntax
