#pragma once
// The values of an XML body (a SOAP envelope, a WS-Security header, a payload of elements), read as
// an XML parser gives them to a server: each character reference decoded, so that what a server
// echoes of them decoded ("The value 'Ab1&Cd2<Ef3>Gh4' is not valid for Password.") is known,
// and the markup (names, namespaces, the declaration) left out, since it is no value.

#include <string_view>

#include "features/api_test/request_body_values.hpp"

namespace zolm::features {

// Calls `use` with each value of an XML document and gives true:
// - each run of an element's text between its tags, without the white space around it, its
//   character references decoded ("&amp;", "&#38;", "&#x26;", "&eacute;"), under the element's
//   name without its namespace's prefix ("Password" for "wsse:Password");
// - a CDATA section's content as it stands, under the same name;
// - each attribute's value, decoded, under the attribute's name without its prefix; a "value"
//   attribute's under its element's name (`<password value="..."/>`).
// The names, the namespaces' declarations ("xmlns", "xmlns:wsse"), the XML declaration ("version",
// "encoding"), processing instructions, comments and a document type give none. Gives false,
// having called nothing, where the text is no such document: it starts with "<", each "<" starts
// a tag, a declaration, a comment or a CDATA section, each end tag closes an element, every
// element is closed and no text stands outside them. Two passes over the text: one that reads it,
// one that calls `use`.
bool for_each_xml_value(std::string_view text, const BodyValueUse& use);

}  // namespace zolm::features
