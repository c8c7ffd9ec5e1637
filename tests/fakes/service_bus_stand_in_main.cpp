// The HTTPS Service Bus stand-in as a program of its own, for looking at the real program by hand
// (tests/demo/run_demo.sh): it fills its queues from a seed file, says how to reach it, and serves
// on 127.0.0.1 until it gets SIGTERM or SIGINT.
//
//   service_bus_stand_in SEED_FILE INFO_FILE
//
// SEED_FILE: [{"queue": "orders-done", "active": 3, "dead_letters": 12}, ...]
// INFO_FILE: written once the server listens, owner-only since it holds the key:
//   {"connection_string": "Endpoint=sb://127.0.0.1:PORT/;...", "ca_file": "/tmp/.../server-cert.pem"}
// The certificate's folder is removed when the program ends on a signal.

#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "service_bus_server.hpp"

namespace {

using nlohmann::json;
using zolm::testing::SbStoredMessage;
using zolm::testing::ServiceBusServer;

// "orders-done" -> "orders": the business object the queue's messages are about.
std::string subject_of(const std::string& queue) {
    return queue.substr(0, queue.find('-'));
}

// An HTTP date ("Mon, 14 Dec 2026 16:02:00 GMT"), `minutes_ago` before now.
std::string http_date(int minutes_ago) {
    const std::time_t when = std::time(nullptr) - static_cast<std::time_t>(minutes_ago) * 60;
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

std::string body_of(const std::string& queue, int n, bool without_customer = false) {
    const std::string subject = subject_of(queue);
    static constexpr const char* kCurrencies[] = {"EUR", "GBP", "USD"};
    json body = {
        {"id", fmt::format("{}-2026-{:06}", subject, 4200 + n * 37)},
        {"customerId", fmt::format("C-{}", 10400 + n * 13)},
        {"source", queue},
        {"createdAt", fmt::format("2026-12-14T16:{:02}:{:02}.{:03}Z", (n * 7) % 60, (n * 23) % 60,
                                  (n * 137) % 1000)},
        {"amount", {{"value", 19.9 + n * 12.5}, {"currency", kCurrencies[n % 3]}}},
        {"lines", json::array({{{"sku", fmt::format("SKU-{:05}", 3100 + n)}, {"qty", 1 + n % 4}},
                               {{"sku", fmt::format("SKU-{:05}", 5200 + n * 3)}, {"qty", 2}}})},
    };
    if (without_customer) body.erase("customerId");
    return body.dump();
}

// Why a message was dead-lettered, and the properties its sender set, by turns.
void dead_letter_details(SbStoredMessage& m, const std::string& queue, int n) {
    struct Why {
        const char* reason;
        const char* description;
        int deliveries;
    };
    static constexpr Why kWhy[] = {
        {"MaxDeliveryCountExceeded", "Message could not be consumed after 10 delivery attempts.",
         10},
        {"TTLExpiredException", "The message expired and was dead lettered.", 0},
        {"SchemaValidationFailed", "Required property 'customerId' is missing at $.customerId", 1},
        {"DownstreamRejected",
         "POST https://erp.contoso.com/api/orders returned 409 Conflict: duplicate order "
         "reference",
         3},
    };
    const Why& why = kWhy[n % 4];
    m.headers = {{"DeadLetterReason", why.reason}};
    if (n % 5 != 1) m.headers.emplace_back("DeadLetterErrorDescription", why.description);
    // Custom properties travel as headers whose values are JSON.
    if (n % 3 == 0) {
        m.headers.emplace_back("Source", json(fmt::format("{}-intake", subject_of(queue))).dump());
        m.headers.emplace_back("Priority", json(n % 2 ? "high" : "normal").dump());
    }
    m.delivery_count = why.deliveries;
    m.content_type = "application/json";
    m.enqueued_time_utc = http_date(6 + n * 17);
}

void seed(ServiceBusServer& server, const json& queues) {
    for (const auto& entry : queues) {
        const auto queue = entry.at("queue").get<std::string>();
        const auto active = entry.value("active", 0);
        const auto dead = entry.value("dead_letters", 0);
        for (int n = 0; n < active; ++n) {
            auto& m = server.add_active(queue, body_of(queue, 100 + n));
            m.content_type = "application/json";
            m.enqueued_time_utc = http_date(2 + n);
        }
        for (int n = 0; n < dead; ++n)
            // The schema failure among the reasons below is the message without a customer.
            dead_letter_details(server.add_dead_letter(queue, body_of(queue, n, n % 4 == 2)), queue,
                                n);
    }
}

// Written beside and renamed into place, so a reader never sees half of it.
void write_info(const std::filesystem::path& path, const ServiceBusServer& server) {
    const json info = {{"connection_string", server.connection_string()},
                       {"ca_file", server.ca_file()}};
    const auto temporary = path.string() + ".tmp";
    const mode_t old_mask = ::umask(077);
    std::ofstream out(temporary, std::ios::trunc);
    ::umask(old_mask);
    out << info.dump(2) << "\n";
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary);
    out.close();
    std::filesystem::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEED_FILE INFO_FILE\n", argv[0]);
        return 2;
    }
    // Blocked before the server's threads start, so they inherit the mask and only sigwait
    // below sees the signal; the server then stops and removes its certificate's folder.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error(fmt::format("cannot read {}", argv[1]));
        const json queues = json::parse(in);
        ServiceBusServer server;
        seed(server, queues);
        write_info(argv[2], server);
        std::printf("listening on %s\n", server.host().c_str());
        std::fflush(stdout);
        int received = 0;
        sigwait(&stop_signals, &received);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "service_bus_stand_in: %s\n", e.what());
        return 1;
    }
    return 0;
}
