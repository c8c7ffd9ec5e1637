// Masking an answer of 256 KiB that echoes the request, with 1, 100 and 10,000 secrets to keep out
// of it: the needles made from the secrets (once a request), every secret found in every spelling
// over the whole answer with where a cut end begins one, and the body as the activity log keeps
// it (needles made, the first 2,000 characters read). The answer holds some of them as written, JSON-escaped and
// percent-encoded, between ordinary text that holds escapes too. The figure to watch is the rate
// of the finding: it stays of one order from one count of secrets to the next, since every
// reading of the answer looks for all of them at once (what a larger set costs is memory that
// caches hold less of); the making grows with the secrets' total length.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "base/escaped_occurrences.hpp"
#include "features/api_test/api_test_state.hpp"
#include "services/azure/curl_post.hpp"
#include "support/text_shapes.hpp"

namespace {

using zolm::features::body_for_log;
using zolm::features::BodyEnd;

std::string random_secret(std::mt19937& random) {
    return zolm::bench::random_text(
        random, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=~_-", 12, 48);
}

// The secrets, and an answer of `size` bytes that echoes one in every few hundred bytes, a third
// as written, a third with "/" escaped as JSON writes it, a third with "+" and "=" percent-encoded.
struct Echo {
    std::vector<std::string> secrets;
    std::string answer;
};

Echo make_echo(std::size_t count, std::size_t size) {
    std::mt19937 random(7);
    Echo echo;
    for (std::size_t i = 0; i < count; ++i)
        echo.secrets.push_back(random_secret(random));
    std::uniform_int_distribution<std::size_t> pick(0, count - 1);
    for (std::size_t n = 0; echo.answer.size() < size; ++n) {
        echo.answer += R"({"header":"X-Trace","path":"\/api\/orders","query":"a%20b+c"},)";
        std::string secret = echo.secrets[pick(random)];
        if (n % 3 == 1) {
            for (std::size_t at = secret.find('/'); at != std::string::npos;
                 at = secret.find('/', at + 2))
                secret.replace(at, 1, "\\/");
        } else if (n % 3 == 2) {
            for (std::size_t at = secret.find_first_of("+="); at != std::string::npos;
                 at = secret.find_first_of("+=", at + 3))
                secret.replace(at, 1, secret[at] == '+' ? "%2B" : "%3d");
        }
        echo.answer += R"({"value":")" + secret + "\"},";
    }
    echo.answer.resize(size);
    return echo;
}

void make_needles(benchmark::State& state) {
    const Echo echo =
        make_echo(static_cast<std::size_t>(state.range(0)), zolm::azure::kCurlBodyLimit);
    for (auto _ : state)
        benchmark::DoNotOptimize(zolm::PackedTexts(echo.secrets));
}

void find_in_answer(benchmark::State& state) {
    const Echo echo =
        make_echo(static_cast<std::size_t>(state.range(0)), zolm::azure::kCurlBodyLimit);
    const zolm::PackedTexts packed(echo.secrets);
    const zolm::SpelledNeedles needles(packed);
    for (auto _ : state)
        benchmark::DoNotOptimize(needles.find(echo.answer));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(echo.answer.size()));
}

void log_answer(benchmark::State& state) {
    const Echo echo =
        make_echo(static_cast<std::size_t>(state.range(0)), zolm::azure::kCurlBodyLimit);
    for (auto _ : state)
        benchmark::DoNotOptimize(body_for_log(echo.answer, echo.secrets, BodyEnd::CutShort));
}

BENCHMARK(make_needles)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(find_in_answer)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(log_answer)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
