// Whether a setting holds a secret, on values of 256 KiB, 1 MiB and 4 MiB: ordinary shapes (a list
// of addresses, a JSON document, connection strings, prose, a key) and shapes made to send a scan
// back over what it read (many "://", "@", "=", ":", brackets, percent signs, a long name, flags
// before blanks, escaped quotes, runs of "\", lines that end in ":" after a line feed or a carriage
// return, names in a comment, first pairs before separators, bytes that are not UTF-8, Unicode's
// spaces, typographic quotes that never close, error texts after a name and ": "), and the forms
// read by their structure (XML, lists of names and values, key armour, web addresses' paths, host
// names, names with a region at a word's end), ordinary and made to send a scan back; users and
// passwords before "@" in a note, before many words and in a list of addresses; a parent's long
// name over children that each ask what it says (INI, XML, YAML, JSON); and values full of secrets
// of each form, every one of which the rule finds where it stands, reading on past each.
// Each value is judged once when the settings load. The figure to watch is the rate: it stays about
// the same from one size to the next when the cost grows with the value's length and no faster.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "features/secrets/secret_setting.hpp"
#include "support/text_shapes.hpp"

namespace {

using zolm::bench::repeated;
using zolm::bench::text_sizes;

// `inner` between `open` and `close`.
std::string enclosed(std::string_view open, const std::string& inner, std::string_view close) {
    std::string text(open);
    text += inner;
    text += close;
    return text;
}

// Ordinary values.
std::string address_list(std::size_t size) {
    return enclosed("[", repeated(R"("https://api.contoso.com/orders/v1/items?page=2", )", size),
                    R"("x"])");
}
std::string json_document(std::size_t size) {
    return enclosed("[", repeated(R"({"name": "orders", "retry": {"count": 3}}, )", size), "{}]");
}
// The same written as lenient readers take it: comments, names without quotes, single quotes,
// trailing commas.
std::string lenient_json_document(std::size_t size) {
    return enclosed("// orders\n[",
                    repeated("{name: 'orders', /* c */ retry: {count: 3},}, ", size), "{}]");
}
std::string connection_strings(std::size_t size) {
    return repeated("Server=tcp:db.contoso.com,1433;Database=orders;Encrypt=True;", size);
}
std::string prose(std::size_t size) {
    return repeated("the orders queue feeds the billing app. ", size);
}
std::string base64_blob(std::size_t size) {
    return repeated("QUJDREVGR0hJSktMTU5PUFFSU1RVVldY", size);
}
// Shapes made to send a scan back.
std::string schemes(std::size_t size) {
    return repeated("a://", size);
}
std::string http_schemes(std::size_t size) {
    return repeated("https://", size);
}
std::string schemes_then_at(std::size_t size) {
    return repeated("a://b:", size) + "@";
}
std::string http_ports_then_at(std::size_t size) {
    return repeated("https://h:1/", size) + "@";
}
// A port, then the query before an "@": each address looks past its port for one.
std::string http_ports_query_then_at(std::size_t size) {
    return repeated("https://h:1/x?", size) + "@";
}
// Many addresses in one word, each read to the word's end: with a port, past it to a far "?"
// before the "@"; with a port that is no number, to a far "@". With or without an address with a
// password at the end.
std::string http_ports_far_query(std::size_t size) {
    return repeated("https://h:1/", size) + "?@";
}
std::string http_ports_far_query_then_password(std::size_t size) {
    return repeated("https://h:1/", size) + "?https://u:p@h";
}
std::string http_names_far_at(std::size_t size) {
    return repeated("https://h:x/", size) + "@";
}
std::string http_names_far_at_then_password(std::size_t size) {
    return repeated("https://h:x/", size) + "@https://u:p@h";
}
std::string ipv6_hosts_then_at(std::size_t size) {
    return repeated("https://[::1", size) + "]@";
}
std::string at_signs(std::size_t size) {
    return repeated("@", size);
}
std::string equals_signs(std::size_t size) {
    return repeated("=", size);
}
std::string pairs(std::size_t size) {
    return repeated("a=b;", size);
}
std::string blank_pairs(std::size_t size) {
    return repeated("a =   ", size);
}
// Values that start with a quote, doubled quotes, or a separator after a blank.
std::string quoted_values(std::size_t size) {
    return repeated("a=\"\"\"", size);
}
std::string semicolon_values(std::size_t size) {
    return repeated(" a=;", size);
}
// Flags followed by blanks, each looking past them at the next pair's name; one flag or empty
// value followed by a name as long as the value.
std::string flags_then_blanks(std::size_t size) {
    return repeated("a=no   ", size);
}
std::string flag_then_long_name(std::size_t size) {
    return "x a=no " + repeated("b", size);
}
std::string flags_then_separators(std::size_t size) {
    return "Server=db;" + repeated("Password=no,", size);
}
std::string empty_then_long_name(std::size_t size) {
    return "a=; " + repeated("b", size);
}
// JSON inside a JSON string: escaped quotes around every name and value, and runs of "\" as
// long as the value before a quote or after one.
std::string escaped_pairs(std::size_t size) {
    return repeated(R"(\"a\":\"\",)", size);
}
std::string backslashes_then_quote(std::size_t size) {
    return "a=" + repeated("\\", size) + "\"x\"";
}
std::string quote_then_backslashes(std::size_t size) {
    return "a=\\\"" + repeated("\\", size);
}
// A ":" at the end of every line, each looking back to its line's start and ahead to the next
// line's first character; one looking over a line or over blank lines as long as the value.
std::string colons_ending_lines(std::size_t size) {
    return repeated("    a:\n", size);
}
std::string long_line_then_colon(std::size_t size) {
    return repeated("b", size) + " a:\n  x";
}
// Lines that end in a carriage return alone, each with a ":" at its end.
std::string colons_ending_cr_lines(std::size_t size) {
    return repeated("a:\r", size);
}
std::string colon_then_blank_lines(std::size_t size) {
    return "a:" + repeated("\n  ", size) + "x";
}
// Names under a secret word in one line's comment, each looking for its line's end; first pairs
// of a line after "}", each looking for the separator that parts the pairs, none of which a pair
// follows.
std::string colons_in_a_comment(std::size_t size) {
    return repeated("password: # ", size);
}
std::string first_pairs_then_separators(std::size_t size) {
    return repeated("key=a;}", size);
}
std::string colons(std::size_t size) {
    return repeated(":", size);
}
std::string long_pair_name(std::size_t size) {
    return repeated("monkey", size) + "=x";
}
std::string percent_signs(std::size_t size) {
    return repeated("%", size);
}
std::string open_brackets(std::size_t size) {
    return repeated("[", size);
}
// 500 objects deep (as deep as a value is read as JSON), a long string at the bottom.
std::string deep_json(std::size_t size) {
    constexpr std::size_t kDepth = 500;
    std::string text = repeated(R"({"a":)", kDepth * 5);
    text += '"' + repeated("x", size) + '"';
    text += repeated("}", kDepth);
    return text;
}
// Objects opened without end: too deep for JSON, read as pairs.
std::string deep_pairs(std::size_t size) {
    return repeated(R"({"a":)", size);
}
std::string not_utf8(std::size_t size) {
    return repeated("\xff\xfe", size);
}
// Pairs padded with Unicode's spaces, each joiner looking back over them; the first bytes of a
// Unicode space without its last.
std::string unicode_blank_pairs(std::size_t size) {
    return repeated("a\xC2\xA0=\xE2\x80\x83", size);
}
std::string unicode_space_starts(std::size_t size) {
    return repeated("\xE2\x80", size);
}
// XML and lists of names and values, ordinary and made to send a scan back.
std::string xml_settings(std::size_t size) {
    return enclosed("<appSettings>", repeated(R"(<add key="Region" value="west"/>)", size),
                    "</appSettings>");
}
std::string xml_elements(std::size_t size) {
    return repeated("<db><user>app</user><password></password></db>", size);
}
// "key" the last attribute, each value looking past its closing quote for the tag's end.
std::string xml_keys_last(std::size_t size) {
    return enclosed("<appSettings>", repeated(R"(<add value='west' key='Region'  />)", size),
                    "</appSettings>");
}
std::string open_tags(std::size_t size) {
    return repeated("<", size);
}
// Tags whose attribute values never close.
std::string open_attributes(std::size_t size) {
    return repeated("<a b='", size);
}
// Elements that a "name" attribute names, each looking for a `value` element inside it.
std::string xml_named_values(std::size_t size) {
    return repeated("<setting name=\"DbPassword\">\n  <value ", size);
}
// A CDATA section that never ends, after an element under a secret name.
std::string open_cdata(std::size_t size) {
    return "<password><![CDATA[" + repeated(" ", size);
}
std::string json_name_values(std::size_t size) {
    return enclosed("[", repeated(R"({"name": "DB_HOST", "value": "db"}, )", size), "{}]");
}
std::string yaml_name_values(std::size_t size) {
    return "env:\n" + repeated("  - name: DB_HOST\n    value: db\n", size);
}
// Keys each further in than the one before, 256 deep and back: each opens a mapping of its own.
std::string yaml_deepening_keys(std::size_t size) {
    std::string text;
    for (std::size_t depth = 0; text.size() < size; depth = (depth + 1) % 256)
        text += std::string(depth, ' ') + "name: DB_PASSWORD\n";
    return text;
}
// Command lines and Oracle's connect strings, ordinary and made to send a scan back.
std::string command_lines(std::size_t size) {
    return repeated("--user app --host db --password --port 5432 ", size);
}
// Flags after "=", each followed by the next option.
std::string flags_then_options(std::size_t size) {
    return repeated("--use-token=no  -v ", size);
}
std::string dashes(std::size_t size) {
    return repeated("--", size);
}
std::string flag_then_blanks_before_value(std::size_t size) {
    return "--password" + repeated(" ", size) + "x";
}
std::string oracle_connect_strings(std::size_t size) {
    return repeated("jdbc:oracle:thin:@//ora.example.org:1521/ORCL ", size);
}
// Users after "thin:" in one word, each read up to its "/", and one "@" at the end.
std::string oracle_users_then_at(std::size_t size) {
    return "a/" + repeated("thin:a/", size) + "@";
}
// Passwords in double quotes after "thin:" in one word, each read up to the next one's quote.
std::string oracle_quoted_passwords(std::size_t size) {
    return repeated("thin:a/\"@", size);
}
// Key armour, web addresses' paths and host names, ordinary and made to send a scan back.
std::string key_armour(std::size_t size) {
    return repeated("-----BEGIN PGP PUBLIC KEY BLOCK-----\n", size);
}
// One public key, its body as long as the value, read line by line for base64.
std::string public_key_armour(std::size_t size) {
    return enclosed(
        "-----BEGIN PUBLIC KEY-----\n",
        repeated("MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAu1SU1LfVLPHCozMxH2Mo\n", size),
        "4hJ7xg==\n-----END PUBLIC KEY-----");
}
std::string armour_openings(std::size_t size) {
    return repeated("-----BEGIN ", size);
}
std::string webhook_paths(std::size_t size) {
    return repeated("https://hooks.contoso.com/services/T0A1B2C3D/B0A1B2C3D/orders ", size);
}
std::string long_path(std::size_t size) {
    return "https://hooks.contoso.com/" + repeated("orders-v1/", size);
}
std::string addresses_in_one_word(std::size_t size) {
    return repeated("https://h/", size);
}
std::string long_host_name(std::size_t size) {
    return repeated("sb-orders-prod-01.", size) + "net";
}
// Words built as names are, a region or a version after capitals, in one long token-like value.
std::string region_names(std::size_t size) {
    return repeated("OrdersV2-EastUS2LinuxDynamicPlan-WE1/", size);
}

// Values full of secrets of each form, each found on its own.
std::string secret_pairs(std::size_t size) {
    return "Server=db;" + repeated("Password=p4ss w0rd;", size);
}
std::string secret_pairs_in_quotes(std::size_t size) {
    return "Server=db;" + repeated("Password=\"p\"\"4;ss\";", size);
}
// Quotes that never close, each value read to the next one's quote.
std::string secret_pairs_open_quotes(std::size_t size) {
    return "host=pg" + repeated(" password=\"p4ss", size);
}
// Typographic quotes that never close, each value looking for its closing quote on the line.
std::string secret_pairs_open_typographic_quotes(std::size_t size) {
    return "host=pg" + repeated(" password=\u201cp4ss", size);
}
// Sentences after a secret-sounding name and ": ", each read up to its end to tell it is one.
std::string error_texts(std::size_t size) {
    return repeated("MalformedToken: The token is not in the WRAP format. ", size);
}
// Braces that never close, each value looking for its "}".
std::string secret_pairs_open_braces(std::size_t size) {
    return "host=pg" + repeated(" pwd={p4ss", size);
}
std::string secret_pairs_escaped(std::size_t size) {
    return enclosed("{", repeated(R"(\"password\": \"p\\\"4ss\", )", size), "}");
}
std::string secret_yaml_values_below(std::size_t size) {
    return repeated("- password:\n    p4ss\n    w0rd\n", size);
}
std::string secret_block_scalars(std::size_t size) {
    return repeated("- password: |-  # rotated\n    p4ss # w0rd\n\n      more\n", size);
}
std::string secret_values_before_comments(std::size_t size) {
    return repeated("password=p4ss  # rotated\nDB_PASSWORD=p4ss host=db # x\n", size);
}
std::string secret_key_members(std::size_t size) {
    return enclosed("[", repeated(R"({"Key": "SigningKey", "Issuer": "x"}, )", size), "{}]");
}
std::string secret_json_members(std::size_t size) {
    return enclosed("[", repeated(R"({"password": "p4ss", "token": 4711, "name": "x"}, )", size),
                    "{}]");
}
std::string secret_json_strings(std::size_t size) {
    return enclosed("[", repeated(R"("Server=db;Password=p4ss", )", size), R"("x"])");
}
std::string secret_addresses(std::size_t size) {
    return repeated("https://app:p4ss@api.contoso.com/hooks/SigV8lS9W0Iaa0kpiXdJKmYk ", size);
}
std::string secret_credentials(std::size_t size) {
    return repeated("Bearer eyJ0eXAi SharedAccessSignature sr=x&sig=p4ss ", size);
}
std::string private_keys(std::size_t size) {
    return repeated("-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n", size);
}
std::string secret_xml(std::size_t size) {
    return repeated(R"(<password>p4ss</password><add key="DbPassword" value="p4ss"/>)", size);
}
std::string secret_yaml_lists(std::size_t size) {
    return repeated("- name: DB_PASSWORD\n  value: p4ss\n", size);
}
std::string secret_command_flags(std::size_t size) {
    return repeated("--password 'p4 ss' --token p4ss ", size);
}
std::string oracle_passwords(std::size_t size) {
    return repeated("app/p4ss@//ora.example.org:1521/ORCL ", size);
}

// Users and passwords before "@" in one word, none of them followed by a host: each "@" is read
// up to the next.
std::string user_passwords_then_protocol(std::size_t size) {
    return repeated("u:p@tcp(", size);
}
std::string user_passwords_then_at(std::size_t size) {
    return repeated("u:p@", size);
}
std::string go_dsns(std::size_t size) {
    return repeated("app:Tq8#vLw2Zr@tcp(db.contoso.com:3306)/orders?parseTime=true ", size);
}
// Addresses in one word, each leaving the user information open for the next one: read back once
// from the last.
std::string addresses_in_one_user_information(std::size_t size) {
    return "u:" + repeated("a@h.com:1}", size);
}
// Pairs before one address whose password may hold blanks: the items after the last pair are read
// first, then those before it.
std::string pairs_before_protocol(std::size_t size) {
    return repeated("a=b:c d ", size) + "@tcp(h:1)/d";
}
// Data source names with a user at a server and a blank in the password, one after another.
std::string server_user_dsns(std::size_t size) {
    return repeated("myadmin@mydemoserver:Kx9 mLq2@tcp(db.contoso.com:3306)/orders ", size);
}
// Oracle's users after a pair's "=", none followed by a password and "@".
std::string oracle_pair_values(std::size_t size) {
    return repeated("x=a/", size);
}
// Network aliases after "thin:" with no "@" to end their passwords.
std::string oracle_aliases(std::size_t size) {
    return repeated("jdbc:oracle:thin:scott/s3cret@orders_high ", size);
}
// Percent escapes that decode into more of them and into pairs' "=".
std::string percent_escapes(std::size_t size) {
    return repeated("%25%3D", size);
}
std::string encoded_connection_strings(std::size_t size) {
    return repeated("Server%3Ddb%3BUid%3Dsvc%3BPwd%3DQw8%21eRt5Yu%3B", size);
}
// Secret flags alone in a YAML list, each the one before's value, and a Kubernetes secret's
// entries.
std::string yaml_list_flags(std::size_t size) {
    return repeated("- --db-password\n", size);
}
std::string kubernetes_secret(std::size_t size) {
    return "kind: Secret\ndata:\n" + repeated("  password: cGFzc3dvcmQ=\n", size);
}
std::string kubernetes_data_lines(std::size_t size) {
    return "kind: Secret\n" + repeated("data:\n", size);
}
std::string json_flag_lists(std::size_t size) {
    return enclosed("[", repeated(R"("--db-password", )", size), R"("x"])");
}
std::string json_marked_values(std::size_t size) {
    return enclosed(
        "[", repeated(R"({"displayName": "k", "value": "Kd8mQ2", "secret": true}, )", size), "{}]");
}
// Login modules whose options never end, and users' passwords whose quotes never close.
std::string jaas_modules(std::size_t size) {
    return repeated("LoginModule user_a=", size);
}
std::string jaas_open_quotes(std::size_t size) {
    return "LoginModule " + repeated("user_a=\"", size);
}

// Users and passwords before "@" that a reader could look for up to the text's end from each word
// or each address: a note whose first line reads as a user and a password and whose last ends in
// an e-mail address; a password of many words before one address; a list of e-mail addresses after
// a name and ": ".
std::string note_then_address(std::size_t size) {
    return "Owner:platform-team\n" + repeated("the orders queue feeds the billing app.\n", size) +
           "Escalation: oncall@contoso.com";
}
std::string words_then_address(std::size_t size) {
    return "app:" + repeated("x ", size) + "@tcp(db)/d";
}
std::string recipients(std::size_t size) {
    std::string text = "Recipients: ";
    for (std::size_t n = 0; text.size() < size; ++n)
        text += "user" + std::to_string(n) + "@contoso.com; ";
    return text;
}
// A parent whose name is half the value over children that each ask what it says: an INI section
// over "key=a" lines, an XML element over "<Key>" elements, a YAML key over list items of a
// mapping or of a value, a JSON member over an array of objects with a "Key" or of keys in hex.
std::string long_parent_name(std::size_t size) {
    return repeated("a", size / 2);
}
std::string section_over_keys(std::size_t size) {
    return "[" + long_parent_name(size) + "]\n" + repeated("key=a\n", size / 2);
}
std::string xml_parent_over_keys(std::size_t size) {
    return "<" + long_parent_name(size) + ">" + repeated("<Key>a</Key>", size / 2);
}
std::string yaml_parent_over_key_items(std::size_t size) {
    return long_parent_name(size) + ":\n" + repeated("  - key: a\n", size / 2);
}
std::string yaml_parent_over_items(std::size_t size) {
    return long_parent_name(size) + ":\n" + repeated("  - a\n", size / 2);
}
std::string json_parent_over_key_objects(std::size_t size) {
    return enclosed("{\"" + long_parent_name(size) + "\": [",
                    repeated(R"({"Key": "a"}, )", size / 2), "{}]}");
}
std::string json_parent_over_hex_keys(std::size_t size) {
    return enclosed("{\"" + long_parent_name(size) + "\": [",
                    repeated(R"("0123456789abcdef0123456789abcdef", )", size / 2), R"("x"]})");
}

using Shape = std::string (*)(std::size_t);

void judge_value(benchmark::State& state, Shape shape) {
    const std::string value = shape(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(zolm::features::is_secret_setting("Setting", value));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(value.size()));
}

// A name as long as a value, made of an ordinary word that holds a secret one.
void judge_long_name(benchmark::State& state) {
    const std::string name = repeated("monkey", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(zolm::features::is_secret_setting(name, "x"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(name.size()));
}

BENCHMARK_CAPTURE(judge_value, address_list, address_list)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, json_document, json_document)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, lenient_json_document, lenient_json_document)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, connection_strings, connection_strings)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, prose, prose)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, base64_blob, base64_blob)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, schemes, schemes)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, http_schemes, http_schemes)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, schemes_then_at, schemes_then_at)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, http_ports_then_at, http_ports_then_at)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, http_ports_query_then_at, http_ports_query_then_at)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, http_ports_far_query, http_ports_far_query)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, http_ports_far_query_then_password,
                  http_ports_far_query_then_password)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, http_names_far_at, http_names_far_at)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, http_names_far_at_then_password, http_names_far_at_then_password)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, ipv6_hosts_then_at, ipv6_hosts_then_at)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, at_signs, at_signs)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, equals_signs, equals_signs)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, pairs, pairs)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, blank_pairs, blank_pairs)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, quoted_values, quoted_values)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, semicolon_values, semicolon_values)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, flags_then_blanks, flags_then_blanks)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, flag_then_long_name, flag_then_long_name)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, flags_then_separators, flags_then_separators)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, empty_then_long_name, empty_then_long_name)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, escaped_pairs, escaped_pairs)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, backslashes_then_quote, backslashes_then_quote)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, quote_then_backslashes, quote_then_backslashes)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, colons_ending_lines, colons_ending_lines)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, colons_ending_cr_lines, colons_ending_cr_lines)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, long_line_then_colon, long_line_then_colon)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, colon_then_blank_lines, colon_then_blank_lines)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, colons_in_a_comment, colons_in_a_comment)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, first_pairs_then_separators, first_pairs_then_separators)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, colons, colons)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, long_pair_name, long_pair_name)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, percent_signs, percent_signs)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, open_brackets, open_brackets)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, deep_json, deep_json)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, deep_pairs, deep_pairs)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, not_utf8, not_utf8)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, unicode_blank_pairs, unicode_blank_pairs)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, unicode_space_starts, unicode_space_starts)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, key_armour, key_armour)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, armour_openings, armour_openings)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, public_key_armour, public_key_armour)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, webhook_paths, webhook_paths)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, long_path, long_path)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, addresses_in_one_word, addresses_in_one_word)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, long_host_name, long_host_name)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, region_names, region_names)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, xml_settings, xml_settings)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, xml_elements, xml_elements)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, xml_keys_last, xml_keys_last)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, open_tags, open_tags)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, open_attributes, open_attributes)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, xml_named_values, xml_named_values)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, open_cdata, open_cdata)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, json_name_values, json_name_values)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, yaml_name_values, yaml_name_values)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, yaml_deepening_keys, yaml_deepening_keys)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, command_lines, command_lines)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, dashes, dashes)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, flags_then_options, flags_then_options)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, flag_then_blanks_before_value, flag_then_blanks_before_value)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, oracle_connect_strings, oracle_connect_strings)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, oracle_users_then_at, oracle_users_then_at)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, oracle_quoted_passwords, oracle_quoted_passwords)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_pairs, secret_pairs)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_pairs_in_quotes, secret_pairs_in_quotes)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_pairs_open_quotes, secret_pairs_open_quotes)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_pairs_open_typographic_quotes,
                  secret_pairs_open_typographic_quotes)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, error_texts, error_texts)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_pairs_open_braces, secret_pairs_open_braces)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_pairs_escaped, secret_pairs_escaped)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_yaml_values_below, secret_yaml_values_below)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_block_scalars, secret_block_scalars)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_values_before_comments, secret_values_before_comments)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_key_members, secret_key_members)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_json_members, secret_json_members)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_json_strings, secret_json_strings)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_addresses, secret_addresses)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_credentials, secret_credentials)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, private_keys, private_keys)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_xml, secret_xml)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_yaml_lists, secret_yaml_lists)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, secret_command_flags, secret_command_flags)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, oracle_passwords, oracle_passwords)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, user_passwords_then_protocol, user_passwords_then_protocol)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, user_passwords_then_at, user_passwords_then_at)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, go_dsns, go_dsns)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, oracle_aliases, oracle_aliases)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, addresses_in_one_user_information, addresses_in_one_user_information)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, pairs_before_protocol, pairs_before_protocol)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, server_user_dsns, server_user_dsns)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, oracle_pair_values, oracle_pair_values)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, percent_escapes, percent_escapes)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, encoded_connection_strings, encoded_connection_strings)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, yaml_list_flags, yaml_list_flags)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, kubernetes_secret, kubernetes_secret)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, kubernetes_data_lines, kubernetes_data_lines)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, json_flag_lists, json_flag_lists)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, json_marked_values, json_marked_values)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, jaas_modules, jaas_modules)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, jaas_open_quotes, jaas_open_quotes)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, note_then_address, note_then_address)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, words_then_address, words_then_address)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, recipients, recipients)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, section_over_keys, section_over_keys)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, xml_parent_over_keys, xml_parent_over_keys)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, yaml_parent_over_key_items, yaml_parent_over_key_items)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, yaml_parent_over_items, yaml_parent_over_items)->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, json_parent_over_key_objects, json_parent_over_key_objects)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(judge_value, json_parent_over_hex_keys, json_parent_over_hex_keys)
    ->Apply(text_sizes);
BENCHMARK(judge_long_name)->Apply(text_sizes);

}  // namespace

BENCHMARK_MAIN();
