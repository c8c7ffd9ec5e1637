#include "services/azure/az_runner.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "base/text.hpp"
#include "base/utf8.hpp"

namespace zolm::azure {

namespace fs = std::filesystem;

namespace {

constexpr std::span<const AzCandidate> kCandidates{};
constexpr char kPathListSeparator = ':';

// The options of ours that take no value: anything else starting with "-" right after any other
// option is that option's value.
constexpr std::string_view kOptionsWithoutValue[] = {"--all", "--yes"};

bool takes_value(std::string_view option) {
    return option.starts_with('-') &&
           std::find(std::begin(kOptionsWithoutValue), std::end(kOptionsWithoutValue), option) ==
               std::end(kOptionsWithoutValue);
}

// Why az must not be run with these arguments; none when it may.
std::optional<std::string> refusal(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // az loads a file for a value that starts with "@", also after the "=" of "NAME=VALUE".
        const auto equals = argument.find('=');
        const bool file_after_equals =
            equals != std::string::npos && argument.compare(equals + 1, 1, "@") == 0;
        if (argument.starts_with('@') || file_after_equals) {
            return "Refused to run az: a value starts with \"@\" or holds \"=@\", which az would "
                   "read as a file name.";
        }
        if (i > 0 && argument.starts_with('-') && takes_value(arguments[i - 1])) {
            return "Refused to run az: a value starts with \"-\", which az would read as an "
                   "option.";
        }
    }
    return std::nullopt;
}

// The start of an answer shown in a message: at most this many characters.
constexpr std::size_t kExcerptCharacters = 40;
// Bytes decoded for it: room for the characters and for runs of white space and controls.
constexpr std::size_t kExcerptBytes = 1024;

// Characters shown as a blank: the C0 and C1 controls, DEL, and the invisible formatting
// characters that could reorder or hide the text around them (zero-width, bidirectional
// embeddings, overrides and isolates, the byte-order mark).
bool shown_as_blank(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character.front());
    if (lead <= 0x20 || lead == 0x7F) return true;
    if (character.size() == 2)
        return lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
    if (character.size() != 3) return false;
    const auto second = static_cast<unsigned char>(character[1]);
    const auto third = static_cast<unsigned char>(character[2]);
    if (lead == 0xEF) return second == 0xBB && third == 0xBF;
    if (lead != 0xE2) return false;
    if (second == 0x80) return (third >= 0x8B && third <= 0x8F) || (third >= 0xA8 && third <= 0xAE);
    return second == 0x81 && third >= 0xA0 && third <= 0xAF;
}

// Whether a character opens or closes a quotation: the double and single quotes, the backtick and
// the typographic quotation marks U+2018 to U+201F.
bool is_quote(std::string_view character) {
    if (character == "\"" || character == "'" || character == "`") return true;
    if (character.size() != 3) return false;
    const auto third = static_cast<unsigned char>(character[2]);
    return character.starts_with("\xE2\x80") && third >= 0x98 && third <= 0x9F;
}

// The first characters of an answer, safe to show: decoded lossily, cut before its first quote
// of any kind (what a quoted string holds may be a secret, a setting's value or a key, whether the
// answer is JSON or written with single quotes) and after kExcerptCharacters, every run of white
// space, controls and formatting characters one blank, "…" where it was cut.
std::string answer_excerpt(std::string_view answer) {
    const std::string_view trimmed = trim(answer);
    const std::string text = to_utf8_lossy_prefix(trimmed, kExcerptBytes);
    std::string out;
    std::size_t characters = 0;
    bool cut = trimmed.size() > kExcerptBytes;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at + 1;
        while (!is_character_start(text, end))
            ++end;
        const std::string_view character = std::string_view(text).substr(at, end - at);
        at = end;
        if (is_quote(character) || characters == kExcerptCharacters) {
            cut = true;
            break;
        }
        if (shown_as_blank(character)) {
            if (out.empty() || out.back() == ' ') continue;
            out += ' ';
        } else {
            out += character;
        }
        ++characters;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    if (cut) out += "…";
    return out;
}

}  // namespace

std::span<const AzCandidate> platform_az_candidates() {
    return kCandidates;
}

std::string resolve_az_path(std::span<const AzCandidate> candidates) {
    for (const auto& candidate : candidates) {
        const char* base = std::getenv(candidate.variable);
        if (!base || !is_valid_utf8(base)) continue;
        const fs::path path = fs::path(base) / candidate.relative_path;
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) return path.string();
    }
    return "az";
}

services::ChildCommand az_command(std::vector<std::string> arguments,
                                  std::span<const AzCandidate> candidates) {
    services::ChildCommand command;
    command.program = resolve_az_path(candidates);
    command.args = std::move(arguments);
    if (command.program != "az") {
        const fs::path folder = fs::path(command.program).parent_path();
        if (!folder.empty()) {
            const char* path = std::getenv("PATH");
            const std::string old = path && is_valid_utf8(path) ? path : "";
            command.env.emplace_back("PATH", folder.string() + kPathListSeparator + old);
        }
    }
    return command;
}

services::ChildCommand az_command_async(std::vector<std::string> arguments) {
    return az_command(std::move(arguments));
}

std::string AzRun::stdout_text() const {
    return to_utf8_lossy(child.out);
}

std::string AzRun::stderr_text(Stderr form) const {
    auto text = to_utf8_lossy(child.err);
    return form == Stderr::Trimmed ? std::string(trim(text)) : text;
}

std::string AzRun::start_failure(std::string_view prefix) const {
    if (!refused.empty()) return refused;
    return fmt::format("{}: {}", prefix, child.start_error);
}

AzRun run_az(std::vector<std::string> arguments, std::optional<AzFileArgument> file) {
    AzRun run;
    if (auto refused = refusal(arguments)) {
        run.refused = std::move(*refused);
        run.child.start_error = run.refused;
        return run;
    }
    auto command = az_command(std::move(arguments));
    if (file) {
        command.args.push_back(std::move(file->option));
        command.args.push_back(fmt::format("@{}", services::inherited_input_path(0)));
        command.inherited_inputs.push_back(std::move(file->text));
    }
    run.child = services::run_child(command);
    return run;
}

Result<std::string> run_az_text(std::vector<std::string> arguments, std::string_view prefix,
                                Stderr form, std::optional<AzFileArgument> file) {
    const AzRun run = run_az(std::move(arguments), std::move(file));
    if (run.could_not_start()) return Error{run.start_failure(prefix)};
    if (run.child.exit_code != 0) return Error{run.stderr_text(form)};
    return run.stdout_text();
}

Result<std::string> run_az_tsv(std::vector<std::string> arguments, std::string_view prefix,
                               Stderr form) {
    auto text = run_az_text(std::move(arguments), prefix, form);
    if (!text) return text;
    return std::string(trim(text.value()));
}

std::string not_json_text(std::string_view answer) {
    if (trim(answer).empty()) return "Azure answered with nothing where JSON was expected.";
    return fmt::format("Azure answered with something that is not JSON (first bytes: {})",
                       answer_excerpt(answer));
}

std::string unreadable_answer_text(std::string_view answer, std::string_view reader_message) {
    if (!nlohmann::json::accept(answer)) return not_json_text(answer);
    return fmt::format("parse: {}", reader_message);
}

Result<nlohmann::json> parse_az_json(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        // Not the parser's message: it quotes the bytes it stopped at, which may be part of a
        // secret, and reads as noise ("[json.exception.parse_error.101] ... last read: '<'").
        return Error{not_json_text(text)};
    }
}

Result<nlohmann::json> run_az_json(std::vector<std::string> arguments, std::string_view prefix,
                                   Stderr form) {
    auto text = run_az_text(std::move(arguments), prefix, form);
    if (!text) return Error{text.error()};
    return parse_az_json(text.value());
}

std::string az_timeout_text(std::chrono::seconds limit) {
    return fmt::format(
        "az CLI call did not return within {}s — it may be stuck on an interactive prompt "
        "(device-code login, MFA) with no terminal to show it. Try running the equivalent `az "
        "rest` command directly in a terminal to confirm it completes.",
        limit.count());
}

}  // namespace zolm::azure
