#pragma once
// YAML read once into the steps a reader meets in order (a mapping or a list opening, a key, a
// scalar, a collection closing), its scalars decoded as a YAML parser hands them to a program:
// quotes' escapes undone, lines folded, block scalars kept or folded as their header says. The
// request tester reads whole documents into entries (entries.hpp); App Settings reads any text,
// taking the lines that read as YAML.

#include <memory>
#include <string_view>
#include <type_traits>

#include "features/secrets/syntax/entries.hpp"

namespace zolm::features::syntax {

// What a YAML reader meets.
enum class YamlMeets {
    mapping,   // a mapping opens: its first key follows
    list,      // a list opens: its first item follows
    end,       // the innermost mapping or list open closes
    key,       // a mapping's key, decoded: its value's node follows
    scalar,    // a scalar, decoded
    nothing,   // a node that holds no value: a key's or an item's empty value, or an alias
    document,  // a document ends at a "---" or "..." line, all it held closed
};

// One step of a reading. `{db: {password: "Pa55\"w0rd"}}` gives: mapping, key "db", mapping,
// key "password", scalar `Pa55"w0rd` spelled `Pa55\"w0rd`, end, end.
// A key is followed by exactly one node: a scalar, a nothing, or a mapping or list with all it
// holds up to its end; so is a list's "-".
struct YamlStep {
    YamlMeets meets = YamlMeets::scalar;
    // For a key or a scalar: its decoded text (a view that lasts for the call alone), where its
    // spelling stands (quotes left out) and that spelling, and its form (quoted, bare, block).
    // For a mapping or a list, where it opens, and for an end, where it closes: a flow
    // collection's bracket ("{", "]"), empty for a block one (its first key's or "-"'s place;
    // where a block collection ends, nowhere).
    std::string_view value;
    Span place;
    std::string_view spelled;
    ValueForm form = ValueForm::bare;
    // For a key or a scalar: where the line its spelling starts on ends ("\r", "\n" or the
    // text's end), so that what comes after it on that line is read without looking for it.
    std::size_t line_end = 0;
    // How far in its line a step of a block mapping or list stands (a mapping's or list's first
    // key or "-", a key, a scalar's first line); a tab counts one, as a blank does. -1 inside a
    // flow collection.
    long column = 0;
};

// What is called with each step: a reference to a callable that outlives the reading (a lambda
// passed to it), called through one pointer, as a reading calls it for each of its many steps.
class YamlStepUse {
  public:
    template <typename Use>
    requires(!std::is_same_v<std::remove_cvref_t<Use>, YamlStepUse> &&
             std::is_invocable_v<Use&, const YamlStep&>)
        YamlStepUse(Use&& use)  // NOLINT(google-explicit-constructor): a lambda is passed as one
        : use_(const_cast<void*>(static_cast<const void*>(std::addressof(use)))),
          call_([](void* use, const YamlStep& step) {
              (*static_cast<std::remove_reference_t<Use>*>(use))(step);
          }) {}

    void operator()(const YamlStep& step) const { call_(use_, step); }

  private:
    void* use_;
    void (*call_)(void* use, const YamlStep& step);
};

// Calls `use` with each step of a YAML text of whole documents (one, or several after "---"),
// in order, and gives true:
// - plain scalars, their lines folded ("a\n  b" is "a b", a blank line between them a "\n"),
//   a comment after a blank left out;
// - single-quoted ("'Sup3r''Secret'" is "Sup3r'Secret") and double-quoted scalars, their escapes
//   undone ("\"", "\\", "\n", "\t", "\xHH", "\uHHHH", "\UHHHHHHHH", "\N", "\_", "\L", "\P", an
//   escaped line end) and their lines folded;
// - block scalars, literal ("|") and folded (">"), with their chomping ("-", "+") and
//   indentation indicators;
// in block mappings and lists, and in flow mappings and lists ("{app: orders}", "[a, 'b']").
// Keys are decoded as scalars are; a key's empty value and an alias ("*base") are nothing,
// anchors and tags none of a step. Gives false, having called nothing, where the text is not
// such a document: each document's root a block mapping, a block list or a flow collection (a
// text of prose is a YAML scalar, but no document this reader takes); complex keys ("? "), a flow
// collection or a multi-line scalar as a key, a tab in indentation, or nesting deeper than
// kMostLevels. Two passes over the text: one that reads it, one that calls `use`.
bool for_each_yaml_step(std::string_view text, const YamlStepUse& use);

// Calls `use` with the steps of the lines of any text that read as YAML, in one pass, as a
// setting's value mixes them with other lines (a note with a few "key: value" lines). A line
// that does not read as YAML where it stands (prose, a key less far in than any open mapping's)
// closes every mapping and list open and is read again as the first line of a new root; one
// that reads as no YAML there either is skipped. Unlike whole documents: a tab indents as a
// blank does; a root may stand at any column, and be a scalar's line alone (none is given); a
// plain value runs over a ": " to its line's end or comment ("note: a: b" gives "a: b"); a
// quoted scalar and a flow collection close on the line they open on, else their line reads as
// plain text. Each line is read once.
void for_each_yaml_line_step(std::string_view text, const YamlStepUse& use);

// Calls `use` with each scalar of a YAML text of whole documents (`for_each_yaml_step`) as an
// entry, under the keys that lead to it (a list's items under the key of the list); gives false,
// having called nothing, where the text is no such document.
bool for_each_yaml_entry(std::string_view text, const EntryUse& use);

}  // namespace zolm::features::syntax
