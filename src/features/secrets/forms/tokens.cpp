#include "features/secrets/forms/tokens.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/token_marks.hpp"

namespace zolm::features::secret_forms {

namespace {

// The kinds of letters and digits; a character of none of them is of kOther.
enum Kind : unsigned char { kOther, kCapital, kSmall, kDigit };

// What a character is to a token: its kind, whether it is a hex digit, and whether it is a token
// character (letters, digits and "+", "/", "=", "_", "-", ".", "~").
struct CharClass {
    Kind kind = kOther;
    bool hex_digit = false;
    bool token = false;
};

// Every character of a text is looked up once, by byte.
constexpr auto kCharClasses = [] {
    std::array<CharClass, 256> table{};
    for (const char c : std::string_view("+/=_-.~"))
        table[static_cast<unsigned char>(c)].token = true;
    for (std::size_t c = '0'; c <= '9'; ++c)
        table[c] = {kDigit, true, true};
    for (std::size_t c = 'A'; c <= 'Z'; ++c) {
        table[c] = {kCapital, c <= 'F', true};
        table[c - 'A' + 'a'] = {kSmall, c <= 'F', true};
    }
    return table;
}();

const CharClass& class_of(char c) {
    return kCharClasses[static_cast<unsigned char>(c)];
}

// The token characters a run is read over, by byte: all but "=", which parts or ends one
// (`token_run_end`).
constexpr auto kRunBytes =
    byte_table([](unsigned char c) { return kCharClasses[c].token && c != '='; });

// The fewest letters and digits of a key in hex digits or of an access token in small letters and
// digits: a word as long, with a digit, is a key whatever it is built of.
constexpr std::size_t kShortestKeyWord = 32;

// The fewest characters of a random token that stands alone.
constexpr std::size_t kShortestToken = 20;

// The fewest characters of a run of token characters that may hold a token its issuer marked: an
// AWS key id a character short ("AKIA" and 15) is shorter than a random token.
constexpr std::size_t kShortestMarkedRun = 19;

// Where the part of a word of letters and digits that starts at `start` ends, as a name's words
// are parted (`starts_name_part`): a run of digits, a capital and the small letters after it, small
// letters, or a run of capitals but for its last where a small letter follows it ("US" and "Linux"
// in "USLinux"). Each part is read once, not each character asked where it stands.
std::size_t name_part_end(std::string_view word, std::size_t start) {
    if (is_digit(word[start])) return run_end(word, start, is_digit);
    if (is_lower(word[start])) return run_end(word, start, is_lower);
    if (start + 1 < word.size() && is_lower(word[start + 1]))
        return run_end(word, start + 1, is_lower);
    const std::size_t capitals = run_end(word, start, is_upper);
    return capitals < word.size() && is_lower(word[capitals]) ? capitals - 1 : capitals;
}

// Calls `part` with each part of a word of letters and digits, as a name's words are parted
// (`name_part_end`), and where it starts; stops at the first part for which it returns false.
template <typename Part>
bool all_name_parts(std::string_view word, Part part) {
    for (std::size_t start = 0; start < word.size();) {
        const std::size_t end = name_part_end(word, start);
        if (!part(word.substr(start, end - start), start)) return false;
        start = end;
    }
    return true;
}

// Whether a version follows a part of digits at `at`: a small "v" and digits, as a plan's SKU
// writes it ("P2v3").
bool version_follows(std::string_view word, std::size_t at) {
    return at + 1 < word.size() && word[at] == 'v' && is_digit(word[at + 1]);
}

bool is_vowel(char c) {
    switch (lower_char(c)) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
        case 'y':
            return true;
        default:
            return false;
    }
}

// The words of two letters that names write capitalised ("OrdersByCustomer", "LogicAppToSAP",
// "CustomerIdLookup"); a random token's capital and one small letter ("Kb", "Qg") is none of them.
constexpr std::string_view kTwoLetterWords[] = {
    "As", "At", "By", "Db", "Do", "Go", "Id", "If", "In", "Io", "Ip", "Is", "It", "My",
    "No", "Of", "Ok", "On", "Or", "Os", "So", "To", "Ui", "Up", "Us", "Vm", "We"};

// The words without a vowel that names write, in small letters ("SqlToXmlExport", "HttpTrigger").
constexpr std::string_view kWordsWithoutVowels[] = {
    "cdn",  "cfg",   "cmd", "crm",  "csv", "ctx", "dns", "dst", "ftp", "grpc", "html",
    "http", "https", "jwt", "mgmt", "msg", "mvc", "nsg", "pdf", "pkg", "pwd",  "rpc",
    "sftp", "sms",   "sql", "src",  "ssl", "std", "svc", "tcp", "tls", "txt",  "xml"};

static_assert(std::none_of(std::begin(kWordsWithoutVowels), std::end(kWordsWithoutVowels),
                           [](std::string_view word) {
                               return word.find_first_of("aeiouy") != std::string_view::npos;
                           }),
              "a word without vowels is asked for only where a part has none");

bool is_word_without_vowels(std::string_view part) {
    return std::any_of(std::begin(kWordsWithoutVowels), std::end(kWordsWithoutVowels),
                       [&](std::string_view word) { return equals_lower(part, word); });
}

// Whether digits stand right before `at`, and a capital before them ("B2B").
bool follows_capital_and_digits(std::string_view word, std::size_t at) {
    std::size_t digits = at;
    while (digits > 0 && is_digit(word[digits - 1]))
        --digits;
    return digits < at && digits > 0 && is_upper(word[digits - 1]);
}

// The most capitals in a run of them inside a name: acronyms run together in camel case
// ("InventoryHTTPADLSIDSAP"), and one acronym in a name without small letters ("EUS2ORDERS"). A
// longer run is a token's, as a seed's in base32 is ("PIX6EA6QOM66ZJOJYAEKCTBR6Y3Z4IXG").
constexpr std::size_t kLongestCapitalsInCamelCase = 16;
constexpr std::size_t kLongestCapitalsInCapitals = 8;

// The most runs of digits in a name without small letters ("B2B2C", "EUS2"): a seed in base32 or a
// key of capitals and digits has digits every few characters.
constexpr std::size_t kMostDigitRunsInCapitals = 2;

// The words of small letters with digits between them that names start with, before a capital
// ("b2bImportTriggerLine", "e2eTests", "k8sCluster", "i18nKey"); random text's start ("vd1n") is
// none of them.
constexpr std::string_view kSmallNumeronyms[] = {"a2a",  "a11y", "b2b",  "b2c", "e2e",
                                                 "i18n", "k8s",  "l10n", "m2m", "p2p"};

// Where a word from `kSmallNumeronyms` that starts the word ends, a capital after it; 0 where none
// does.
std::size_t small_numeronym_end(std::string_view word) {
    for (const std::string_view numeronym : kSmallNumeronyms) {
        if (word.size() > numeronym.size() && word.starts_with(numeronym) &&
            is_upper(word[numeronym.size()]))
            return numeronym.size();
    }
    return 0;
}

// Whether a word of letters and digits reads as a name, part by part: a capitalised word of three
// letters or more ("Orders", "Flow"), or of two that names write ("To", "By", "Id"), a run of two
// capitals or more ("API", "SAP", "XMLHTTP"), or of one
// before digits, after a capital and digits or before a capitalised word of three letters or more
// ("V2", "B2B", "CSharp", "IoTDevices", "OAuth"), small letters at the word's start ("usp",
// "get"), or one of a few small words with digits in them before a capital ("b2bImport"), digits
// right after letters and before a capital, a version or the word's end ("EUS2", "Gen2Daily",
// "OrdersV2", "EastUS2LinuxDynamicPlan"), or a small "v" between digits ("P2v3": a plan's SKU);
// and as words have vowels ("y" too): each word of three letters or more has one, but for the few
// that names write without ("Sql", "Http"), and one letter in five or more of the other words is
// one where they have ten letters or more. A run of capitals that is not the whole word has 16 at
// the most, or 8 in a word without small letters, which has two runs of digits at the
// most. A random token's pieces mix their kinds at random: a digit first or
// before a small letter, a lone capital, a capital and one small letter ("8D", "Kb1mU", "CQaPQg"),
// words without vowels, long runs of capitals between digits ("PIX6EA6QOM66ZJOJYAEKCTBR").
bool reads_as_name(std::string_view word) {
    if (const std::size_t numeronym = small_numeronym_end(word); numeronym > 0)
        return reads_as_name(word.substr(numeronym));
    std::size_t letters = 0;  // of the words, runs of capitals aside
    std::size_t vowels = 0;
    std::size_t digit_runs = 0;
    std::size_t longest_capitals = 0;  // of the runs of capitals that are not the whole word
    bool small = false;
    const bool built = all_name_parts(word, [&](std::string_view part, std::size_t start) {
        const std::size_t end = start + part.size();
        if (is_digit(part[0])) {
            ++digit_runs;
            return start > 0 &&
                   (end == word.size() || is_upper(word[end]) || version_follows(word, end));
        }
        if (part == "v" && start > 0 && is_digit(word[start - 1])) return true;
        // A part of letters ends in a small letter unless it is a run of capitals.
        if (!is_lower(part.back())) {
            if (part.size() >= 2) {
                if (part.size() < word.size())
                    longest_capitals = std::max(longest_capitals, part.size());
                return true;
            }
            return (end < word.size() && is_digit(word[end])) ||
                   follows_capital_and_digits(word, start) ||
                   (end < word.size() && run_end(word, end + 1, is_lower) - end >= 3);
        }
        small = true;
        const bool first_vowel = is_vowel(part[0]);
        const auto other_vowels =
            static_cast<std::size_t>(std::count_if(part.begin() + 1, part.end(), is_vowel));
        // A word that names write without vowels ("Http") counts for none of the letters whose
        // vowels are reckoned ("HttpTrigger1").
        if (!first_vowel && other_vowels == 0 && is_word_without_vowels(part))
            return !is_lower(part[0]) || start == 0;
        letters += part.size();
        vowels += other_vowels + (first_vowel ? 1 : 0);
        if (is_lower(part[0]) && start > 0) return false;
        if (part.size() == 2 && is_upper(part[0]))
            return std::find(std::begin(kTwoLetterWords), std::end(kTwoLetterWords), part) !=
                   std::end(kTwoLetterWords);
        // A capital "Y" first is no vowel of the word ("Yvq").
        return part.size() < 3 || other_vowels > 0 || (part[0] != 'Y' && first_vowel);
    });
    return built && (letters < 10 || 5 * vowels >= letters) &&
           (small ? longest_capitals <= kLongestCapitalsInCamelCase
                  : longest_capitals <= kLongestCapitalsInCapitals &&
                        digit_runs <= kMostDigitRunsInCapitals);
}

// Whether a word is the name of a Logic App's run: 20 digits or more, then two or three capitals
// and digits ("08585013417155355473473036511CU47").
bool is_run_name(std::string_view word) {
    const std::size_t digits = run_end(word, 0, is_digit);
    const std::size_t capitals = run_end(word, digits, is_upper);
    return digits >= 20 && capitals - digits >= 2 && capitals - digits <= 3 &&
           capitals < word.size() && run_end(word, capitals, is_digit) == word.size();
}

// Whether a word of letters alone, capitals and small letters, reads as words run together, as a
// name in camel case does ("ApplicationInsightsConnection", "getElementsByTagName",
// "XMLHttpRequestEventTarget"): its parts are capitalised words of three letters or more (the
// first may be small letters), but for one at most (an abbreviation, "By"); two letters in three
// or more are small; a word of five letters or more has a vowel, and so do three small letters in
// ten or more. Random capitals and small letters read so about once in a thousand draws of 24,
// and far less often when longer.
bool reads_as_words(std::string_view word) {
    std::size_t other_parts = 0;
    bool voiced = true;  // every word of five letters or more has a vowel
    all_name_parts(word, [&](std::string_view part, std::size_t start) {
        const bool capitalised = part.size() >= 3 && (start == 0 || is_upper(part[0])) &&
                                 std::all_of(part.begin() + 1, part.end(), is_lower);
        other_parts += !capitalised;
        voiced &=
            !capitalised || part.size() < 5 || std::any_of(part.begin(), part.end(), is_vowel);
        return other_parts <= 1;
    });
    const auto small = static_cast<std::size_t>(std::count_if(word.begin(), word.end(), is_lower));
    const auto vowels = static_cast<std::size_t>(std::count_if(word.begin(), word.end(), is_vowel));
    return other_parts <= 1 && voiced && 3 * small >= 2 * word.size() && 10 * vowels >= 3 * small;
}

// What a piece of a word (letters and digits between "-" and "_") or a word of such pieces is made
// of, each character read once.
struct WordMake {
    std::size_t size = 0;
    std::size_t changes = 0;  // neighbours of different kinds, none across a "-" or "_"
    bool seen[4] = {};        // the kinds it holds, kOther for a character but those, "-" and "_"
    bool hex = true;          // hex digits only

    bool mixes_case() const { return seen[kCapital] && seen[kSmall]; }

    // Hex digits of one letter case: a hash, an id, a digest, a key in hex, none a token by its
    // make (a key in hex is found by the name it stands under).
    bool hex_of_one_case() const { return hex && !mixes_case(); }

    // Whether its kinds change as random text's do: at one neighbour in four or more where it
    // holds a digit, at one in two or more where it holds none.
    bool changes_as_random(std::size_t size_read) const {
        return (seen[kDigit] ? 4 : 2) * changes >= size_read;
    }

    void add(const WordMake& piece) {
        changes += piece.changes;
        for (std::size_t kind = 0; kind < 4; ++kind)
            seen[kind] |= piece.seen[kind];
        hex &= piece.hex;
    }
};

// Reads the piece of a word that starts at `from`, up to the next "-" or "_" or the word's end.
WordMake read_piece(std::string_view word, std::size_t from) {
    WordMake make;
    Kind before = kOther;
    std::size_t at = from;
    for (; at < word.size() && word[at] != '-' && word[at] != '_'; ++at) {
        const CharClass& c = class_of(word[at]);
        make.seen[c.kind] = true;
        make.hex &= c.hex_digit;
        make.changes += c.kind != kOther && before != kOther && c.kind != before;
        before = c.kind;
    }
    make.size = at - from;
    return make;
}

// Calls `piece` with each piece of a word between "-" and "_" (an empty one where two stand
// together or one starts or ends the word), its make and where it starts; stops at the first piece
// for which it returns false, and returns whether none did.
template <typename Piece>
bool all_pieces(std::string_view word, Piece piece) {
    static constexpr WordMake kEmpty;
    for (std::size_t from = 0;; ++from) {
        if (from == word.size() || word[from] == '-' || word[from] == '_') {
            if (!piece(std::string_view(), kEmpty, from)) return false;
        } else {
            const WordMake make = read_piece(word, from);
            if (!piece(word.substr(from, make.size), make, from)) return false;
            from += make.size;
        }
        if (from == word.size()) return true;
    }
}

// Whether a piece of a word, whose make is read, reads as a name, is a run's name or is digits
// alone (`reads_as_name`, `is_run_name`). Read only where it decides: a name's reading takes
// longer than the piece's make.
bool piece_reads_as_name(std::string_view piece, const WordMake& make) {
    return !make.seen[kOther] && !piece.empty() &&
           (!make.seen[kCapital] || reads_as_name(piece) || is_run_name(piece));
}

}  // namespace

bool word_reads_as_name(std::string_view word) {
    bool letters = false;
    return all_pieces(word,
                      [&](std::string_view piece, const WordMake& make, std::size_t) {
                          letters |= make.seen[kCapital] || make.seen[kSmall];
                          return piece_reads_as_name(piece, make);
                      }) &&
           letters;
}

namespace {

// Whether a piece of letters and digits is plain words: one that mixes capitals with digits or
// small letters is a name's all the same where it reads as one ("DefaultResourceGroup", "EUS2",
// "resourceGroups"); a random token cut into short pieces mixes its kinds in nearly every piece
// ("8D", "Y0", "Kb1mU"), and one of them at least reads as no name. `named` tells whether it
// reads as one.
template <typename Named>
bool piece_is_plain(const WordMake& make, Named named) {
    const bool mixes =
        make.seen[kCapital] && (make.seen[kDigit] || make.seen[kSmall]) && !make.hex_of_one_case();
    return !mixes || named();
}

// Whether the pieces of letters and digits of a word are plain words (`piece_is_plain`).
bool pieces_are_plain(std::string_view word) {
    return all_pieces(word, [](std::string_view piece, const WordMake& make, std::size_t) {
        return make.seen[kOther] ||
               piece_is_plain(make, [&] { return piece_reads_as_name(piece, make); });
    });
}

// Whether a piece of a word is a token (see `is_token_word`), its steps in order; each says "no"
// or passes to the next, and the last, the plain readings, may only decline. `marked` tells
// whether a mark of two to four small letters stands before it ("hf_", "xoxb-"); `named` whether
// it reads as a name (`piece_reads_as_name`), asked last.
template <typename Named>
bool piece_is_token(std::string_view piece, const WordMake& make, bool marked, Named named) {
    // What cannot be a token: a short piece, one with other characters, an id in hex, a run's name.
    if (piece.size() < kShortestToken || make.seen[kOther] || make.hex_of_one_case() ||
        is_run_name(piece))
        return false;
    // The make of a token: capitals and small letters that change as random text's do, or after a
    // mark whatever they change as; 32 letters and digits or more with a digit; or capitals and
    // small letters alone that change at one neighbour in four or more, words run together aside.
    const bool random = make.mixes_case() && (marked || make.changes_as_random(piece.size()));
    const bool long_with_digit = make.seen[kDigit] && piece.size() >= kShortestKeyWord;
    const bool letters_changing =
        !make.seen[kDigit] && make.mixes_case() && 4 * make.changes >= piece.size();
    if (!random && !long_with_digit && !letters_changing) return false;
    // The plain readings: words run together ("XMLHttpRequestEventTarget") and a name.
    if (!random && !long_with_digit && reads_as_words(piece)) return false;
    return !(make.seen[kCapital] && named());
}

// Whether a word parted by "-" or "_" has the make of a token as a whole, its pieces read together:
// 20 characters or more, no id in hex, capitals and small letters that change as random text's do
// ("8D_Y0_2haglB0JnkCQaPQg-lV6..."). Its plain reading is its caller's, asked last.
bool has_random_make(std::string_view word, const WordMake& whole) {
    return word.size() >= kShortestToken && !whole.seen[kOther] && !whole.hex_of_one_case() &&
           whole.mixes_case() && whole.changes_as_random(word.size());
}

// What a word of letters, digits, "-" and "_" is, each piece between "-" and "_" read once, in
// order, and the reading stopped at the first that is a token.
struct WordReading {
    bool token_piece = false;   // a piece is a token (`piece_is_token`), and so the word
    bool random_whole = false;  // "-" or "_" parts it, and it has a token's make whole
    bool plain_read = false;    // whether `plain` was read
    bool plain = true;          // its pieces are plain words (`piece_is_plain`), where read
};

// Reads a word piece by piece, each piece judged as it is read (`piece_is_token`) and its make
// added to the word's (`has_random_make`). A piece's reading as a name is asked once, where a
// step needs it; where `read_plain` asks, the pieces are also read as plain words.
WordReading read_word(std::string_view word, bool read_plain) {
    WordReading made;
    made.plain_read = read_plain;
    WordMake whole;
    bool parted = false;
    bool marked = false;  // the word starts with a mark of two to four small letters
    const bool no_token_piece =
        all_pieces(word, [&](std::string_view piece, const WordMake& make, std::size_t from) {
            if (from == 0) {
                // A mark is too short to be a token itself, and is one before the pieces after it.
                parted = piece.size() < word.size();
                marked = parted && piece.size() >= 2 && piece.size() <= 4 && !make.seen[kOther] &&
                         !make.seen[kCapital] && !make.seen[kDigit];
            }
            // An empty piece ("--") is no token and plain words, and adds nothing to the make.
            if (piece.empty()) return true;
            std::optional<bool> piece_named;
            const auto named = [&] {
                if (!piece_named) piece_named = piece_reads_as_name(piece, make);
                return *piece_named;
            };
            if (piece_is_token(piece, make, marked, named)) return false;
            if (read_plain && made.plain && !make.seen[kOther])
                made.plain = piece_is_plain(make, named);
            whole.add(make);
            return true;
        });
    made.token_piece = !no_token_piece;
    made.random_whole = no_token_piece && parted && has_random_make(word, whole);
    return made;
}

// Whether a word of letters, digits, "-" and "_" in a run of token characters is a token by itself:
// a piece is one, or it has a token's make whole and its pieces are not plain words
// ("8D_Y0_2haglB0JnkCQaPQg-lV6...").
bool stands_as_token(std::string_view word, const WordReading& made) {
    return made.token_piece ||
           (made.random_whole && !(made.plain_read ? made.plain : pieces_are_plain(word)));
}

// The end of the run of token characters that starts at `at`: a "=" parts two runs where another
// token character follows it ("ENDPOINT_REF=ghp_..."), and ends a run elsewhere, as a key's
// padding ("...2k=").
std::size_t token_run_end(std::string_view text, std::size_t at) {
    at = run_end(text, at, [](char c) { return kRunBytes[static_cast<unsigned char>(c)]; });
    if (at == text.size() || text[at] != '=') return at;
    const std::size_t after = run_end(text, at, [](char c) { return c == '='; });
    return after < text.size() && is_token_char(text[after]) ? at : after;
}

// The run without the "." that ends it where it ends a sentence ("... with <token>.").
std::string_view without_full_stops(std::string_view run) {
    while (run.ends_with('.'))
        run.remove_suffix(1);
    return run;
}

// Whether each word of a run of token characters that is no token by itself reads as a name
// (`word_reads_as_name`), or, where `numbers` says so, is digits alone; `tokens` are where the
// tokens by themselves stand, the run standing at `at`. The run's words are read again for it only
// where it decides.
bool other_words_read_as_names(std::string_view run, std::size_t at, const Spans& tokens,
                               bool numbers) {
    auto token = tokens.begin();
    std::size_t start = 0;
    for (std::size_t i = 0; i <= run.size(); ++i) {
        if (i < run.size() && is_token_word_char(run[i])) continue;
        const std::string_view word = run.substr(start, i - start);
        if (token != tokens.end() && token->first == at + start) {
            ++token;
        } else if (!word.empty() && !word_reads_as_name(word) &&
                   !(numbers && std::all_of(word.begin(), word.end(), is_digit))) {
            return false;
        }
        start = i + 1;
    }
    return true;
}

// Whether a run is a GUID joined by "+" to a name, as App Service writes an app's owner: the
// subscription's id, then the resource group and the webspace
// ("3b2c8f1e-...+rg-orders-prod-WestEuropewebspace-Linux"). Base64 writes no "-" and its form for
// addresses no "+", so such a run is no key whole; a word of it may still be a token by itself.
bool is_guid_joined_to_name(std::string_view run) {
    constexpr std::size_t kGuidSize = 36;
    return run.size() > kGuidSize + 1 && run[kGuidSize] == '+' &&
           is_guid(run.substr(0, kGuidSize)) &&
           run.find_first_of("+/=", kGuidSize + 1) == std::string_view::npos;
}

// Finds the tokens in a run of token characters that stands at `at` (see `find_long_token`), by
// the steps in their order. 1: a word that starts with a token its issuer marked
// (`marked_token_size`) makes the run a token from there, and the words before it are a run of
// their own. 2 to 4: each other word between "/", ".", "~" and "+" is read once (`read_word`);
// where words are tokens by themselves (`stands_as_token`), the run is a token whole, or, in a path
// of names that is no base64, those words alone ("/mnt/share/<token>/in"). Then the run whole,
// where no word is a token by itself: where it may be one (not a GUID, alone or joined by "+" to a
// name, 32 characters or more, or 20 with a "+", "/" or "="), it has a token's make (`made_as_token`) and its words are no plain words
// or it is base64. The rest of an address after its "://" is a path whose token words alone are
// read.
void find_run_tokens(std::string_view run, std::size_t at, bool address, Spans& found) {
    const bool plus = run.find('+') != std::string_view::npos;
    const bool base64 = plus || run.ends_with('=');
    const bool may_be_whole =
        !address && !is_guid(run) && !is_guid_joined_to_name(run) &&
        (run.size() >= kShortestKeyWord ||
         (run.size() >= kShortestToken && (base64 || run.find('/') != std::string_view::npos)));
    Spans words;
    bool plain = true;  // the words that are no tokens by themselves are plain words
    std::size_t other_words = 0;
    bool small_word = false;  // one of them is a word of three small letters or more
    for (std::size_t start = 0, i = 0; start <= run.size(); start = i + 1) {
        i = run_end(run, start, is_token_word_char);
        if (const std::size_t marked = address ? 0 : marked_token_size(run.substr(start))) {
            if (start > 0) find_run_tokens(run.substr(0, start - 1), at, address, found);
            found.emplace_back(at + start, at + start + marked);
            return;
        }
        const std::string_view word = run.substr(start, i - start);
        const std::size_t word_start = start;
        if (word.empty()) continue;
        // A word shorter than a token is read only where the run whole may be one.
        if (may_be_whole || word.size() >= kShortestToken) {
            const WordReading made = read_word(word, may_be_whole);
            if (stands_as_token(word, made)) {
                words.emplace_back(at + word_start, at + i);
                continue;
            }
            plain &= made.plain;
        }
        ++other_words;
        small_word |= word.size() >= 3 && std::all_of(word.begin(), word.end(), is_lower);
    }
    if (address || (!words.empty() && !base64 && other_words >= 2 && small_word &&
                    other_words_read_as_names(run, at, words, false))) {
        found.insert(found.end(), words.begin(), words.end());
        return;
    }
    const std::string_view whole = without_full_stops(run);
    // Whether the run's letters and digits, the others left out, are made as a token's are: read
    // only where the run may be one whole and its words do not tell (plain words that are no
    // base64 are no token).
    const auto made_as_token = [&] {
        WordMake make;
        Kind before = kOther;
        for (const char c : whole) {
            const Kind kind = class_of(c).kind;
            if (kind == kOther) continue;
            make.seen[kind] = true;
            make.changes += before != kOther && kind != before;
            make.size += 1;
            before = kind;
        }
        const bool digit = make.seen[kDigit];
        const bool letter = make.seen[kCapital] || make.seen[kSmall];
        // Without a digit, random capitals and small letters change case often ("Eby8...", a key
        // of 44 base64 characters with no digit); a word and a run of capitals do not
        // ("aaa...K+ey==").
        const bool mixed =
            make.seen[kCapital] && make.seen[kSmall] && 4 * make.changes >= make.size;
        // Words that read as names or numbers between "+" are a phrase form-encoded, a blank
        // written as "+" ("ODBC+Driver+18+for+SQL+Server"), not a short key.
        const auto phrase = [&] {
            return plus && other_words >= 3 && other_words_read_as_names(run, at, words, true);
        };
        const bool key =
            base64 && (run.size() >= kShortestKeyWord || ((plus || digit) && !phrase()));
        return letter && (digit || mixed) && (!plain || key);
    };
    if (!words.empty() || (may_be_whole && (!plain || base64) && made_as_token()))
        found.emplace_back(at, at + whole.size());
}

}  // namespace

bool is_token_char(char c) {
    return class_of(c).token;
}

bool is_token_word(std::string_view word) {
    // Neither the make of a token nor a token piece is shorter.
    if (word.size() < kShortestToken) return false;
    const WordReading made = read_word(word, false);
    return made.token_piece || (made.random_whole && !word_reads_as_name(word));
}

void find_long_token(std::string_view text, Spans& found) {
    for (std::size_t at = 0; at < text.size();) {
        if (!kRunBytes[static_cast<unsigned char>(text[at])]) {
            ++at;
            continue;
        }
        std::size_t end = token_run_end(text, at);
        const auto address = [&] {
            return at > 0 && text[at - 1] == ':' && text.substr(at).starts_with("//");
        };
        // A token its issuer writes with a "=" inside runs on past it to the token's end
        // ("ATATT3...=9D4156DA"); its mark, of two characters or more, stands before the "=".
        if (end + 1 < text.size() && text[end] == '=' && end - at >= 2 && !address())
            end = std::max(end, at + marked_format_end(text.substr(at)));
        if (end - at >= kShortestMarkedRun)
            find_run_tokens(text.substr(at, end - at), at, address(), found);
        at = end;
    }
}

}  // namespace zolm::features::secret_forms
