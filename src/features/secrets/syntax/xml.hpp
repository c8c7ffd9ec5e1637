#pragma once
// XML read as a parser meets it, in order: start tags, runs of text and end tags (its parts). Two
// readings share the reader: a whole document, as the request tester takes a body, and XML
// wherever it stands in a text, as a setting's value holds it. The entries of a document
// (entries.hpp) are read from its parts.

#include <span>
#include <string_view>

#include "base/replace_spans.hpp"
#include "features/secrets/syntax/entries.hpp"

namespace zolm::features::syntax {

// An attribute of a start tag: its name as written, namespace prefix included ("wsse:Type"); its
// value as a parser hands it over, character references decoded ("&amp;", "&#38;", "&#x26;",
// HTML's names, "&eacute;") and each raw tab or line end read as a blank; and where that value's
// spelling stands, between its quotes.
struct XmlAttribute {
    std::string_view name;
    std::string_view value;
    Span place;
    std::string_view spelled;
};

// A start tag: its element's name as written ("wsse:Password"), its attributes, where it stands
// from its "<" to past its ">", and whether it closes itself ("<add key='a' value='b'/>").
struct XmlStartTag {
    std::string_view name;
    std::span<const XmlAttribute> attributes;
    Span place;
    bool closes_itself = false;
};

// A run of text inside an element, between two tags: its value as a parser hands it over
// (references decoded, CDATA sections' content as it stands, comments and processing
// instructions left out, line ends read as "\n"); where it stands, from the tag before it to the
// tag after it; and where what it holds stands, from the first to the last character that is no
// white space of its text and its CDATA sections' content (" <![CDATA[s3cret]]> " holds
// "s3cret"). A run whose spelling is white space alone, comments aside, is none.
struct XmlText {
    std::string_view value;
    Span place;
    Span content;
};

// The end of an element: the name its start tag gave it, and where its end tag stands; an element
// that an outer element's end tag or the text's end closes ends where that happens, an empty
// place.
struct XmlEndTag {
    std::string_view name;
    Span place;
};

// What a reading of XML calls with its parts, in the order they stand in the text. Each start tag
// of an element that does not close itself is followed, later, by its end; the parts' views last
// for the call alone, but their names and places are views and places of the text read.
class XmlPartUse {
  public:
    virtual ~XmlPartUse() = default;
    virtual void start(const XmlStartTag& tag) = 0;
    virtual void text(const XmlText& text) = 0;
    virtual void end(const XmlEndTag& tag) = 0;
};

// How a text is read as XML:
// - `document`: a whole well-formed document. The text is white space, then "<"; each "<" starts
//   a tag, a declaration, a comment, a processing instruction or a CDATA section; each end tag
//   closes the element last opened, by its name; every element is closed, no text but white
//   space stands outside them, an attribute's value holds no "<", and it nests no deeper than
//   kMostLevels. A text that is no such document is not read.
// - `anywhere`: XML wherever it stands in a text, as an app's configuration or a log quotes it:
//   text around elements, several roots, an end tag that closes nothing (skipped), elements never
//   closed (closed at the text's end), a tag gone wrong (a bare word, a value without quotes:
//   its attributes read up to there) that still ends in ">" before any "<" ("<value x=>"), or
//   else is cut short there and closes itself, a "<" that starts no markup (text, in a run of
//   its own: "<key>Db<Password</key>" holds "Db" and "<Password").
//   What a comment or a CDATA section holds is read as markup too, after the run it stands in,
//   since a value commented out or a document kept in a section is still written there
//   ("<!-- <password>...</password> -->"); an end tag needs no ">" after its name.
enum class XmlReading { document, anywhere };

// Reads the text as XML, calling `use` with each part, and gives true; a `document` reading gives
// false, having called nothing, where the text is no document (so it reads the text twice). Names
// are made of letters, digits, "_", "-", ".", ":" and any byte past ASCII; a "&" that starts no
// reference stands for itself. Linear in the text: each byte is read once as markup, and once more
// where a comment or a CDATA section holds it.
bool read_xml_parts(std::string_view text, XmlReading reading, XmlPartUse& use);

// A name without its namespace's prefix: "wsse:Password" is "Password".
std::string_view xml_local_name(std::string_view name);

// Calls `use` with each value of an XML document, read as a `document`, in order, and gives true:
// - each attribute's value under the local names of the elements that hold it and its own;
//   namespaces' declarations ("xmlns", "xmlns:wsse") give none;
// - each run of an element's text under the elements' local names; a run of white space alone,
//   decoded, gives none.
// Gives false, having called nothing, where the text is no document.
bool for_each_xml_entry(std::string_view text, const EntryUse& use);

}  // namespace zolm::features::syntax
