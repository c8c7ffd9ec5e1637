/*
 * Draws an editor for an HTTP request, with a lookup of API Management keys, saved requests, a
 * preview and the response. All parts share one set of signals: inputs write them, each render
 * reads them, and click handlers read them again at the click. The starting values come from the
 * profile's files, and effects hand later edits to background writers for the same files. Sending
 * copies the request out of the signals and passes the response and sending signals to the task
 * that runs it.
 */
#include "features/api_test/api_test_panel.hpp"

#include <fmt/format.h>

#include "features/api_test/api_test_state.hpp"
#include "features/api_test/api_test_tasks.hpp"
#include "features/api_test/request_store.hpp"
#include "features/api_test/response_view.hpp"
#include "ui/latest_job.hpp"
#include "ui/pending_writes.hpp"
#include "ui/window_services.hpp"

namespace zolm::features {

namespace {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

constexpr const char* kMethods[] = {"GET", "POST", "PUT", "PATCH", "DELETE"};

// Gives a button's content for both states, so that a running task shows a spinner beside its own
// text while an idle one shows plain text.
Node spinner_label(bool busy, const char* busy_text, const char* idle_text) {
    if (!busy) return text(idle_text);
    return ui::fragment(ui::nodes(el("span").cls("spinner")(), text(busy_text)));
}

// An input of header row `i`: the name or the value of that pair (a row past the end changes
// nothing, and the list is set all the same).
std::function<void(const std::string&)> edit_header(ui::Signal<HeaderList> headers, std::size_t i,
                                                    std::string HeaderList::value_type::*part) {
    // The member pointer lets one handler serve both inputs of a row: &first writes the name,
    // &second the value. The list is read when the input arrives, so edits made to other rows
    // since the render are kept.
    return [headers, i, part](const std::string& v) {
        auto copy = headers.peek();
        if (i < copy.size()) copy[i].*part = v;
        headers.set(std::move(copy));
    };
}

// Draws the lookup from the state's signals and starts its three tasks. Each task gets the whole
// state by value along with the Azure subscription, so it writes to the same signals this block
// reads.
Node apim_block(const ApimLookupState& s, const std::string& subscription) {
    const std::string& group = s.resource_group.get();
    const std::string& service = s.service_name.get();
    const bool finding = s.finding_resource_group.get();
    const bool listing = s.listing.get();
    // An empty list alone does not mean that nothing was found: the hint below also needs the
    // listed flag and no message, so it stays hidden before the first lookup and when a message
    // explains the result.
    const auto& subscriptions = s.subscriptions.get();
    const auto& message = s.message.get();
    const auto& fetching = s.fetching_key_for.get();
    // Both optional messages are unwrapped with value_or below, because the arguments of ui::when
    // are evaluated even when its condition is false; value() would throw there.
    const auto& group_error = s.resource_group_error.get();

    std::vector<Node> rows;
    for (const auto& item : subscriptions) {
        // One key is fetched at a time: while one is under way, every row is disabled but only the
        // matching one shows the spinner. With rows a and b and a being fetched, both are disabled
        // and a spins.
        rows.push_back(
            el("button")
                .cls("btn btn-small")
                .key(item.name)
                .attr("title",
                      "Fetch this subscription's key and fill the Ocp-Apim-Subscription-Key header")
                .attr_if(fetching.has_value(), "disabled")
                .on_click([s, subscription, name = item.name](const Event&) {
                    start_fetch_apim_key(s, subscription, name);
                })(ui::when(fetching == item.name, el("span").cls("spinner")()),
                   text(item.display_name)));
    }
    // The buttons enforce what the tasks need. Finding the group takes a service name and a
    // subscription; listing also takes the group. Each is disabled while its own task runs, so a
    // second click cannot start it twice.
    return el("div").cls("api-apim-wrap")(
        el("div").cls("trigger-editor-header")(
            el("span").cls("trigger-label")(text("APIM key lookup"))),
        el("div").cls("api-apim-row")(
            el("input")
                .cls("api-apim-input")
                .attr("type", "text")
                .attr("placeholder", "APIM resource group")
                .value(group)
                .on_input([g = s.resource_group](const std::string& v) { g.set(v); }),
            el("input")
                .cls("api-apim-input")
                .attr("type", "text")
                .attr("placeholder", "APIM service name")
                .value(service)
                .on_input([n = s.service_name](const std::string& v) { n.set(v); }),
            el("button")
                .cls("btn btn-small")
                .attr("title", "Look up which resource group this APIM service lives in")
                .attr_if(service.empty() || subscription.empty() || finding, "disabled")
                .on_click([s, subscription](const Event&) {
                    start_find_apim_resource_group(s, subscription);
                })(spinner_label(finding, "Finding…", "Find RG")),
            el("button")
                .cls("btn btn-small")
                .attr_if(group.empty() || service.empty() || subscription.empty() || listing,
                         "disabled")
                .on_click([s, subscription](const Event&) {
                    start_list_apim_subscriptions(s, subscription);
                })(spinner_label(listing, "Loading…", "List subscriptions"))),
        ui::when(group_error.has_value(),
                 el("div").cls("api-preview-warn")(text(group_error.value_or("")))),
        ui::when(message.has_value(),
                 el("div").cls("api-preview-warn")(text(message.value_or("")))),
        ui::when(s.listed.get() && subscriptions.empty() && !message.has_value(),
                 el("div").cls("api-preview-warn")(
                     text("No subscriptions found for this APIM service."))),
        ui::when(!subscriptions.empty(), el("div").cls("trigger-pills")(std::move(rows))));
}

}  // namespace

// Sets up state first, then the writers and effects, then builds the nodes from one reading of the
// signals. The hooks are called unconditionally and in a fixed order; keep new ones out of
// branches and loops.
ui::Node ApiTestPanel(const ApiTestPanelProps& props) {
    // Each file is read after the writes an earlier panel left pending, never before them.
    const auto& initial = ui::use_hook([&] {
        ui::wait_for_writes_to(last_request_file(props.profile_dir));
        auto last = load_last_request(props.profile_dir);
        // A profile without a stored request starts from the default one.
        return last ? std::move(*last) : default_request();
    });
    auto method = ui::use_signal(initial.method);
    auto url = ui::use_signal(initial.url);
    auto headers = ui::use_signal(initial.headers);
    auto body = ui::use_signal(initial.body);
    auto sending = ui::use_signal(false);
    auto response = ui::use_signal(std::optional<ShownResponse>{});
    auto saved_names = ui::use_signal_with<std::vector<std::string>>(
        [&] { return list_saved_requests(props.profile_dir); });
    auto save_name = ui::use_signal(std::string{});
    auto save_error = ui::use_signal(std::optional<std::string>{});

    const auto& apim_initial = ui::use_hook([&] {
        ui::wait_for_writes_to(apim_config_file(props.profile_dir));
        auto config = load_apim_config(props.profile_dir);
        // Without a stored configuration both fields start empty, which also lets the address
        // supply the service name below.
        return config ? std::move(*config) : records::ApimConfig{};
    });
    // The members are filled by position, and several share a type (three flags, three optional
    // strings), so a swapped pair would still compile. The last one is the panel's own headers
    // signal, not a copy: what the lookup puts there appears in the header rows, the preview and
    // the next request.
    const ApimLookupState apim{
        ui::use_signal(apim_initial.resource_group),
        ui::use_signal(apim_initial.service_name),
        ui::use_signal(std::vector<azure::ApimSubscription>{}),
        ui::use_signal(false),
        ui::use_signal(std::optional<std::string>{}),
        ui::use_signal(std::optional<std::string>{}),
        ui::use_signal(false),
        ui::use_signal(std::optional<std::string>{}),
        ui::use_signal(false),
        headers,
    };

    // The request being edited and the API Management fields are kept after every change, and
    // come back with the next panel. The files are written off the UI thread, so typing never
    // waits for the disk: in order, a burst of keystrokes folded into one write of the newest,
    // which still lands when the panel or the program closes right after the keystroke.
    const auto& last_request_writer = ui::use_hook([&] {
        // The writer is made for the same path that wait_for_writes_to is given above, which is
        // what lets a later panel wait for this one's writes. The job holds its own copy of the
        // folder because it runs off the UI thread and can outlast the panel.
        return ui::LatestJob<records::SavedRequest>(
            last_request_file(props.profile_dir),
            [dir = props.profile_dir](const records::SavedRequest& request) {
                save_last_request(dir, request);
            });
    });
    ui::use_effect([last_request_writer, method, url, headers, body] {
        // The fields are given by position: method, address, headers, body. The handlers below
        // that build a request use the same order.
        last_request_writer.submit({method.get(), url.get(), headers.get(), body.get()});
    });
    const auto& apim_writer = ui::use_hook([&] {
        // A writer of its own with its own path, so edits of the request and of these fields do
        // not replace each other's pending writes.
        return ui::LatestJob<records::ApimConfig>(
            apim_config_file(props.profile_dir),
            [dir = props.profile_dir](const records::ApimConfig& config) {
                save_apim_config(dir, config);
            });
    });
    ui::use_effect([apim_writer, apim] {
        apim_writer.submit({apim.resource_group.get(), apim.service_name.get()});
    });
    // A gateway address names its service, unless a name is typed already.
    ui::use_effect([url, service = apim.service_name] {
        // The name is tested before the address is read. Once a name is set, a further pass stops
        // here, so the effect cannot keep triggering itself.
        if (!service.get().empty()) return;
        if (auto name = apim_name_from_url(url.get())) service.set(std::move(*name));
    });

    // One reading of the fields for this render. The handlers below capture the signals instead,
    // since these values may be outdated by the time of a click.
    const std::string& method_now = method.get();
    const std::string& url_now = url.get();
    const HeaderList& headers_now = headers.get();
    const std::string& body_now = body.get();
    const bool is_sending = sending.get();

    std::vector<Node> options;
    for (const char* m : kMethods) {
        options.push_back(el("option").key(m).attr("value", m)(text(m)));
    }

    std::vector<Node> pills;
    for (const auto& name : saved_names.get()) {
        pills.push_back(el("button")
                            .cls("btn btn-small")
                            .key(name)
                            .on_click([dir = props.profile_dir, name, method, url, headers,
                                       body](const Event&) {
                                // The request is loaded at the click, so a pill gives what is
                                // stored then, not what was stored at the render. When nothing can
                                // be loaded, the fields keep their contents; otherwise all four
                                // are replaced together.
                                auto loaded = load_saved_request(dir, name);
                                if (!loaded) return;
                                method.set(std::move(loaded->method));
                                url.set(std::move(loaded->url));
                                headers.set(std::move(loaded->headers));
                                body.set(std::move(loaded->body));
                            })(text(name)));
    }

    std::vector<Node> header_rows;
    for (std::size_t i = 0; i < headers_now.size(); ++i) {
        // Rows are keyed by position because names may be empty or repeated. After row 1 of three
        // is removed, the former row 2 takes key "1" and shows its own values from the list.
        header_rows.push_back(
            el("div")
                .cls("api-header-row")
                .key(std::to_string(i))(
                    el("input")
                        .cls("api-header-key")
                        .attr("type", "text")
                        .attr("placeholder", "Header-Name")
                        .value(headers_now[i].first)
                        .on_input(edit_header(headers, i, &HeaderList::value_type::first)),
                    el("input")
                        .cls("api-header-val")
                        .attr("type", "text")
                        .attr("placeholder", "value")
                        .value(headers_now[i].second)
                        .on_input(edit_header(headers, i, &HeaderList::value_type::second)),
                    el("button")
                        .cls("btn btn-small api-header-remove")
                        .attr("title", "Remove header")
                        .on_click([headers, i](const Event&) {
                            auto copy = headers.peek();
                            // The index dates from the render, so it is checked against the
                            // current list; a click that arrives after the list has shrunk removes
                            // nothing.
                            if (i < copy.size()) copy.erase(copy.begin() + static_cast<long>(i));
                            headers.set(std::move(copy));
                        })(text("✕"))));
    }

    // Collected once for the warning under the preview, joined as "A, B"; with no such header the
    // warning is left out.
    const auto empty_values = empty_value_header_names(headers_now);
    std::string empty_list;
    for (const auto& name : empty_values)
        empty_list += (empty_list.empty() ? "" : ", ") + name;

    // The preview is built from the method, address and headers of this render; the body is not
    // passed to it.
    return el("div").cls("trigger-panel")(
        apim_block(apim, props.subscription),
        el("div").cls("api-url-row")(
            el("select")
                .cls("api-method-select")
                .value(method_now)
                .on_change([method](const Event& e) { method.set(e.value); })(std::move(options)),
            el("input")
                .cls("api-url-input")
                .attr("type", "text")
                .attr("placeholder", "https://example.azure-api.net/path/invoke")
                .value(url_now)
                .on_input([url](const std::string& v) { url.set(v); })),
        ui::when(!saved_names.get().empty(),
                 el("div").cls("trigger-saved")(el("span").cls("trigger-label")(text("Saved")),
                                                el("div").cls("trigger-pills")(std::move(pills)))),
        el("div").cls("api-headers-wrap")(
            el("div").cls("trigger-editor-header")(
                el("span").cls("trigger-label")(text("Headers")),
                el("button").cls("btn btn-small").on_click([headers](const Event&) {
                    auto copy = headers.peek();
                    // Adds a pair of two empty strings, which the next render shows as a blank row
                    // at the end.
                    copy.emplace_back();
                    headers.set(std::move(copy));
                })(text("+ Header"))),
            std::move(header_rows)),
        el("div").cls("trigger-editor-wrap")(
            el("div").cls("trigger-editor-header")(
                el("span").cls("trigger-label")(text("Body")),
                el("button").cls("btn btn-small").on_click([body](const Event&) {
                    // When no formatted text comes back, the body is left as typed.
                    if (auto pretty = pretty_json_text(body.peek())) body.set(std::move(*pretty));
                })(text("Format"))),
            el("textarea")
                .cls("code-editor trigger-editor")
                .attr("spellcheck", "false")
                .value(body_now)
                .on_input([body](const std::string& v) { body.set(v); })),
        save_row({"request name...", props.profile_dir.empty(), save_name, save_error,
                  [dir = props.profile_dir, method, url, headers, body,
                   saved_names](const std::string& name) {
                      // Reads the fields when saving, so the latest edits go in even if the row
                      // was drawn earlier.
                      auto refused = save_saved_request(
                          dir, name, {method.peek(), url.peek(), headers.peek(), body.peek()});
                      // The names are read again from the folder instead of adding this one, so
                      // the pills match what is stored, even after a refusal. The refusal itself
                      // goes back to save_row.
                      saved_names.set(list_saved_requests(dir));
                      return refused;
                  }}),
        el("div").cls("api-preview-wrap")(
            el("span").cls("trigger-label")(text("Request preview")),
            el("pre").cls("api-preview")(text(curl_preview_text(method_now, url_now, headers_now))),
            ui::when(!empty_values.empty(), el("div").cls("api-preview-warn")(text(fmt::format(
                                                "⚠ empty value for: {}", empty_list))))),
        el("div").cls("trigger-action-row")(
            el("button")
                .cls("btn-primary trigger-btn")
                .attr_if(url_now.empty() || is_sending, "disabled")
                .on_click([method, url, headers, body, response, sending](const Event&) {
                    // The request is a copy taken at the click, so edits made while it is under
                    // way do not change it.
                    records::SavedRequest request{method.peek(), url.peek(), headers.peek(),
                                                  body.peek()};
                    // Set before the start so the button is disabled and the old response is gone
                    // while the request runs; done afterwards, these lines could overwrite what
                    // the task reports. Nothing here sets the flag back to false: start_api_test
                    // gets the signal and has to do that, or the button stays disabled.
                    sending.set(true);
                    response.set(std::nullopt);
                    start_api_test(std::move(request), response, sending);
                })(text(is_sending ? "Sending..." : "Send"))),
        response_view(response));
}

}  // namespace zolm::features
