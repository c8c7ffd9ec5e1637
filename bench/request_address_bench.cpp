// What the request tester makes of a typed address, on addresses of 256 KiB, 1 MiB and 4 MiB: its
// one reading (the form the activity log keeps, the masked preview, the address's secrets) and
// the secrets to mask in a logged answer. Ordinary long addresses, shapes made to send a scan back
// (many "?code=", "@", ":", "://", brackets, an empty port before an "@"), and addresses inside
// parameters, side by side or nested in their encodings; keys in the path, as written and
// percent-encoded, places a key's name may start, and keys found only percent-decoded, to the
// deepest reading and past it. The figure to watch is the rate: it
// stays about the same from one size to the next when the cost grows with the address's length
// and no faster.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "features/api_test/api_test_state.hpp"
#include "support/text_shapes.hpp"

namespace {

using zolm::bench::repeated;
using zolm::bench::text_sizes;

std::string long_query(std::size_t size) {
    return "https://fa-orders.azurewebsites.net/api/orders?" +
           repeated("email=ops@contoso.com&page=2&", size) + "code=K3y";
}
std::string key_parameters(std::size_t size) {
    return "https://h/x" + repeated("?code=a", size);
}
std::string separators(std::size_t size) {
    return "https://h/x?" + repeated("&;#?", size);
}
std::string at_signs(std::size_t size) {
    return "https://u:p" + repeated("/@", size);
}
std::string empty_port_then_ats(std::size_t size) {
    return "https://h:/x?" + repeated("a@b&code=K&", size);
}
std::string schemes(std::size_t size) {
    return repeated("a://", size);
}
std::string colons(std::size_t size) {
    return "https://" + repeated(":", size) + "@h";
}
std::string brackets(std::size_t size) {
    return "http://" + repeated("[::1]", size) + "?x=a@b";
}

std::string inner_addresses(std::size_t size) {
    return "https://h/x?" + repeated("next=http://u2:P2secret9@h2/x&", size);
}
// Each level an address whose parameter holds the next one, percent-encoded once more.
std::string nested_encodings(std::size_t size) {
    return "https://h/x?next=" + repeated("http%253A%252F%252Fh%252F%253Fn%253D", size);
}
std::string schemes_in_a_parameter(std::size_t size) {
    return "https://h/x?n=" + repeated("a://", size);
}
std::string percent_signs(std::size_t size) {
    return "https://h/x?n=" + repeated("%25", size);
}
std::string encoded_inner_addresses(std::size_t size) {
    return "https://h/x?" + repeated("n=http%3A%2F%2Fh%2F%3Fsig%3DS%2B1&", size);
}

// Keys written into the path, one a segment, and segments that hold one only once decoded.
std::string path_keys(std::size_t size) {
    return "https://h" + repeated("/code=a&sig=b;x", size);
}
std::string encoded_path_keys(std::size_t size) {
    return "https://h" + repeated("/x%3Fcode%3Da", size);
}
// "/" after "/" with no "=" after them, and names as long as a key's before a "/": each a place a
// key's name may start.
std::string slashes_in_a_parameter(std::size_t size) {
    return "https://h/x?n=" + repeated("/", size);
}
std::string long_names_in_a_parameter(std::size_t size) {
    return "https://h/x?n=" + repeated("/" + std::string(48, 'c'), size);
}
// Keys found only at the deepest reading: "&code=k" percent-encoded three times over, and a
// value that stays encoded past it.
std::string deep_keys(std::size_t size) {
    return "https://h/x?n=" + repeated("%252526code%25253Dk", size);
}
std::string deeper_than_read(std::size_t size) {
    return "https://h/x?n=" + repeated("%2525252526code%252525253Dk", size);
}

using Shape = std::string (*)(std::size_t);

void read_address(benchmark::State& state, Shape shape) {
    const std::string url = shape(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto address = zolm::features::read_request_address(url);
        benchmark::DoNotOptimize(zolm::features::request_secrets(address, {}));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(url.size()));
}

BENCHMARK_CAPTURE(read_address, long_query, long_query)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, key_parameters, key_parameters)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, separators, separators)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, at_signs, at_signs)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, empty_port_then_ats, empty_port_then_ats)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, schemes, schemes)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, colons, colons)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, brackets, brackets)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, inner_addresses, inner_addresses)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, nested_encodings, nested_encodings)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, schemes_in_a_parameter, schemes_in_a_parameter)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, percent_signs, percent_signs)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, encoded_inner_addresses, encoded_inner_addresses)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, path_keys, path_keys)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, encoded_path_keys, encoded_path_keys)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, slashes_in_a_parameter, slashes_in_a_parameter)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, long_names_in_a_parameter, long_names_in_a_parameter)
    ->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, deep_keys, deep_keys)->Apply(text_sizes);
BENCHMARK_CAPTURE(read_address, deeper_than_read, deeper_than_read)->Apply(text_sizes);

}  // namespace

BENCHMARK_MAIN();
