#pragma once
// Deep links into the Azure portal, and opening them in the default browser without blocking the
// caller. Every link the program opens, from the portal or from a page, goes through the one
// opener here (GIO's default handler, no shell). Every name is percent-encoded as one segment, so a
// name can never point a link at another blade or resource.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"

namespace zolm::azure {

// The site's blade.
std::string portal_site_url(std::string_view tenant, std::string_view subscription,
                            std::string_view resource_group, std::string_view site);

// The queue's message explorer.
std::string queue_portal_url(std::string_view tenant, std::string_view subscription,
                             std::string_view resource_group,
                             std::string_view service_bus_namespace, std::string_view queue);

// The function's invocations.
std::string function_portal_url(std::string_view subscription, std::string_view resource_group,
                                std::string_view function_app, std::string_view function);

// The workflow's run history when the site's location is known, else the site's blade.
std::string workflow_portal_url(std::string_view tenant, std::string_view subscription,
                                std::string_view resource_group, std::string_view site,
                                std::string_view workflow,
                                std::optional<std::string_view> location);

// Opens the link in the default browser and waits for the launcher. Only links into the portal
// are opened; anything else is refused.
Result<std::monostate> open_url(const std::string& url);

// Opens the link on a thread of its own and returns at once; the outcome goes to the activity
// log ("Opened Portal link" / "Failed to open Portal link").
void open_portal_link(std::string url);

// Opens any http or https address (a page's link, the download page) on a thread of its own and
// returns at once; a refused or failed link is logged as a warning without its address.
void open_web_link(std::string url);

// What actually hands a link to the desktop: true when it was opened, else false with the reason.
using LinkOpener = std::function<bool(const std::string& url, std::string* error)>;

// Replaces the desktop's opener (tests record links instead of starting a browser); an empty
// function restores it.
void set_link_opener(LinkOpener opener);

}  // namespace zolm::azure
