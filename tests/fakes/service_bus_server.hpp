#pragma once
// An in-process HTTPS stand-in for the Service Bus REST interface, listening on 127.0.0.1.
//
// Its certificate is made when the server starts (a fresh key and a self-signed certificate for
// 127.0.0.1 in a temporary folder) and is trusted by the client through HttpOptions::ca_file, so
// the client's normal verification stays on. Every request must carry a valid shared-access token
// for the addressed entity: the signature is checked with the server's own HMAC and base64 code
// (not the client's), and so are the expiry, the key name and the resource.
//
// Per queue it keeps an active list and a dead-letter list and serves Send, Receive and Delete,
// Peek-Lock, Complete (DELETE of a locked message) and Unlock (PUT of a locked message). A message
// keeps what it was sent with as the broker does: its content type, the broker properties a
// sender sets (handed back in BrokerProperties) and its custom properties (each a header of the
// request, handed back as a header of the answer). A queue may require sessions (a send without
// a SessionId is refused) or detect duplicates (a send whose MessageId the queue has seen is
// accepted and dropped). It can
// be told to answer with a fixed status, to stall (no answer until the client gives up), to answer
// late, to drop the connection (before or after doing the work), or to refuse and drop a random
// share of sends and completions.

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "../support/temp_dir.hpp"
#include "base/clock.hpp"
#include "services/http_client.hpp"

namespace zolm::testing {

// One message as the stand-in stores it.
struct SbStoredMessage {
    std::string body;
    std::string message_id;
    std::int64_t sequence_number = 0;
    std::int64_t delivery_count = 0;
    std::string enqueued_time_utc = "Sat, 14 Dec 2024 10:00:00 GMT";
    std::string content_type;
    // The broker properties its sender set (Label, SessionId, ...), handed back with the ones the
    // broker keeps.
    nlohmann::json properties = nlohmann::json::object();
    // Extra response headers: the dead-letter reason and description, custom properties.
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, sent as the BrokerProperties header in place of the generated one ("" omits it).
    std::optional<std::string> broker_properties;
    // The generated BrokerProperties leave out SequenceNumber (a broker that does not give one).
    bool without_sequence_number = false;
    std::string lock_token;  // non-empty while locked
};

struct SbRecordedRequest {
    std::string method;
    std::string target;  // as sent: path and query, still percent-encoded
    httplib::Headers headers;
    std::string body;
};

// An answer the stand-in gives instead of doing the work.
struct SbFault {
    int status = 0;  // 401, 403, 500 ...
    std::string body;
    bool stall = false;  // no answer at all, until the client gives up
    int pass = 0;        // requests served normally before the fault starts
    int times = -1;      // requests that get the fault; -1: all that follow
    // A careless gateway: the body ends with the request's Authorization header.
    bool echo_authorization = false;
    // The connection is closed in the middle of the answer; with `after_work` the request was
    // carried out first (a send stored, a completion applied), so only its answer is lost.
    bool drop = false;
    bool after_work = false;
    // A slow answer: the request is carried out at once and its answer held back this long, or
    // until release_late_answers().
    std::chrono::milliseconds late{0};
};

class ServiceBusServer {
  public:
    static constexpr const char* kKeyName = "RootManageSharedAccessKey";

    explicit ServiceBusServer(std::string key = "dGVzdC1rZXktb2YtdGhlLXN0YW5kLWluLTAxMjM0NTY3OA==")
        : key_(std::move(key)) {
        write_certificate();
        server_ = std::make_unique<httplib::SSLServer>(cert_file_.c_str(), key_file_.c_str());
        if (!server_->is_valid()) throw std::runtime_error("stand-in: TLS setup failed");
        server_->set_keep_alive_timeout(1);
        // An answer goes out in several writes: without this, each waits for the client's
        // delayed acknowledgement of the one before, tens of milliseconds a request.
        server_->set_tcp_nodelay(true);
        // Routes, not a pre-routing handler: only routes see the request body.
        const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            handle(req, res);
        };
        server_->Get(".*", handler).Post(".*", handler).Put(".*", handler);
        server_->Delete(".*", handler).Patch(".*", handler);
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("stand-in: cannot bind 127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 200 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ~ServiceBusServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }

    ServiceBusServer(const ServiceBusServer&) = delete;
    ServiceBusServer& operator=(const ServiceBusServer&) = delete;

    std::string host() const { return fmt::format("127.0.0.1:{}", port_); }
    const std::string& key() const { return key_; }
    const std::string& ca_file() const { return cert_file_; }

    std::string connection_string() const {
        return fmt::format("Endpoint=sb://{}/;SharedAccessKeyName={};SharedAccessKey={}", host(),
                           kKeyName, key_);
    }

    // Client settings that trust this server; short enough that a fault never holds a test up.
    services::HttpOptions client_options(
        std::chrono::milliseconds total = std::chrono::seconds(10)) const {
        services::HttpOptions options;
        options.ca_file = cert_file_;
        options.connect_timeout = std::chrono::seconds(5);
        options.total_timeout = total;
        return options;
    }

    // Filling and reading the lists.
    SbStoredMessage& add_active(const std::string& queue, std::string body) {
        std::lock_guard lock(mutex_);
        auto& lists = queues_[queue];
        auto& message = store(lists.active, std::move(body));
        lists.ids_seen.insert(message.message_id);
        return message;
    }
    SbStoredMessage& add_dead_letter(const std::string& queue, std::string body,
                                     std::string reason = "MaxDeliveryCountExceeded",
                                     std::string description = "too many deliveries") {
        std::lock_guard lock(mutex_);
        auto& lists = queues_[queue];
        auto& message = store(lists.dead, std::move(body));
        lists.ids_seen.insert(message.message_id);
        message.headers = {{"DeadLetterReason", std::move(reason)},
                           {"DeadLetterErrorDescription", std::move(description)}};
        return message;
    }
    // A session queue: a message sent without a SessionId is refused.
    void require_sessions(const std::string& queue) {
        std::lock_guard lock(mutex_);
        queues_[queue].sessions = true;
    }
    // Duplicate detection: a send with a MessageId that the queue has seen (sent or held, dead
    // letters included) is answered 201 and dropped.
    void detect_duplicates(const std::string& queue) {
        std::lock_guard lock(mutex_);
        queues_[queue].duplicate_detection = true;
    }
    std::vector<SbStoredMessage> active(const std::string& queue) const {
        std::lock_guard lock(mutex_);
        const auto it = queues_.find(queue);
        return it == queues_.end() ? std::vector<SbStoredMessage>()
                                   : std::vector<SbStoredMessage>(it->second.active.begin(),
                                                                  it->second.active.end());
    }
    std::vector<SbStoredMessage> dead_letters(const std::string& queue) const {
        std::lock_guard lock(mutex_);
        const auto it = queues_.find(queue);
        return it == queues_.end()
                   ? std::vector<SbStoredMessage>()
                   : std::vector<SbStoredMessage>(it->second.dead.begin(), it->second.dead.end());
    }
    std::vector<std::string> active_bodies(const std::string& queue) const {
        return bodies(active(queue));
    }
    std::vector<std::string> dead_letter_bodies(const std::string& queue) const {
        return bodies(dead_letters(queue));
    }
    // What a lapse of the lock duration does: every lock is gone.
    void expire_locks() {
        std::lock_guard lock(mutex_);
        for (auto& [name, lists] : queues_) {
            for (auto& m : lists.active)
                m.lock_token.clear();
            for (auto& m : lists.dead)
                m.lock_token.clear();
        }
    }

    void set_fault(SbFault fault) {
        std::lock_guard lock(mutex_);
        fault_ = std::move(fault);
        fault_seen_ = 0;
        fault_applied_ = 0;
        late_released_ = false;
    }
    // Sends the answers held back by a `late` fault now.
    void release_late_answers() {
        {
            std::lock_guard lock(mutex_);
            late_released_ = true;
        }
        released_.notify_all();
    }

    std::vector<SbRecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Requests refused for their token.
    int auth_failures() const { return auth_failures_.load(); }

    // From now on each send and each completion is, with the given chance, refused (503) or
    // dropped (connection closed before the work), half and half, by a generator with this seed.
    // Neither is carried out.
    void set_random_faults(double send_rate, double complete_rate, unsigned seed) {
        std::lock_guard lock(mutex_);
        random_ = RandomFaults{send_rate, complete_rate, std::mt19937(seed)};
    }
    // Sends and completions that the random faults refused or dropped.
    int random_faults_applied(bool completions) const {
        std::lock_guard lock(mutex_);
        return completions ? random_complete_faults_ : random_send_faults_;
    }

    // The clock the tokens' expiry is checked against (Unix seconds).
    void set_clock(std::function<std::uint64_t()> now) {
        std::lock_guard lock(mutex_);
        clock_ = std::move(now);
    }

  private:
    struct RandomFaults {
        double send_rate = 0;
        double complete_rate = 0;
        std::mt19937 generator;
    };

    struct Lists {
        std::deque<SbStoredMessage> active;
        std::deque<SbStoredMessage> dead;
        bool sessions = false;
        bool duplicate_detection = false;
        std::set<std::string> ids_seen;
    };

    // The broker properties a sender may set; others are ignored, as the broker does.
    static bool settable_property(std::string_view name) {
        for (const std::string_view settable :
             {"CorrelationId", "ForcePersistence", "Label", "PartitionKey", "ReplyTo",
              "ReplyToSessionId", "ScheduledEnqueueTimeUtc", "SessionId", "TimeToLive", "To",
              "ViaPartitionKey"}) {
            if (name == settable) return true;
        }
        return false;
    }

    // A request header that is not a custom property: the request's own, or what this server
    // library adds.
    static bool request_header(const std::string& name) {
        for (const std::string_view own :
             {"authorization", "content-type", "content-length", "brokerproperties", "host",
              "accept", "accept-encoding", "user-agent", "expect", "connection", "remote_addr",
              "remote_port", "local_addr", "local_port"}) {
            if (lower(name) == own) return true;
        }
        return false;
    }

    template <class T, void (*Free)(T*)>
    struct Deleter {
        void operator()(T* p) const { Free(p); }
    };
    using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
    using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
    using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

    static void add_extension(X509* cert, int nid, const char* value) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!extension) throw std::runtime_error("stand-in: certificate extension");
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }

    void write_certificate() {
        PkeyPtr pkey(EVP_EC_gen("P-256"));
        X509Ptr cert(X509_new());
        if (!pkey || !cert) throw std::runtime_error("stand-in: key generation failed");
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
        X509_set_pubkey(cert.get(), pkey.get());
        X509_NAME* name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert.get(), name);
        add_extension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
        add_extension(cert.get(), NID_subject_key_identifier, "hash");
        add_extension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1");
        if (X509_sign(cert.get(), pkey.get(), EVP_sha256()) == 0) {
            throw std::runtime_error("stand-in: certificate signing failed");
        }
        cert_file_ = (dir_.path() / "server-cert.pem").string();
        key_file_ = (dir_.path() / "server-key.pem").string();
        BioPtr cert_out(BIO_new_file(cert_file_.c_str(), "w"));
        BioPtr key_out(BIO_new_file(key_file_.c_str(), "w"));
        if (!cert_out || !key_out || !PEM_write_bio_X509(cert_out.get(), cert.get()) ||
            !PEM_write_bio_PrivateKey(key_out.get(), pkey.get(), nullptr, nullptr, 0, nullptr,
                                      nullptr)) {
            throw std::runtime_error("stand-in: cannot write the certificate");
        }
    }

    SbStoredMessage& store(std::deque<SbStoredMessage>& list, std::string body) {
        SbStoredMessage message;
        message.body = std::move(body);
        message.sequence_number = ++sequence_;
        message.message_id = fmt::format("msg-{:04}", message.sequence_number);
        list.push_back(std::move(message));
        return list.back();
    }

    static std::vector<std::string> bodies(const std::vector<SbStoredMessage>& messages) {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.push_back(m.body);
        return out;
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    static std::string percent_decode(std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
                hex_digit(text[i + 2]) >= 0) {
                out.push_back(
                    static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
                i += 2;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    }

    static std::string url_encode(std::string_view text) {
        std::string out;
        for (const char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '.' || c == '_' || c == '~') {
                out.push_back(ch);
            } else {
                out += fmt::format("%{:02x}", c);
            }
        }
        return out;
    }

    static std::string lower(std::string text) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return text;
    }

    std::string signature_of(const std::string& text) const {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
             reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data(),
             &length);
        std::array<unsigned char, 4 * EVP_MAX_MD_SIZE> encoded{};
        const int n = EVP_EncodeBlock(encoded.data(), digest.data(), static_cast<int>(length));
        return std::string(reinterpret_cast<const char*>(encoded.data()),
                           static_cast<std::size_t>(n));
    }

    // The token must be for this key, unexpired, signed with the key, and for a resource that is
    // the addressed entity or a parent of it.
    bool authorised(const httplib::Request& req, const std::string& path) const {
        const std::string header = req.get_header_value("Authorization");
        constexpr std::string_view kScheme = "SharedAccessSignature ";
        if (!std::string_view(header).starts_with(kScheme)) return false;
        std::map<std::string, std::string> fields;
        std::string_view rest = std::string_view(header).substr(kScheme.size());
        while (!rest.empty()) {
            const auto amp = rest.find('&');
            const auto pair = rest.substr(0, amp);
            const auto eq = pair.find('=');
            if (eq == std::string_view::npos) return false;
            fields[std::string(pair.substr(0, eq))] = std::string(pair.substr(eq + 1));
            rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        }
        if (fields.size() != 4 || fields["skn"] != kKeyName) return false;
        const std::string& se = fields["se"];
        if (se.empty() || se.find_first_not_of("0123456789") != std::string::npos) return false;
        if (std::stoull(se) <= clock_()) return false;
        // This server library hands header values over percent-decoded; decoding once more is
        // harmless, and the string to sign is rebuilt in its one encoded form.
        const std::string sr = percent_decode(fields["sr"]);
        if (percent_decode(fields["sig"]) != signature_of(url_encode(sr) + "\n" + se)) return false;
        std::string resource = lower(sr);
        while (resource.ends_with('/'))  // a token for the whole namespace
            resource.pop_back();
        const std::string addressed = lower("https://" + host() + percent_decode(path));
        return addressed.starts_with(resource) &&
               (addressed.size() == resource.size() || addressed[resource.size()] == '/');
    }

    std::string broker_properties(const SbStoredMessage& m) const {
        if (m.broker_properties) return *m.broker_properties;
        std::string text =
            fmt::format(R"({{"DeliveryCount":{},"EnqueuedTimeUtc":"{}","MessageId":"{}")",
                        m.delivery_count, m.enqueued_time_utc, m.message_id);
        if (!m.without_sequence_number)
            text += fmt::format(R"(,"SequenceNumber":{})", m.sequence_number);
        if (!m.lock_token.empty()) {
            text +=
                fmt::format(R"(,"LockToken":"{}","LockedUntilUtc":"Sat, 14 Dec 2024 10:01:00 GMT")",
                            m.lock_token);
        }
        for (const auto& [name, value] : m.properties.items())
            text += fmt::format(R"(,"{}":{})", name, value.dump());
        return text + "}";
    }

    void answer_message(httplib::Response& res, int status, const SbStoredMessage& m,
                        const std::string& entity_path) const {
        res.status = status;
        const std::string properties = broker_properties(m);
        if (!properties.empty()) res.set_header("BrokerProperties", properties);
        for (const auto& [name, value] : m.headers)
            res.set_header(name, value);
        if (!m.lock_token.empty()) {
            res.set_header("Location", fmt::format("https://{}{}/messages/{}/{}", host(),
                                                   entity_path, m.sequence_number, m.lock_token));
        }
        res.set_content(
            m.body, m.content_type.empty() ? "application/octet-stream" : m.content_type.c_str());
    }

    // An answer whose connection closes after the headers: the client sees no complete answer.
    static void drop_answer(httplib::Response& res) {
        res.status = 200;
        res.set_content_provider(
            64, "text/plain", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    }

    // A send or a completion that the random faults refuse or drop; true when one did.
    bool random_fault(const httplib::Request& req, httplib::Response& res) {
        if (!random_) return false;
        const std::string path = req.target.substr(0, req.target.find('?'));
        const bool send = req.method == "POST" && path.ends_with("/messages");
        const bool complete = req.method == "DELETE" &&
                              path.find("/messages/") != std::string::npos &&
                              !path.ends_with("/messages/head");
        if (!send && !complete) return false;
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        if (chance(random_->generator) >= (send ? random_->send_rate : random_->complete_rate)) {
            return false;
        }
        ++(send ? random_send_faults_ : random_complete_faults_);
        if (chance(random_->generator) < 0.5) {
            res.status = 503;
            res.set_content("<Error><Code>503</Code><Detail>Server busy</Detail></Error>",
                            "application/xml");
        } else {
            drop_answer(res);
        }
        return true;
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        requests_.push_back({req.method, req.target, req.headers, req.body});
        if (random_fault(req, res)) return;
        if (fault_.status != 0 || fault_.stall || fault_.drop || fault_.late.count() > 0) {
            const int seen = fault_seen_++;
            if (seen >= fault_.pass && (fault_.times < 0 || fault_applied_ < fault_.times)) {
                ++fault_applied_;
                if (fault_.drop) {
                    if (fault_.after_work) serve(req, res);
                    drop_answer(res);
                    return;
                }
                if (fault_.late.count() > 0) {
                    serve(req, res);
                    released_.wait_for(lock, fault_.late,
                                       [this] { return stopping_ || late_released_; });
                    return;
                }
                if (fault_.stall) {
                    released_.wait(lock, [this] { return stopping_; });
                    res.status = 503;
                    return;
                }
                res.status = fault_.status;
                std::string body = fault_.body;
                if (fault_.echo_authorization) body += req.get_header_value("Authorization");
                if (!body.empty()) res.set_content(body, "application/xml");
                return;
            }
        }
        serve(req, res);
    }

    // The request carried out (the mutex held).
    void serve(const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.target.substr(0, req.target.find('?'));
        if (!authorised(req, path)) {
            ++auth_failures_;
            res.status = 401;
            res.set_content(
                "<Error><Code>401</Code><Detail>InvalidSignature: The token has an invalid "
                "signature.</Detail></Error>",
                "application/xml");
            return;
        }

        // "/{queue...}[/$DeadLetterQueue]/messages[/head | /{id}/{lock token}]"
        std::vector<std::string> segments;
        for (std::size_t start = 1; start <= path.size();) {
            const auto slash = std::min(path.find('/', start), path.size());
            segments.push_back(path.substr(start, slash - start));
            start = slash + 1;
        }
        std::size_t at = segments.size();
        while (at > 0 && segments[at - 1] != "messages")
            --at;
        if (at < 2) {
            res.status = 404;
            return;
        }
        const std::size_t messages_at = at - 1;
        const std::vector<std::string> tail(segments.begin() + static_cast<long>(at),
                                            segments.end());
        std::size_t queue_end = messages_at;
        const bool dead = segments[queue_end - 1] == "$DeadLetterQueue";
        if (dead) --queue_end;
        std::string queue;
        for (std::size_t i = 0; i < queue_end; ++i) {
            if (i) queue += '/';
            queue += percent_decode(segments[i]);
        }
        auto& lists = queues_[queue];
        auto& list = dead ? lists.dead : lists.active;
        const std::string entity_path = path.substr(0, path.rfind("/messages"));

        const auto first_free = [&list] {
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->lock_token.empty()) return it;
            }
            return list.end();
        };
        const auto locked = [&list, &tail] {
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (!it->lock_token.empty() && it->lock_token == tail[1] &&
                    (std::to_string(it->sequence_number) == tail[0] || it->message_id == tail[0])) {
                    return it;
                }
            }
            return list.end();
        };

        if (req.method == "POST" && tail.empty()) {  // send
            if (dead) {
                res.status = 400;
                return;
            }
            auto properties = nlohmann::json::object();
            if (req.has_header("BrokerProperties")) {
                properties =
                    nlohmann::json::parse(req.get_header_value("BrokerProperties"), nullptr, false);
                if (!properties.is_object()) {
                    res.status = 400;
                    return;
                }
            }
            const auto session = properties.find("SessionId");
            if (lists.sessions &&
                (session == properties.end() || !session->is_string() || session->empty())) {
                res.status = 400;
                res.set_content(
                    "<Error><Code>400</Code><Detail>The SessionId was not set on a message, and "
                    "it cannot be sent to the entity. Entities that have session support enabled "
                    "can only receive messages that have the SessionId set to a valid value."
                    "</Detail></Error>",
                    "application/xml");
                return;
            }
            const auto id = properties.find("MessageId");
            const bool has_id = id != properties.end() && id->is_string();
            res.status = 201;
            if (has_id && lists.duplicate_detection &&
                lists.ids_seen.contains(id->get<std::string>())) {
                return;  // accepted, and dropped as a duplicate
            }
            auto& message = store(list, req.body);
            if (has_id) message.message_id = id->get<std::string>();
            lists.ids_seen.insert(message.message_id);
            message.content_type = req.get_header_value("Content-Type");
            for (const auto& [name, value] : properties.items()) {
                if (settable_property(name)) message.properties[name] = value;
            }
            for (const auto& [name, value] : req.headers) {
                if (!request_header(name)) message.headers.emplace_back(name, value);
            }
        } else if (tail.size() == 1 && tail[0] == "head" &&
                   (req.method == "POST" || req.method == "DELETE")) {
            const auto it = first_free();
            if (it == list.end()) {
                res.status = 204;
                return;
            }
            ++it->delivery_count;
            if (req.method == "DELETE") {  // receive and delete
                const SbStoredMessage message = *it;
                list.erase(it);
                answer_message(res, 200, message, entity_path);
            } else {  // peek-lock
                it->lock_token = fmt::format("0000cafe-0000-4000-8000-{:012}", ++lock_counter_);
                answer_message(res, 201, *it, entity_path);
            }
        } else if (tail.size() == 2 && (req.method == "DELETE" || req.method == "PUT")) {
            const auto it = locked();
            if (it == list.end()) {
                res.status = 404;
                res.set_content(
                    "<Error><Code>404</Code><Detail>The lock supplied is invalid."
                    "</Detail></Error>",
                    "application/xml");
                return;
            }
            if (req.method == "DELETE") {  // complete
                list.erase(it);
            } else {  // unlock
                it->lock_token.clear();
            }
            res.status = 200;
        } else {
            res.status = 405;
        }
    }

    std::string key_;
    TempDir dir_;
    std::string cert_file_;
    std::string key_file_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    bool late_released_ = false;
    std::map<std::string, Lists> queues_;
    std::int64_t sequence_ = 0;
    std::int64_t lock_counter_ = 0;
    SbFault fault_;
    int fault_seen_ = 0;
    int fault_applied_ = 0;
    std::vector<SbRecordedRequest> requests_;
    std::atomic<int> auth_failures_{0};
    std::optional<RandomFaults> random_;
    int random_send_faults_ = 0;
    int random_complete_faults_ = 0;
    std::function<std::uint64_t()> clock_ = unix_seconds_now;
};

}  // namespace zolm::testing
