#include "services/azure/portal_links.hpp"

#include <gio/gio.h>

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "records/activity_log.hpp"
#include "services/azure/arm.hpp"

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

bool is_portal_link(std::string_view url) {
    const std::string base = std::string(kPortalEndpoint) + "/";
    if (!url.starts_with(base)) return false;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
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
    std::string error;
    if (!current_opener()(url, &error)) return Error{std::move(error)};
    return std::monostate{};
}

void open_portal_link(std::string url) {
    try {
        // The entry goes to the profile of the window that asked, like the caller's own entries.
        std::thread([url, folder = records::scoped_activity_folder()]() {
            records::ActivityFolderScope activity(folder);
            log_outcome(url, open_url(url));
        }).detach();
    } catch (const std::system_error& failure) {
        log_outcome(url, Error{fmt::format("could not start a thread: {}", failure.what())});
    }
}

void set_link_opener(LinkOpener opener) {
    auto& slot = opener_slot();
    std::lock_guard lock(slot.mutex);
    slot.opener = std::move(opener);
}

}  // namespace zolm::azure
