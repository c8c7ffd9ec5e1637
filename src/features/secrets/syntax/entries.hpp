#pragma once
// What a reader of a syntax (JSON, YAML, XML) gives for each value of a document: an entry. The
// request tester takes each entry's value and its spelling as texts a server may echo; the names
// say what the value is.

#include <cstddef>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/replace_spans.hpp"

namespace zolm::features::syntax {

// How a value stands in its document: in quotes (a JSON or YAML string), bare (a JSON number or
// word, a YAML plain scalar), as a YAML block scalar ("|", ">"), as an XML element's text or as an
// XML attribute's value.
enum class ValueForm { quoted, bare, block, text, attribute };

// One value of a document.
// `{"db": {"password": "Pa55\"w0rd"}}` gives names {"db", "password"}, value `Pa55"w0rd`, and
// spelled `Pa55\"w0rd`, the text between the quotes at `place`.
struct Entry {
    // The names from the document's root to the value, the innermost last: members' and keys'
    // names, elements' and attributes' local names (no namespace prefix). An array's or a list's
    // items stand under the name of what holds them.
    std::span<const std::string_view> names;
    // The value as a parser hands it to a program: escapes and references undone, lines folded.
    std::string_view value;
    // Where the value's spelling stands in the text (its quotes left out), and that spelling.
    Span place;
    std::string_view spelled;
    ValueForm form = ValueForm::bare;
};

// Called with each entry; the entry's views last for the call alone.
using EntryUse = std::function<void(const Entry&)>;

// A document without the byte-order mark that some editors save before it ("\xEF\xBB\xBF{...}"
// gives "{...}"); the text as it is where none starts it.
inline std::string_view without_byte_order_mark(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

// How deep a document may nest (objects, arrays, mappings, lists, elements): a document nested
// deeper is not read.
inline constexpr std::size_t kMostLevels = 512;

// The names from the root to where a reader stands: each a view of the text, or of a copy the
// stack keeps while the name is on it (a name decoded from its escapes). A name is decoded once
// whatever stands below it.
class NameStack {
  public:
    void push(std::string_view name) {
        names_.push_back(name);
        kept_.push_back(false);
    }
    void push_decoded(std::string name) {
        decoded_.push_back(std::move(name));
        names_.push_back(decoded_.back());
        kept_.push_back(true);
    }
    void pop() {
        if (kept_.back()) decoded_.pop_back();
        names_.pop_back();
        kept_.pop_back();
    }
    void clear() {
        while (!names_.empty())
            pop();
    }
    std::size_t size() const { return names_.size(); }
    std::span<const std::string_view> names() const { return names_; }

  private:
    std::vector<std::string_view> names_;
    std::vector<bool> kept_;
    // A deque keeps each name where it is while others are pushed and popped.
    std::deque<std::string> decoded_;
};

// Reads a text with `read(use)` (`use` a pointer, none for a reading that calls nothing; true
// where the whole text is of the syntax) once calling nothing, and where the text is of the
// syntax, once more calling `use`; false, having called nothing, where it is not.
template <typename Read>
bool read_entries_if_whole(Read read, const EntryUse& use) {
    if (!read(nullptr)) return false;
    read(&use);
    return true;
}

}  // namespace zolm::features::syntax
