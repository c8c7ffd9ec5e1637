#include "base/character_references.hpp"

#include <algorithm>
#include <array>

#include "base/text.hpp"

namespace zolm {

namespace {

struct NamedCharacter {
    std::string_view name;
    char32_t character;
};

// HTML 4's names (Latin-1, the special characters, the symbols and Greek letters), "apos" with
// them; sorted by name for the look-ups below.
constexpr auto kNamedCharacters = [] {
    std::array<NamedCharacter, 253> names{{
        {"quot", 34},     {"amp", 38},      {"apos", 39},      {"lt", 60},        {"gt", 62},
        {"nbsp", 160},    {"iexcl", 161},   {"cent", 162},     {"pound", 163},    {"curren", 164},
        {"yen", 165},     {"brvbar", 166},  {"sect", 167},     {"uml", 168},      {"copy", 169},
        {"ordf", 170},    {"laquo", 171},   {"not", 172},      {"shy", 173},      {"reg", 174},
        {"macr", 175},    {"deg", 176},     {"plusmn", 177},   {"sup2", 178},     {"sup3", 179},
        {"acute", 180},   {"micro", 181},   {"para", 182},     {"middot", 183},   {"cedil", 184},
        {"sup1", 185},    {"ordm", 186},    {"raquo", 187},    {"frac14", 188},   {"frac12", 189},
        {"frac34", 190},  {"iquest", 191},  {"Agrave", 192},   {"Aacute", 193},   {"Acirc", 194},
        {"Atilde", 195},  {"Auml", 196},    {"Aring", 197},    {"AElig", 198},    {"Ccedil", 199},
        {"Egrave", 200},  {"Eacute", 201},  {"Ecirc", 202},    {"Euml", 203},     {"Igrave", 204},
        {"Iacute", 205},  {"Icirc", 206},   {"Iuml", 207},     {"ETH", 208},      {"Ntilde", 209},
        {"Ograve", 210},  {"Oacute", 211},  {"Ocirc", 212},    {"Otilde", 213},   {"Ouml", 214},
        {"times", 215},   {"Oslash", 216},  {"Ugrave", 217},   {"Uacute", 218},   {"Ucirc", 219},
        {"Uuml", 220},    {"Yacute", 221},  {"THORN", 222},    {"szlig", 223},    {"agrave", 224},
        {"aacute", 225},  {"acirc", 226},   {"atilde", 227},   {"auml", 228},     {"aring", 229},
        {"aelig", 230},   {"ccedil", 231},  {"egrave", 232},   {"eacute", 233},   {"ecirc", 234},
        {"euml", 235},    {"igrave", 236},  {"iacute", 237},   {"icirc", 238},    {"iuml", 239},
        {"eth", 240},     {"ntilde", 241},  {"ograve", 242},   {"oacute", 243},   {"ocirc", 244},
        {"otilde", 245},  {"ouml", 246},    {"divide", 247},   {"oslash", 248},   {"ugrave", 249},
        {"uacute", 250},  {"ucirc", 251},   {"uuml", 252},     {"yacute", 253},   {"thorn", 254},
        {"yuml", 255},    {"OElig", 338},   {"oelig", 339},    {"Scaron", 352},   {"scaron", 353},
        {"Yuml", 376},    {"fnof", 402},    {"circ", 710},     {"tilde", 732},    {"Alpha", 913},
        {"Beta", 914},    {"Gamma", 915},   {"Delta", 916},    {"Epsilon", 917},  {"Zeta", 918},
        {"Eta", 919},     {"Theta", 920},   {"Iota", 921},     {"Kappa", 922},    {"Lambda", 923},
        {"Mu", 924},      {"Nu", 925},      {"Xi", 926},       {"Omicron", 927},  {"Pi", 928},
        {"Rho", 929},     {"Sigma", 931},   {"Tau", 932},      {"Upsilon", 933},  {"Phi", 934},
        {"Chi", 935},     {"Psi", 936},     {"Omega", 937},    {"alpha", 945},    {"beta", 946},
        {"gamma", 947},   {"delta", 948},   {"epsilon", 949},  {"zeta", 950},     {"eta", 951},
        {"theta", 952},   {"iota", 953},    {"kappa", 954},    {"lambda", 955},   {"mu", 956},
        {"nu", 957},      {"xi", 958},      {"omicron", 959},  {"pi", 960},       {"rho", 961},
        {"sigmaf", 962},  {"sigma", 963},   {"tau", 964},      {"upsilon", 965},  {"phi", 966},
        {"chi", 967},     {"psi", 968},     {"omega", 969},    {"thetasym", 977}, {"upsih", 978},
        {"piv", 982},     {"ensp", 8194},   {"emsp", 8195},    {"thinsp", 8201},  {"zwnj", 8204},
        {"zwj", 8205},    {"lrm", 8206},    {"rlm", 8207},     {"ndash", 8211},   {"mdash", 8212},
        {"lsquo", 8216},  {"rsquo", 8217},  {"sbquo", 8218},   {"ldquo", 8220},   {"rdquo", 8221},
        {"bdquo", 8222},  {"dagger", 8224}, {"Dagger", 8225},  {"bull", 8226},    {"hellip", 8230},
        {"permil", 8240}, {"prime", 8242},  {"Prime", 8243},   {"lsaquo", 8249},  {"rsaquo", 8250},
        {"oline", 8254},  {"frasl", 8260},  {"euro", 8364},    {"image", 8465},   {"weierp", 8472},
        {"real", 8476},   {"trade", 8482},  {"alefsym", 8501}, {"larr", 8592},    {"uarr", 8593},
        {"rarr", 8594},   {"darr", 8595},   {"harr", 8596},    {"crarr", 8629},   {"lArr", 8656},
        {"uArr", 8657},   {"rArr", 8658},   {"dArr", 8659},    {"hArr", 8660},    {"forall", 8704},
        {"part", 8706},   {"exist", 8707},  {"empty", 8709},   {"nabla", 8711},   {"isin", 8712},
        {"notin", 8713},  {"ni", 8715},     {"prod", 8719},    {"sum", 8721},     {"minus", 8722},
        {"lowast", 8727}, {"radic", 8730},  {"prop", 8733},    {"infin", 8734},   {"ang", 8736},
        {"and", 8743},    {"or", 8744},     {"cap", 8745},     {"cup", 8746},     {"int", 8747},
        {"there4", 8756}, {"sim", 8764},    {"cong", 8773},    {"asymp", 8776},   {"ne", 8800},
        {"equiv", 8801},  {"le", 8804},     {"ge", 8805},      {"sub", 8834},     {"sup", 8835},
        {"nsub", 8836},   {"sube", 8838},   {"supe", 8839},    {"oplus", 8853},   {"otimes", 8855},
        {"perp", 8869},   {"sdot", 8901},   {"lceil", 8968},   {"rceil", 8969},   {"lfloor", 8970},
        {"rfloor", 8971}, {"lang", 10216},  {"rang", 10217},   {"loz", 9674},     {"spades", 9824},
        {"clubs", 9827},  {"hearts", 9829}, {"diams", 9830},
    }};
    std::ranges::sort(names, {}, &NamedCharacter::name);
    return names;
}();

constexpr std::size_t kLongestName = 8;  // "thetasym"
constexpr char32_t kLastCharacter = 0x10FFFF;

bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

// The first name that does not sort before `start`: the one it begins, if any does.
const NamedCharacter* first_name_from(std::string_view start) {
    return std::ranges::lower_bound(kNamedCharacters, start, {}, &NamedCharacter::name);
}

bool begins_a_name(std::string_view start) {
    const auto* found = first_name_from(start);
    return found != kNamedCharacters.end() && found->name.starts_with(start);
}

std::optional<char32_t> named_character(std::string_view name) {
    const auto* found = first_name_from(name);
    if (found == kNamedCharacters.end() || found->name != name) return std::nullopt;
    return found->character;
}

// The character the digits from `at` on name (decimal or hexadecimal) and where they end; none
// when there are no digits or they name more than U+10FFFF. Reads every digit, however many
// leading zeros there are.
std::optional<std::pair<char32_t, std::size_t>> number_at(std::string_view text, std::size_t at,
                                                          bool hexadecimal) {
    const char32_t base = hexadecimal ? 16 : 10;
    char32_t value = 0;
    std::size_t end = at;
    for (; end < text.size(); ++end) {
        const int digit = hexadecimal                   ? hex_digit_value(text[end])
                          : is_decimal_digit(text[end]) ? text[end] - '0'
                                                        : -1;
        if (digit < 0) break;
        // Past the last character it stays past it; the digits are still read to their end.
        if (value <= kLastCharacter) value = value * base + static_cast<char32_t>(digit);
    }
    if (end == at || value > kLastCharacter) return std::nullopt;
    return std::pair{value, end};
}

}  // namespace

std::optional<std::pair<char32_t, std::size_t>> character_reference_at(std::string_view text,
                                                                       std::size_t at) {
    if (text[at] != '&') return std::nullopt;
    std::size_t next = at + 1;
    if (next < text.size() && text[next] == '#') {
        ++next;
        const bool hexadecimal = next < text.size() && (text[next] == 'x' || text[next] == 'X');
        if (hexadecimal) ++next;
        const auto number = number_at(text, next, hexadecimal);
        if (!number) return std::nullopt;
        const auto [character, end] = *number;
        const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
        if (end >= text.size() || text[end] != ';' || character == 0 || surrogate) {
            return std::nullopt;
        }
        return std::pair{character, end + 1 - at};
    }
    std::size_t end = next;
    while (end < text.size() && end - next <= kLongestName && is_ascii_alnum(text[end]))
        ++end;
    if (end >= text.size() || text[end] != ';') return std::nullopt;
    const auto character = named_character(text.substr(next, end - next));
    if (!character) return std::nullopt;
    return std::pair{*character, end + 1 - at};
}

std::size_t cut_reference_start(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && is_ascii_alnum(text[start - 1]))
        --start;
    const std::string_view run = text.substr(start);
    if (start >= 1 && text[start - 1] == '&') return begins_a_name(run) ? start - 1 : text.size();
    if (start < 2 || text[start - 1] != '#' || text[start - 2] != '&') return text.size();
    const bool hexadecimal = run.starts_with('x') || run.starts_with('X');
    const auto digits = run.substr(hexadecimal ? 1 : 0);
    const bool all_digits = std::ranges::all_of(digits, [hexadecimal](char c) {
        return hexadecimal ? hex_digit_value(c) >= 0 : is_decimal_digit(c);
    });
    return all_digits ? start - 2 : text.size();
}

}  // namespace zolm
