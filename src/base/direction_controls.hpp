#pragma once
// Outside text (names, message bodies, answers) as the page shows it: each explicit direction
// control in it (the embeddings, overrides and isolates U+202A-U+202E and U+2066-U+2069) is
// replaced by a visible mark naming it, such as "⟨U+202E⟩", so a name reads as it is stored
// instead of being drawn reversed. Right-to-left letters themselves are left alone, and so are
// the implicit marks (U+200E, U+200F, U+061C), which reorder nothing around them.
//
// For display only: a value the program sends on (to an input, to Azure) keeps its text.

#include <string>

namespace zolm {

std::string show_direction_controls(std::string text);

}  // namespace zolm
