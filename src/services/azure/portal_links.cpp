#include "services/azure/portal_links.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "records/activity_log.hpp"
#include "services/azure/arm.hpp"
#include "services/http_client.hpp"

namespace zolm::azure {

namespace {

// "#@{tenant}/" or "#" when there is no tenant.
std::string tenant_part(std::string_view tenant) {
    return tenant.empty() ? std::string("#") : "#@" + seg(tenant) + "/";
}

// A resource id as one segment of a portal view, which the portal decodes once: each segment of
// the id encoded and joined by an encoded "/", the same bytes as the whole id encoded (except that
// a name "." or ".." cannot pass as a path step).
std::string encoded_resource_id(std::initializer_list<std::string_view> segments) {
    std::string out;
    for (const auto segment : segments) {
        out += "%2F";
        out += seg(segment);
    }
    return out;
}

bool open_with_desktop(const std::string& url, std::string* error) {
    GError* raw = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) return true;
    std::unique_ptr<GError, decltype(&g_error_free)> failure(raw, &g_error_free);
    if (error) *error = failure ? failure->message : "the link could not be opened";
    return false;
}

// The opener may be replaced while links open on their own threads.
struct OpenerSlot {
    std::mutex mutex;
    LinkOpener opener;
};

OpenerSlot& opener_slot() {
    static OpenerSlot slot;
    return slot;
}

LinkOpener current_opener() {
    auto& slot = opener_slot();
    std::lock_guard lock(slot.mutex);
    if (slot.opener) return slot.opener;
    return open_with_desktop;
}

// An address never holds white space or control characters (a page's links have them
// percent-encoded); GLib would read up to a NUL and let a blank through to the handler.
bool is_plain_address(std::string_view url) {
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

bool is_portal_link(std::string_view url) {
    return url.starts_with(std::string(kPortalEndpoint) + "/") && is_plain_address(url);
}

Result<std::monostate> hand_to_desktop(const std::string& url) {
    std::string error;
    if (!current_opener()(url, &error)) return Error{std::move(error)};
    return std::monostate{};
}

// Runs `work` on a thread of its own and returns at once; the error when no thread could start.
template <class Work>
std::optional<std::string> run_detached(Work work) {
    try {
        std::thread(std::move(work)).detach();
        return std::nullopt;
    } catch (const std::system_error& failure) {
        return fmt::format("could not start a thread: {}", failure.what());
    }
}

void log_outcome(const std::string& url, const Result<std::monostate>& opened) {
    if (opened) {
        records::log_activity(records::ActivityLevel::Info, "Opened Portal link", url, "");
    } else {
        records::log_activity(records::ActivityLevel::Error, "Failed to open Portal link", url,
                              opened.error());
    }
}

}  // namespace

std::string portal_site_url(std::string_view tenant, std::string_view subscription,
                            std::string_view resource_group, std::string_view site) {
    return fmt::format(
        "{}/{}resource/subscriptions/{}/resourceGroups/{}/providers/Microsoft.Web/sites/{}",
        kPortalEndpoint, tenant_part(tenant), seg(subscription), seg(resource_group), seg(site));
}

std::string queue_portal_url(std::string_view tenant, std::string_view subscription,
                             std::string_view resource_group,
                             std::string_view service_bus_namespace, std::string_view queue) {
    return fmt::format(
        "{}/{}resource/subscriptions/{}/resourceGroups/{}/providers/Microsoft.ServiceBus/"
        "namespaces/{}/queues/{}/explorer",
        kPortalEndpoint, tenant_part(tenant), seg(subscription), seg(resource_group),
        seg(service_bus_namespace), seg(queue));
}

std::string function_portal_url(std::string_view subscription, std::string_view resource_group,
                                std::string_view function_app, std::string_view function) {
    return fmt::format(
        "{}/#view/WebsitesExtension/FunctionTabMenuBlade/~/invocations/resourceId/{}",
        kPortalEndpoint,
        encoded_resource_id({"subscriptions", subscription, "resourceGroups", resource_group,
                             "providers", "Microsoft.Web", "sites", function_app, "functions",
                             function}));
}

std::string workflow_portal_url(std::string_view tenant, std::string_view subscription,
                                std::string_view resource_group, std::string_view site,
                                std::string_view workflow,
                                std::optional<std::string_view> location) {
    if (!location || location->empty()) {
        return portal_site_url(tenant, subscription, resource_group, site);
    }
    return fmt::format(
        "{}/#view/Microsoft_Azure_EMA/WorkflowMenuBlade/~/runHistory/resourceId/{}/location/{}/"
        "isReadOnly~/false/kind/Stateful",
        kPortalEndpoint,
        encoded_resource_id({"subscriptions", subscription, "resourceGroups", resource_group,
                             "providers", "Microsoft.Web", "sites", site, "workflows", workflow}),
        seg(*location));
}

Result<std::monostate> open_url(const std::string& url) {
    // The desktop hands a link to whatever handles its scheme; only the portal's own https
    // address is ever passed on.
    if (!is_portal_link(url)) {
        return Error{
            fmt::format("Refused to open a link outside the Azure portal ({}).", kPortalEndpoint)};
    }
    return hand_to_desktop(url);
}

void open_portal_link(std::string url) {
    // The entry goes to the profile of the window that asked, like the caller's own entries.
    const auto failed = run_detached([url, folder = records::scoped_activity_folder()]() {
        records::ActivityFolderScope activity(folder);
        log_outcome(url, open_url(url));
    });
    if (failed) log_outcome(url, Error{*failed});
}

void open_web_link(std::string url) {
    // The address stays out of the log: links can carry tokens.
    if (!services::has_http_scheme(url) || !is_plain_address(url)) {
        g_warning("refused to open a link that is not an http or https address");
        return;
    }
    const auto failed = run_detached([url] {
        if (auto opened = hand_to_desktop(url); !opened) {
            g_warning("could not open the link in the browser: %s", opened.error().c_str());
        }
    });
    if (failed) g_warning("could not open the link in the browser: %s", failed->c_str());
}

void set_link_opener(LinkOpener opener) {
    auto& slot = opener_slot();
    std::lock_guard lock(slot.mutex);
    slot.opener = std::move(opener);
}

}  // namespace zolm::azure
