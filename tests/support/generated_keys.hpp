#pragma once
// Keys and tokens for the generated tests, drawn with a fixed seed in the shapes services issue
// them: Azure's base64 keys, signed bearer tokens, the tokens that webhook addresses carry in their
// path, chat bots' and model hubs' access tokens.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "generated_passwords.hpp"

namespace zolm::testing {

inline constexpr std::string_view kBase64Characters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr std::string_view kBase64UrlCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
inline constexpr std::string_view kAlnumCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// `count` characters drawn from `alphabet`.
inline std::string random_run(std::mt19937& random, std::string_view alphabet, int count) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string run;
    for (int n = count; n > 0; --n)
        run += alphabet[pick(random)];
    return run;
}

// As `random_run`, drawn again until it holds a capital, a small letter and a digit, as every
// random token of some length does.
inline std::string random_mixed_run(std::mt19937& random, std::string_view alphabet, int count) {
    for (;;) {
        std::string run = random_run(random, alphabet, count);
        if (run.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos &&
            run.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos &&
            run.find_first_of("0123456789") != std::string::npos)
            return run;
    }
}

// A key as Azure makes them: base64, so "+", "/" and "=" come often.
inline std::string random_key(std::mt19937& random) {
    std::string key = "Ky";
    key += random_run(random, kBase64Characters, std::uniform_int_distribution<int>(8, 20)(random));
    return key + one_of(random, {"", "=", "=="});
}

// A bearer token as identity providers issue them: three base64url parts parted by dots, the
// first two starting as an encoded JSON object does.
inline std::string random_token(std::mt19937& random) {
    std::string token;
    for (int part = 0; part < 3; ++part) {
        token += part == 0 ? "eyJ" : part == 1 ? ".eyJ" : ".";
        token += random_run(random, kBase64UrlCharacters,
                            std::uniform_int_distribution<int>(10, 30)(random));
    }
    return token;
}

// `count` hex digits in small letters, with a digit and a letter among them.
inline std::string random_hex(std::mt19937& random, int count) {
    for (;;) {
        std::string hex = random_run(random, "0123456789abcdef", count);
        if (hex.find_first_of("0123456789") != std::string::npos &&
            hex.find_first_of("abcdef") != std::string::npos)
            return hex;
    }
}

// A GUID in small hex digits.
inline std::string random_guid(std::mt19937& random) {
    return random_run(random, "0123456789abcdef", 8) + "-" +
           random_run(random, "0123456789abcdef", 4) + "-4" +
           random_run(random, "0123456789abcdef", 3) + "-a" +
           random_run(random, "0123456789abcdef", 3) + "-" +
           random_run(random, "0123456789abcdef", 12);
}

inline constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A chat workspace's bot or user token: "xoxb-" or "xoxp-", two numbers, then 24 random letters
// and digits, one time in three letters alone.
inline std::string random_slack_token(std::mt19937& random) {
    const auto digits = [&](int low, int high) {
        return random_run(random, "0123456789",
                          std::uniform_int_distribution<int>(low, high)(random));
    };
    std::string token = one_of(random, {"xoxb-", "xoxp-"});
    token += digits(10, 13) + "-" + digits(10, 13) + "-";
    const bool letters_alone = std::uniform_int_distribution<int>(0, 2)(random) == 0;
    return token + (letters_alone ? random_run(random, kLetters, 24)
                                  : random_run(random, kAlnumCharacters, 24));
}

// A model hub's access token: "hf_" and 34 random letters.
inline std::string random_hub_token(std::mt19937& random) {
    return "hf_" + random_run(random, kLetters, 34);
}

// A webhook's path and the token it carries in one of its segments, as chat services issue them.
struct WebhookPath {
    std::string form;
    std::string path;
    std::string token;
};

inline WebhookPath random_webhook_path(std::mt19937& random) {
    constexpr std::string_view kIdCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0: {
            const std::string token = random_mixed_run(random, kAlnumCharacters, 24);
            return {"Slack",
                    "/services/T" + random_run(random, kIdCharacters, 8) + "/B" +
                        random_run(random, kIdCharacters, 8) + "/" + token,
                    token};
        }
        case 1: {
            const std::string token = random_mixed_run(random, kBase64UrlCharacters, 68);
            return {"Discord",
                    "/api/webhooks/1" + random_run(random, "0123456789", 18) + "/" + token, token};
        }
        case 2: {
            const std::string token = random_hex(random, 32);
            return {"Teams",
                    "/webhookb2/" + random_guid(random) + "@" + random_guid(random) +
                        "/IncomingWebhook/" + token + "/" + random_guid(random),
                    token};
        }
        default: {
            const std::string token = "AA" + random_mixed_run(random, kBase64UrlCharacters, 33);
            return {"Telegram",
                    "/bot" + random_run(random, "123456789", 10) + ":" + token + "/sendMessage",
                    token};
        }
    }
}

// An identifier as people name integration pieces: capitalised words, acronyms (runs of
// capitals), digits and versions at a word's end, at times small letters first (camel case, a
// stored procedure's "usp_") and "_" or "-" between groups of words ("LogicAppToAPIMToSAPFlow",
// "ExportSQLToADLSGen2Daily", "usp_GetOrdersByCustomerIDAndDateRangeV2").
inline std::string random_identifier(std::mt19937& random) {
    static constexpr const char* kWords[] = {
        "Order",   "Orders",   "Customer",  "Invoice",  "Payment",   "Export",    "Import",
        "Sync",    "Process",  "Event",     "Created",  "Updated",   "Deleted",   "Daily",
        "Hourly",  "Flow",     "Logic",     "App",      "Function",  "Queue",     "Topic",
        "Message", "Batch",    "Report",    "Shipment", "Product",   "Inventory", "Account",
        "Ledger",  "Transfer", "Notify",    "Handler",  "Service",   "Worker",    "Job",
        "Task",    "Trigger",  "Workflow",  "Pipeline", "Data",      "File",      "Blob",
        "Table",   "Record",   "Status",    "Update",   "Request",   "Response",  "Get",
        "Set",     "Send",     "Receive",   "Load",     "Save",      "Read",      "Write",
        "Archive", "Backup",   "Restore",   "Sales",    "Purchase",  "Supplier",  "Vendor",
        "Partner", "Employee", "Price",     "Stock",    "Warehouse", "Delivery",  "Return",
        "Refund",  "Credit",   "Balance",   "Monthly",  "Weekly",    "Retry",     "Error",
        "Dead",    "Letter",   "Transform", "Map",      "Validate",  "Enrich",    "Route",
        "Publish", "Consumer", "Producer",  "Master",   "Detail",    "Header",    "Line",
        "Item",    "Date",     "Range",     "Time",     "Region",    "Tenant",    "User",
        "Group",   "Audit",    "Log",       "Metrics",  "Contoso",   "Fabrikam"};
    static constexpr const char* kLinks[] = {"To", "By", "And", "From", "For", "Of", "On", "In"};
    static constexpr const char* kAcronyms[] = {"API",  "APIM", "SAP", "SQL", "ADLS", "ID",
                                                "HTTP", "JSON", "XML", "EDI", "B2B",  "CRM",
                                                "ERP",  "SFTP", "CSV", "AS2", "X12",  "D365"};
    static constexpr const char* kVersions[] = {"V2", "V3", "Gen2", "2", "01", "365"};
    static constexpr const char* kPrefixes[] = {"usp_", "fn-", "la-", "sp_", "func-", ""};
    std::uniform_int_distribution<int> kind(0, 9);
    std::string name = coin(random) ? "" : one_of(random, kPrefixes);
    const int groups = std::uniform_int_distribution<int>(1, 3)(random);
    for (int g = 0; g < groups; ++g) {
        if (g > 0) name += one_of(random, {"_", "-"});
        const int pieces = std::uniform_int_distribution<int>(2, 6)(random);
        bool digits_last = false;  // a version or digits end the word before
        for (int p = 0; p < pieces; ++p) {
            const int k = kind(random);
            std::string piece;
            if (k < 5 || (p == 0 && k < 8)) {
                piece = one_of(random, kWords);
            } else if (k < 7) {
                piece = one_of(random, kAcronyms);
            } else if (k < 8) {
                piece = one_of(random, kLinks);
            } else if (!digits_last && p > 0) {
                piece = one_of(random, kVersions);
            } else {
                piece = one_of(random, kWords);
            }
            // Digits stand after letters only.
            const bool digits = piece[0] >= '0' && piece[0] <= '9';
            digits_last = digits || (piece.back() >= '0' && piece.back() <= '9');
            // Camel case: the first word of a group in small letters at times.
            if (p == 0 && g == 0 && name.empty() && k < 5 && coin(random)) piece[0] += 'a' - 'A';
            name += piece;
        }
    }
    return name;
}

// `count` characters of base62 drawn at random: letters of both cases and digits.
inline std::string random_base62(std::mt19937& random, int count) {
    return random_run(random, kAlnumCharacters, count);
}

// Tokens as services issue them, each family drawn in its own shape: a mark the issuer puts first
// (or, for Entra ID's client secrets, at the fourth character), then random characters of its
// alphabet; and keys in base64 of the lengths tools and services give.
struct TokenFamily {
    const char* name;
    bool marked;  // found whole every draw: marked by its issuer, or a key of base64 padded to 44
    std::string (*draw)(std::mt19937& random);
};

inline constexpr std::string_view kEntraSecretCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.~-";

// `count` random bytes in base64, as `openssl rand -base64 <count>` prints them.
inline std::string random_base64_bytes(std::mt19937& random, int count) {
    std::string text;
    std::uniform_int_distribution<int> byte(0, 255);
    std::uint32_t bits = 0;
    int held = 0;
    for (int i = 0; i < count; ++i) {
        bits = (bits << 8) | static_cast<std::uint32_t>(byte(random));
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += kBase64Characters[(bits >> held) & 63];
        }
    }
    if (held > 0) text += kBase64Characters[(bits << (6 - held)) & 63];
    while (text.size() % 4 != 0)
        text += '=';
    return text;
}

inline const TokenFamily kTokenFamilies[] = {
    {"base64 of 15 to 23 bytes", false,
     [](std::mt19937& r) {
         return random_base64_bytes(r, std::uniform_int_distribution<int>(15, 23)(r));
     }},
    {"base64 key of 32 bytes", true, [](std::mt19937& r) { return random_base64_bytes(r, 32); }},
    {"Entra ID client secret", true,
     [](std::mt19937& r) {
         return random_run(r, kAlnumCharacters, 3) + random_run(r, "0123456789", 1) + "Q~" +
                random_run(r, kEntraSecretCharacters, 34);
     }},
    {"AWS secret access key", false,
     [](std::mt19937& r) { return random_run(r, kBase64Characters, 40); }},
    {"AWS access key id", true,
     [](std::mt19937& r) {
         return "AKIA" + random_run(r, "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", 16);
     }},
    {"GitLab personal access token", true,
     [](std::mt19937& r) { return "glpat-" + random_run(r, kBase64UrlCharacters, 20); }},
    {"GitHub token", true,
     [](std::mt19937& r) {
         return one_of(r, {"ghp_", "gho_"}) + random_run(r, kAlnumCharacters, 36);
     }},
    {"GitHub fine-grained token", true,
     [](std::mt19937& r) {
         return "github_pat_" + random_run(r, kAlnumCharacters, 22) + "_" +
                random_run(r, kAlnumCharacters, 59);
     }},
    {"SendGrid key", true,
     [](std::mt19937& r) {
         return "SG." + random_run(r, kBase64UrlCharacters, 22) + "." +
                random_run(r, kBase64UrlCharacters, 43);
     }},
    {"Google API key", true,
     [](std::mt19937& r) { return "AIza" + random_run(r, kBase64UrlCharacters, 35); }},
    {"Stripe key", true,
     [](std::mt19937& r) {
         return one_of(r, {"sk_live_", "rk_live_"}) + random_run(r, kAlnumCharacters, 24);
     }},
    {"npm token", true,
     [](std::mt19937& r) { return "npm_" + random_run(r, kAlnumCharacters, 36); }},
    {"model hub token", true, [](std::mt19937& r) { return random_hub_token(r); }},
    {"chat bot token", true, [](std::mt19937& r) { return random_slack_token(r); }},
};

}  // namespace zolm::testing
