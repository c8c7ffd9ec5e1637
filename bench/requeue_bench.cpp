// Requeueing 10,000 dead letters against the local HTTPS stand-in: the safe move (peek-lock,
// send, complete) against a plain receive-and-delete plus send loop, in the same run, so the
// ratio of the two rates is the price of never losing a message. Beside them, the masking of a
// large answer that writes out many tokens, as every Service Bus answer is masked before it is
// shown or logged.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "../tests/fakes/service_bus_server.hpp"
#include "services/azure/dead_letter_requeue.hpp"
#include "services/azure/service_bus_sas.hpp"

namespace {

using zolm::azure::ServiceBusClient;
using zolm::testing::ServiceBusServer;

constexpr int kMessages = 10'000;

// The dead letters of one round, and a client for them (set up outside the timing).
ServiceBusClient fill(benchmark::State& state, ServiceBusServer& server) {
    state.PauseTiming();
    for (int i = 0; i < kMessages; ++i)
        server.add_dead_letter("orders", R"({"order":)" + std::to_string(i) + "}");
    auto client = ServiceBusClient::connect(server.connection_string(),
                                            server.client_options(std::chrono::seconds(30)));
    state.ResumeTiming();
    return std::move(client).value();
}

void BM_SafeRequeue(benchmark::State& state) {
    ServiceBusServer server;
    for (auto _ : state) {
        auto client = fill(state, server);
        std::uint64_t moved = 0;
        while (moved < kMessages) {
            const auto outcome = zolm::azure::requeue_dead_letters(client, "orders");
            if (outcome.failure || outcome.moved == 0) state.SkipWithError("requeue stopped");
            if (outcome.failure || outcome.moved == 0) break;
            moved += outcome.moved;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_SafeRequeue)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// What a careless tool does: the message is gone from the dead-letter queue before its send.
void BM_ReceiveDeleteThenSend(benchmark::State& state) {
    ServiceBusServer server;
    const std::string dead = zolm::azure::dead_letter_entity("orders");
    for (auto _ : state) {
        auto client = fill(state, server);
        while (true) {
            auto message = client.receive_delete(dead);
            if (!message || !message.value()) break;
            if (!client.send("orders", message.value()->body)) break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_ReceiveDeleteThenSend)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 1 MiB of an answer that echoes the request's token on every line (about 6,000 of them), masked
// with that token's secrets.
void BM_MaskTokensInOneMebibyte(benchmark::State& state) {
    const auto token = zolm::azure::make_sas_token("ns.servicebus.windows.net", "send",
                                                   "k3y=", "orders", 1700000300);
    std::vector<std::string> secrets;
    zolm::azure::add_token_secrets(token.text, secrets);
    std::string answer;
    for (int line = 0; answer.size() < (std::size_t{1} << 20); ++line)
        answer += R"({"line":)" + std::to_string(line) + R"(,"auth":")" + token.text + "\"}\n";
    for (auto _ : state) {
        auto masked = zolm::azure::mask_secrets(answer, secrets);
        benchmark::DoNotOptimize(masked);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(answer.size()));
}
BENCHMARK(BM_MaskTokensInOneMebibyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
