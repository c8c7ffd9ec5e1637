#include "features/secrets/syntax/xml.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/character_references.hpp"
#include "base/scratch_room.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "features/secrets/forms/chars.hpp"

namespace zolm::features::syntax {

namespace {

using secret_forms::find_first_of;
using secret_forms::past_white_space;
using secret_forms::run_end;

constexpr std::size_t npos = std::string_view::npos;

// What closes a processing instruction, a comment and a CDATA section.
constexpr std::string_view kInstructionEnd = "?>";
constexpr std::string_view kCommentEnd = "-->";
constexpr std::string_view kSectionEnd = "]]>";
constexpr std::string_view kCloses[] = {kInstructionEnd, kCommentEnd, kSectionEnd};

// What an element's or an attribute's name is made of: a name's characters, ":" before a
// namespace's prefix, and any character past ASCII.
const auto kXmlNameBytes = secret_forms::byte_table([](unsigned char c) {
    return secret_forms::is_name_char(static_cast<char>(c)) || c == ':' || c >= 0x80;
});

bool is_xml_name_char(char c) {
    return kXmlNameBytes[static_cast<unsigned char>(c)];
}

bool is_namespace_declaration(std::string_view name) {
    return name == "xmlns" || name.starts_with("xmlns:");
}

bool is_blank_text(std::string_view text) {
    return trim(text).empty();
}

// Appends the character at `at` as a parser reads it: "\r\n" and "\r" as "\n", and in an
// attribute's value a tab or a line end as a blank.
void append_char(std::string_view text, std::size_t& at, std::string& out, bool attribute) {
    char c = text[at];
    if (c == '\r') {
        if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
        c = '\n';
    }
    if (attribute && (c == '\n' || c == '\t')) c = ' ';
    out += c;
}

// Whether a text reads as it is spelled: it holds no "\r", no reference where `references` says
// ("a&amp;b" reads "a&b"), and, in an attribute's value, no tab or line end. Any other is decoded.
bool reads_as_spelled(std::string_view text, bool references, bool attribute) {
    return std::ranges::none_of(text, [&](char c) {
        return c == '\r' || (references && c == '&') || (attribute && (c == '\n' || c == '\t'));
    });
}

void append_decoded(std::string_view text, std::string& out, bool attribute) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '&') {
            if (const auto reference = character_reference_at(text, at)) {
                append_utf8(out, reference->first);
                at += reference->second - 1;
                continue;
            }
        }
        append_char(text, at, out, attribute);
    }
}

// Reads a text's XML parts, as `XmlReading` says, for `use` (none for a reading that only checks
// that the text is a document).
class XmlPartReader {
  public:
    XmlPartReader(std::string_view text, XmlReading reading, XmlPartUse* use)
        : text_(text), view_(text), document_(reading == XmlReading::document), use_(use) {}
    ~XmlPartReader() { open_room_.room() = std::move(open_); }
    XmlPartReader(const XmlPartReader&) = delete;
    XmlPartReader& operator=(const XmlPartReader&) = delete;

    bool read() {
        std::size_t at = 0;
        if (document_) {
            at = past_white_space(text_, 0);
            if (at == text_.size() || text_[at] != '<') return false;
        }
        run_start_ = at;
        if (!read_markup(at) || !end_run(text_.size())) return false;
        if (document_) return element_seen_ && open_.empty();
        close_inside(0, {text_.size(), text_.size()});
        return true;
    }

  private:
    // Reads the markup of `view_` from `at` to its end.
    bool read_markup(std::size_t at) {
        while (at < view_.size()) {
            if (view_[at] != '<') {
                const std::size_t open = next_open(at);
                append_text(at, open);
                if (open == view_.size()) break;
                at = open;
            }
            at = read_markup_at(at);
            if (at == npos) return false;
        }
        return true;
    }

    // Where the first "<" at or after `at` stands; the view's size where none does. The eight
    // bytes at `at` are looked at first, as most runs of text between two tags are short.
    std::size_t next_open(std::size_t at) const {
        if (at + 8 <= view_.size()) {
            if (const std::uint64_t places = secret_forms::bytes_equal_to(view_, at, '<'))
                return at + static_cast<std::size_t>(std::countr_zero(places)) / 8;
            at += 8;
        }
        return std::min(view_.find('<', at), view_.size());
    }

    // Reads what starts at the "<" at `open`; gives where the reading goes on, npos where the text
    // is no document.
    std::size_t read_markup_at(std::size_t open) {
        const char mark = open + 1 < view_.size() ? view_[open + 1] : '\0';
        if (mark == '!') {
            const std::string_view rest = view_.substr(open);
            if (rest.starts_with("<![CDATA[")) return read_section(open);
            // What a comment holds is read in place once it is read as markup: its marks are
            // passed over.
            if (rest.starts_with("<!--"))
                return reading_held_ ? open + 4 : past_or_stray(open, 4, kCommentEnd, true);
            if (!document_) return stray(open);
            return past_document_type(open + 2);
        }
        if (mark == '?') return past_or_stray(open, 2, kInstructionEnd, false);
        const bool end_tag = mark == '/';
        const std::size_t name = open + (end_tag ? 2 : 1);
        const std::size_t name_end = run_end(view_, name, is_xml_name_char);
        if (name_end == name) return document_ ? npos : stray(open);
        if (!end_run(open)) return npos;
        const std::size_t at =
            end_tag ? read_end_tag(open, name_end) : read_start_tag(open, name_end);
        start_run(at);
        return at;
    }

    void start_run(std::size_t at) {
        run_start_ = at;
        run_spelled_ = {};
        run_is_decoded_ = false;
        run_holds_rest_ = false;
        content_ = {npos, npos};
    }

    // The first `end` (one of `kCloses`) at or after `from` in the view; npos where none stands.
    // Each close's last search is kept: a text of many comments or sections never closed is
    // searched once.
    std::size_t find_close(std::string_view end, std::size_t from) {
        const auto which =
            static_cast<std::size_t>(std::ranges::find(kCloses, end) - std::ranges::begin(kCloses));
        Span& last = last_closes_[which];  // searched from `first`, found at `second`
        if (last.first == npos || from < last.first || (last.second != npos && from > last.second))
            last = {from, view_.find(end, from)};
        return last.second;
    }

    // A CDATA section at `open`: its content is text of the run. A document's section closes;
    // anywhere, one never closed holds the rest of the text (the first such alone, as the others
    // stand inside it), and what a section holds is read as markup too: later where it closes,
    // in place where it does not or where it stands in what a comment or a section holds.
    std::size_t read_section(std::size_t open) {
        const std::size_t start = open + 9;
        const std::size_t close = find_close(kSectionEnd, start);
        if (document_) {
            if (close == npos || open_.empty()) return npos;
            append_lines(start, close);
            return close + 3;
        }
        if (close == npos) {
            if (!rest_held_as_section_) {
                append_lines(start, view_.size());
                run_holds_rest_ = true;
            }
            rest_held_as_section_ = true;
            return start;
        }
        append_lines(start, close);
        if (reading_held_) return start;
        hold_as_markup(start, close);
        return close + 3;
    }

    // Past the first `end` after the `skip` bytes that open a comment or a processing instruction
    // at `open`; where none closes it, a document is none, and anywhere else the "<" is text. What
    // a comment holds is read as markup later, anywhere (`held_is_markup`).
    std::size_t past_or_stray(std::size_t open, std::size_t skip, std::string_view end,
                              bool held_is_markup) {
        const std::size_t close = find_close(end, open + skip);
        if (close == npos) return document_ ? npos : stray(open);
        if (held_is_markup) hold_as_markup(open + skip, close);
        return close + end.size();
    }

    // Anywhere, keeps what a comment or a CDATA section holds from `from` to `to` to be read as
    // markup after its run, where it holds a "<".
    void hold_as_markup(std::size_t from, std::size_t to) {
        if (!document_ && !reading_held_ && view_.substr(from, to - from).find('<') != npos)
            held_.push_back({from, to});
    }

    // A "<" that starts no markup, anywhere: text, which starts a run of its own, as what stands
    // after markup gone wrong may be no text of the element ("<key>Db<Password</key>" holds "Db").
    std::size_t stray(std::size_t open) {
        end_run(open);
        start_run(open);
        append_text(open, open + 1);
        return open + 1;
    }

    // Past a document type's ">", its internal subset in "[ ]" included. Its "[" is looked for
    // only before that ">": a text of many declarations is read once.
    std::size_t past_document_type(std::size_t from) const {
        const auto close = view_.find('>', from);
        const auto subset = view_.substr(from, close - from).find('[');
        if (subset != npos) {
            const auto end = view_.find("]>", from + subset);
            return end == npos ? end : end + 2;
        }
        return close == npos ? close : close + 1;
    }

    // Ends the run of text at `end`, where a tag starts: gives it where it holds more than white
    // space, then reads what its comments and CDATA sections hold; false where a document's text
    // stands outside every element.
    bool end_run(std::size_t end) {
        return (content_.first == npos && held_.empty()) || give_run(end);
    }

    // What `end_run` does for a run that holds more than white space or markup to read: kept out
    // of line, as most runs hold neither and `end_run` is met at every tag.
    [[gnu::noinline]] bool give_run(std::size_t end) {
        if (content_.first != npos) {
            if (open_.empty()) {
                if (document_ && !is_blank_text(run_value())) return false;
            } else if (use_ != nullptr) {
                use_->text(
                    XmlText{run_value(), {run_start_, end}, {content_.first, content_.second}});
            }
        }
        read_held();
        return true;
    }

    // Reads as markup what the comments and CDATA sections of the run just ended hold, each on
    // its own.
    void read_held() {
        if (held_.empty()) return;
        const auto held = std::move(held_);
        held_.clear();
        reading_held_ = true;
        const std::string_view whole = view_;
        const bool rest_held = rest_held_as_section_;
        const auto last_closes = last_closes_;
        for (const Span& part : held) {
            rest_held_as_section_ = false;
            last_closes_.fill({npos, npos});
            view_ = whole.substr(0, part.second);
            start_run(part.first);
            read_markup(part.first);
            end_run(part.second);
        }
        view_ = whole;
        rest_held_as_section_ = rest_held;
        last_closes_ = last_closes;
        reading_held_ = false;
    }

    // An end tag whose name ends at `name_end`: a document's closes the element last opened, and
    // ends in ">"; anywhere else, it closes the innermost open element of its name and those open
    // inside it, or nothing, and its ">" may be missing.
    std::size_t read_end_tag(std::size_t open, std::size_t name_end) {
        const std::string_view name = view_.substr(open + 2, name_end - open - 2);
        const std::size_t close = past_white_space(view_, name_end);
        const bool closed = close < view_.size() && view_[close] == '>';
        if (document_ && (!closed || open_.empty() || open_.back() != name)) return npos;
        const std::size_t end = closed ? close + 1 : name_end;
        if (open_.empty()) return end;
        if (open_.back() != name) {
            // Anywhere, an end tag of another element than the last opened: one of its name may
            // be open further out, as counted from the first such end tag on.
            if (!open_counts_) {
                open_counts_.emplace();
                for (const std::string_view open_name : open_)
                    ++(*open_counts_)[open_name];
            }
            const auto found = open_counts_->find(name);
            if (found == open_counts_->end() || found->second == 0) return end;
            std::size_t depth = open_.size();
            while (open_[depth - 1] != name)
                --depth;
            close_inside(depth, {open, open});
        }
        pop({open, end});
        return end;
    }

    // Closes the elements open inside the first `depth`, innermost first, where `place` is.
    void close_inside(std::size_t depth, Span place) {
        while (open_.size() > depth)
            pop(place);
    }

    void pop(Span place) {
        const std::string_view name = open_.back();
        open_.pop_back();
        if (open_counts_) --(*open_counts_)[name];
        if (use_ != nullptr) use_->end(XmlEndTag{name, place});
    }

    // A start tag whose name ends at `name_end`: its attributes, then ">" or "/>".
    std::size_t read_start_tag(std::size_t open, std::size_t name_end) {
        if (document_ && open_.size() == kMostLevels) return npos;
        element_seen_ = true;
        const std::string_view name = view_.substr(open + 1, name_end - open - 1);
        attributes_.clear();
        std::size_t at = name_end;
        bool closes_itself = true;
        for (;;) {
            const std::size_t next = past_white_space(view_, at);
            if (next < view_.size() && view_[next] == '>') {
                closes_itself = false;
                at = next + 1;
                break;
            }
            if (next + 1 < view_.size() && view_[next] == '/' && view_[next + 1] == '>') {
                at = next + 2;
                break;
            }
            // An attribute, a blank before it.
            const std::size_t end = next == at ? npos : read_attribute(next);
            if (end == npos) {
                if (document_) return npos;
                // A tag gone wrong opens its element where a ">" ends it before any "<", else it
                // is cut short there.
                const std::size_t close = find_first_of(view_, next, '<', '>');
                if (close == view_.size() || view_[close] == '<') {
                    at = next;
                } else {
                    closes_itself = view_[close - 1] == '/';
                    at = close + 1;
                }
                break;
            }
            at = end;
        }
        if (!closes_itself) {
            open_.push_back(name);
            if (open_counts_) ++(*open_counts_)[name];
        }
        if (use_ != nullptr) {
            if (attribute_views_.size() < attributes_.size())
                attribute_views_.resize(attributes_.size());
            for (std::size_t i = 0; i < attributes_.size(); ++i) {
                const auto& [attribute, place, decoded] = attributes_[i];
                const std::string_view spelled =
                    view_.substr(place.first, place.second - place.first);
                attribute_views_[i] = {attribute, decoded ? values_[i] : spelled, place, spelled};
            }
            use_->start(XmlStartTag{name,
                                    std::span(attribute_views_).first(attributes_.size()),
                                    {open, at},
                                    closes_itself});
        }
        return at;
    }

    // An attribute that starts at `at`: its name, "=" and a value in quotes that holds no "<";
    // gives where it ends, npos where none stands there.
    std::size_t read_attribute(std::size_t at) {
        const std::size_t name_end = run_end(view_, at, is_xml_name_char);
        const std::size_t eq = past_white_space(view_, name_end);
        if (name_end == at || eq == view_.size() || view_[eq] != '=') return npos;
        const std::size_t quote = past_white_space(view_, eq + 1);
        if (quote == view_.size() || !secret_forms::is_quote(view_[quote])) return npos;
        const std::size_t close = find_first_of(view_, quote + 1, view_[quote], '<');
        if (close == view_.size() || view_[close] == '<') return npos;
        const std::string_view spelled = view_.substr(quote + 1, close - quote - 1);
        const bool decoded = use_ != nullptr && !reads_as_spelled(spelled, true, true);
        if (decoded) {
            if (values_.size() <= attributes_.size()) values_.resize(attributes_.size() + 1);
            std::string& value = values_[attributes_.size()];
            value.clear();
            append_decoded(spelled, value, true);
        }
        attributes_.push_back({view_.substr(at, name_end - at), {quote + 1, close}, decoded});
        return close + 1;
    }

    // Whether the run being read stands outside every element where no document is read: no
    // part gives it, and nothing checks it.
    bool is_text_outside_given() const { return !document_ && open_.empty(); }

    // Adds the text from `from` to `to` to the run, its references decoded.
    void append_text(std::size_t from, std::size_t to) {
        if (run_holds_rest_ || is_text_outside_given()) return;
        const std::string_view text = view_.substr(from, to - from);
        const std::string_view held = trim(text);
        if (held.empty()) {
            if (use_ != nullptr) add_to_run(text, true);
            return;
        }
        hold(from + static_cast<std::size_t>(held.data() - text.data()), held.size());
        add_to_run(text, true);
    }

    // Adds a CDATA section's content, from `from` to `to`, to the run, its line ends read as "\n".
    void append_lines(std::size_t from, std::size_t to) {
        if (run_holds_rest_ || is_text_outside_given()) return;
        const std::string_view text = view_.substr(from, to - from);
        if (const std::string_view held = trim(text); !held.empty())
            hold(from + static_cast<std::size_t>(held.data() - text.data()), held.size());
        add_to_run(text, false);
    }

    // Adds a piece of text to the run, references decoded where `references` says: the run stays
    // a view of the text while it is one piece that reads as spelled, and is decoded into `run_`
    // from the first piece that is not.
    void add_to_run(std::string_view piece, bool references) {
        if (piece.empty()) return;
        if (!run_is_decoded_) {
            if (run_spelled_.empty() && reads_as_spelled(piece, references, false)) {
                run_spelled_ = piece;
                return;
            }
            run_.assign(run_spelled_);
            run_is_decoded_ = true;
        }
        if (references) {
            append_decoded(piece, run_, false);
            return;
        }
        for (std::size_t at = 0; at < piece.size(); ++at)
            append_char(piece, at, run_, false);
    }

    std::string_view run_value() const { return run_is_decoded_ ? run_ : run_spelled_; }

    // Widens what the run holds to the `size` bytes at `at`.
    void hold(std::size_t at, std::size_t size) {
        if (content_.first == npos) content_.first = at;
        content_.second = std::max(content_.second == npos ? 0 : content_.second, at + size);
    }

    std::string_view text_;
    std::string_view view_;  // the text read now: all of it, or up to a comment's end
    bool document_;
    XmlPartUse* use_;
    bool element_seen_ = false;
    // The elements open, as their tags name them, in room the thread lends, taken while the text
    // is read and given back after: a text of many elements never closed grows a long stack at
    // every reading.
    ScratchRoom<std::vector<std::string_view>> open_room_;
    std::vector<std::string_view> open_ = std::move(open_room_.room());
    // How many of each name are open, kept from the first end tag of another element than the
    // last opened on.
    std::optional<std::unordered_map<std::string_view, std::size_t>> open_counts_;
    std::size_t run_start_ = 0;     // where the run of text being read started
    std::string_view run_spelled_;  // that run, while it reads as spelled
    std::string run_;               // else that run, decoded
    bool run_is_decoded_ = false;
    Span content_{npos, npos};  // what it holds, none yet
    std::vector<Span> held_;    // what its comments and CDATA sections hold, anywhere
    bool reading_held_ = false;
    bool rest_held_as_section_ = false;  // a section never closed holds the rest of the view
    bool run_holds_rest_ = false;        // it stands in the run being read
    std::array<Span, std::size(kCloses)> last_closes_ = {
        {{npos, npos}, {npos, npos}, {npos, npos}}};
    // The last start tag's attributes: names, places and whether their values are decoded, those
    // values, each at its attribute's index, and all as views.
    struct ReadAttribute {
        std::string_view name;
        Span place;
        bool decoded;
    };
    std::vector<ReadAttribute> attributes_;
    std::vector<std::string> values_;
    std::vector<XmlAttribute> attribute_views_;
};

// Gives a document's values as entries, under their names.
class EntryGiver : public XmlPartUse {
  public:
    EntryGiver(std::string_view text, const EntryUse& use) : text_(text), use_(use) {}

    void start(const XmlStartTag& tag) override {
        names_.push(xml_local_name(tag.name));
        for (const XmlAttribute& attribute : tag.attributes) {
            if (is_namespace_declaration(attribute.name)) continue;
            names_.push(xml_local_name(attribute.name));
            use_(Entry{names_.names(), attribute.value, attribute.place, attribute.spelled,
                       ValueForm::attribute});
            names_.pop();
        }
        if (tag.closes_itself) names_.pop();
    }
    void text(const XmlText& text) override {
        if (is_blank_text(text.value)) return;
        use_(Entry{names_.names(), text.value, text.place,
                   text_.substr(text.place.first, text.place.second - text.place.first),
                   ValueForm::text});
    }
    void end(const XmlEndTag&) override { names_.pop(); }

  private:
    std::string_view text_;
    const EntryUse& use_;
    NameStack names_;
};

}  // namespace

bool read_xml_parts(std::string_view text, XmlReading reading, XmlPartUse& use) {
    if (reading == XmlReading::document && !XmlPartReader(text, reading, nullptr).read())
        return false;
    return XmlPartReader(text, reading, &use).read();
}

std::string_view xml_local_name(std::string_view name) {
    const auto colon = name.rfind(':');
    return colon == npos ? name : name.substr(colon + 1);
}

bool for_each_xml_entry(std::string_view text, const EntryUse& use) {
    EntryGiver giver(text, use);
    return read_xml_parts(text, XmlReading::document, giver);
}

}  // namespace zolm::features::syntax
