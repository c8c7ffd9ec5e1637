#pragma once
// A setting's value read percent-decoded too, as the secret rule reads it (`secret_setting`): a
// connection string or an address percent-encoded inside it holds its secrets under its escapes
// ("mssql+pyodbc:///?odbc_connect=Driver%3D%7BODBC+Driver+18+for+SQL+Server%7D%3BPwd%3DQw8%21eRt5
// Yu%3B", "returnUrl=%2Fexport%3Fcode%3D...", an Event Grid token's "s=" after "r=" and "e=").

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/replace_spans.hpp"
#include "base/scratch_text.hpp"

namespace zolm::features::secret_forms {

// A text decoded once as a form's value is ("%3D" as "=", "+" as a blank), with where its
// escapes' characters stand in it, so that what the readers find in the decoded text maps back
// onto the text as it is written. Decoded in one pass, where the text holds an escape; a place
// maps back by the count of escapes before it, read in one look-up.
class PercentDecoded {
  public:
    explicit PercentDecoded(std::string_view text);

    // Whether the text holds a percent escape ("%" and two hex digits): else it is not decoded,
    // as it would hold nothing new but blanks for its "+".
    bool holds_escapes() const { return escapes_; }
    const std::string& text() const { return decoded_.text(); }
    // The written text with each escape's hex digits as "%" ("%3A" as "%%%"), its places those of
    // the written text: what an escape holds is read in the decoded text, and the hex digits of
    // one are no part of what stands beside it ("%3Asb-orders" is no token "3Asb-orders").
    const std::string& without_escapes() const { return blanked_.text(); }
    // The stretch of the written text that a stretch of the decoded text came from, each decoded
    // character standing for its escape whole ("%21" for "!").
    Span written(Span decoded) const { return {written(decoded.first), written(decoded.second)}; }

  private:
    // 64 decoded characters: how many escapes stand before them, and a bit for each of them that
    // an escape gave (bit k for the block's k-th character).
    struct Block {
        std::size_t escapes_before = 0;
        std::uint64_t escapes = 0;
    };

    // Where the decoded character at `at` starts in the written text (the written text's size
    // for the decoded text's): 2 more for each escape before it.
    std::size_t written(std::size_t at) const;

    ScratchText decoded_;
    ScratchText blanked_;
    // The decoded text's blocks, one more than it fills: a text of escapes keeps a quarter of a
    // byte for each of its characters, not 8 bytes for each escape.
    std::vector<Block> blocks_;
    bool escapes_ = false;
};

}  // namespace zolm::features::secret_forms
