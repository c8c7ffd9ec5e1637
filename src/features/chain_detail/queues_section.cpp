/*
 * Draws the table of a chain's queues and creates the signals behind its panels. The hook sets up
 * that state in the component that calls it, and the section receives it back through its props.
 * Click handlers do no slow work themselves: they set signals for immediate feedback and append a
 * job, which an effect in the hook takes off the list and passes on to be started. Open panels and
 * the pending dialog are held as queue names in shared signals, and each row compares them with
 * its own name to decide what to show under itself.
 */
#include "features/chain_detail/queues_section.hpp"

#include <fmt/format.h>

#include "base/text.hpp"
#include "features/chain_detail/dead_letter_row.hpp"
#include "features/chain_detail/queue_tasks.hpp"
#include "features/common/click_handlers.hpp"
#include "features/common/portal_button.hpp"
#include "services/azure/portal_links.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

// Builds a bundle of signal handles rather than plain values: handlers below capture a copy of it
// and still write to the same state. The hook calls run unconditionally and in a fixed order on
// each render; keep it that way when adding a signal.
QueuePanelSignals use_queue_panel_signals(const records::AzConfig& config,
                                          services::HttpOptions http) {
    QueuePanelSignals p;
    p.peek_open_queue = ui::use_signal(std::optional<std::string>{});
    p.dl_messages = ui::use_signal(std::vector<azure::DeadLetterMessage>{});
    p.peek_error = ui::use_signal(std::optional<std::string>{});
    p.peeking = ui::use_signal(false);
    p.sb_connection_string = ui::use_signal(std::optional<std::string>{});
    p.send_open_queue = ui::use_signal(std::optional<std::string>{});
    p.send_status = ui::use_signal(std::optional<std::string>{});
    p.pending_queue_action = ui::use_signal(PendingQueueAction{});
    p.queue_action_result = ui::use_signal(std::optional<QueueActionResult>{});
    p.queue_action_running = ui::use_signal(false);
    // The templates are read once, in a blocking job when the view is first built; their error
    // lines are dropped.
    p.message_templates = ui::use_signal(std::make_shared<const std::vector<MessageTemplate>>());
    // Only the directory and the target signal are captured, both by copy. The task takes the path
    // by value, so it doesn't depend on config still being alive while it is suspended.
    ui::use_coroutine([local_dir = config.local_dir, templates = p.message_templates] {
        return load_templates_task(local_dir, templates);
    });
    p.template_filename = ui::use_signal(std::string());
    p.send_body = ui::use_signal(std::string("{}"));
    p.sending = ui::use_signal(false);
    p.jobs = ui::use_signal(std::vector<QueueJob>{});
    // Held by shared pointer and not as a signal: handlers and jobs see the same number through
    // any copy of the bundle, and raising it does not by itself cause a render.
    p.peek_generation = ui::use_hook([] { return std::make_shared<std::uint64_t>(0); });
    // The factory captures http by reference and moves out of it, so it relies on being run before
    // this function returns.
    p.http = ui::use_hook(
        [&] { return std::make_shared<const services::HttpOptions>(std::move(http)); });
    // The jobs start here, as tasks of the view that called the hook.
    ui::use_effect([config, p] {
        // Reading the list with get ties this effect to it, so each appended job runs the effect
        // again. The early return also ends the extra run caused by emptying the list below.
        if (p.jobs.get().empty()) return;
        auto jobs = p.jobs.peek();
        // The list is emptied before the first job starts, with the jobs held in a local copy.
        // Were it emptied after the loop, a job asked for while the others were being started
        // would be lost.
        p.jobs.set({});
        for (auto& job : jobs)
            start_queue_job(config, p, std::move(job));
    });
    return p;
}

namespace {

// Appends instead of replacing, so two requests made before the effect runs are both kept, in the
// order they were asked for.
void ask(const QueuePanelSignals& p, QueueJob job) {
    p.jobs.update([&](std::vector<QueueJob>& jobs) { jobs.push_back(std::move(job)); });
}

// A negative count stands for one that is not known yet: -1 gives the dash, while 0 gives "0".
std::string count_text(std::int64_t n) {
    return n < 0 ? "—" : std::to_string(n);
}

Node name_cell(const QueuesSectionProps& props, const std::string& queue,
               const std::optional<std::string>& error) {
    const auto& config = props.session.config;
    std::string ns = config.sb_namespace;
    // The configured namespace wins; the one found by the session is a fallback. With neither, the
    // portal button is left out.
    if (ns.empty()) ns = props.session.found_namespace.get().value_or("");
    Node portal = ui::when(
        !ns.empty(), portal_button(azure::queue_portal_url(config.tenant, config.subscription,
                                                           config.resource_group, ns, queue),
                                   "Open queue in Azure Portal (peek messages, DL contents, …)"));
    // The tooltip is the queue name alone, or the name, a blank line and the error text when the
    // last counts brought an error for this queue.
    return el("div")
        .cls("qcol qcol-name")
        .attr("title", error ? fmt::format("{}\n\n⚠ {}", queue, *error) : queue)(
            text(queue), ui::when(error.has_value(), el("span").cls("queue-err-icon")(text("⚠"))),
            std::move(portal));
}

// The peek button needs a dead-letter count above zero, so it is absent both for an empty
// dead-letter queue (0) and for an unknown count (-1). The send button does not depend on the
// counts.
Node actions_cell(const QueuePanelSignals& p, const std::string& queue, std::int64_t dead) {
    const bool peek_open = p.peek_open_queue.get() == queue;
    const bool send_open = p.send_open_queue.get() == queue;
    Node peek = ui::when(
        dead > 0, el("button")
                      .cls(peek_open ? "btn-icon sb-peek-btn active" : "btn-icon sb-peek-btn")
                      .attr("title", "Peek dead-letter messages (non-destructive)")
                      .on_click([p, queue, peek_open](const Event&) {
                          // Raised ahead of the branch, so closing retires a running peek just as
                          // opening does. From 4, opening makes it 5 and the job carries 5;
                          // closing makes it 6, and the result numbered 5 no longer matches.
                          ++*p.peek_generation;
                          p.dl_messages.set({});
                          p.peek_error.set(std::nullopt);
                          if (peek_open) {
                              p.peek_open_queue.set(std::nullopt);
                              p.peeking.set(false);  // its result will be dropped
                              return;
                          }
                          // One signal holds the open queue's name, so opening this panel closes
                          // the one under another row. The messages and error were cleared above
                          // because they are shared too, and would otherwise appear under the
                          // wrong queue.
                          p.peek_open_queue.set(queue);
                          p.peeking.set(true);
                          // The job copies the number as it stands now; passing the pointer
                          // instead would make a late result always look current.
                          ask(p, PeekJob{queue, *p.peek_generation});
                      })(text("🔍")));
    Node send = el("button")
                    .cls(send_open ? "btn-icon sb-send-btn active" : "btn-icon sb-send-btn")
                    .attr("title", "Send a message to this queue")
                    .on_click([p, queue, send_open](const Event&) {
                        if (send_open) {
                            p.send_open_queue.set(std::nullopt);
                            return;
                        }
                        p.send_open_queue.set(queue);
                        // The status is shared by the send panels of all rows, so an earlier
                        // queue's outcome is cleared on opening. The body text is left alone and
                        // carries over to the next queue.
                        p.send_status.set(std::nullopt);
                    })(text("📨"));
    return el("div").cls("qcol qcol-actions")(std::move(peek), std::move(send));
}

// Shows the actions, then the state of the peek, then the outcome of the last action. The outcome
// is separate from the peek's state, so both can be visible together.
Node peek_panel(const QueuePanelSignals& p, const std::string& queue) {
    std::vector<Node> buttons;
    for (const QueueAction action : kQueueActions) {
        const auto& t = queue_action_texts(action);
        buttons.push_back(el("button")
                              .cls("btn btn-small")
                              .attr("title", std::string(t.title))
                              .key(std::string(t.button))
                              .on_click([p, queue, action](const Event&) {
                                  // Nothing runs yet: this only opens the dialog, and its confirm
                                  // button is what queues the job.
                                  p.pending_queue_action.set(std::make_pair(queue, action));
                              })(text(std::string(t.button))));
    }
    Node body;
    const auto& messages = p.dl_messages.get();
    // The order of the tests matters. Opening a panel empties the messages, so testing for an
    // empty list first would report no messages while the peek is still running.
    if (p.peeking.get()) {
        body = el("div").cls("sb-peek-loading")(text("Peeking…"));
    } else if (const auto& error = p.peek_error.get()) {
        body = el("div").cls("sb-peek-error")(text(fmt::format("❌ {}", *error)));
    } else if (messages.empty()) {
        body = el("div").cls("sb-peek-loading")(
            text("No messages visible right now. Some may be locked by other consumers."));
    } else {
        std::vector<Node> rows;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            // The index makes the key unique even when messages share an id: two with id "a"
            // become "a#0" and "a#1".
            rows.push_back(
                ui::component(DeadLetterRow, DeadLetterRowProps{messages[i], i}, "DeadLetterRow")
                    .key(fmt::format("{}#{}", messages[i].message_id, i)));
        }
        body = ui::fragment(std::move(rows));
    }
    Node outcome;
    if (const auto& result = p.queue_action_result.get()) {
        outcome = result->ok
                      ? el("div").cls("sb-peek-loading")(text(fmt::format("✅ {}", result->text)))
                      : el("div").cls("sb-peek-error")(text(fmt::format("❌ {}", result->text)));
    }
    return el("div").cls("sb-peek-panel")(
        el("div").cls("sb-peek-header")(
            text("🔍 Dead-letter messages — "), el("b")(text(queue)),
            el("span").cls("sb-peek-meta")(text(" (peek-lock, non-destructive)"))),
        el("div").cls("sb-queue-actions")(std::move(buttons)), std::move(body), std::move(outcome));
}

// The backdrop closes the dialog on a click, so the card stops its own clicks from bubbling up to
// it; without that, pressing anything inside would also dismiss the dialog.
Node confirm_dialog(const QueuePanelSignals& p, const std::string& queue, QueueAction action) {
    const auto& t = queue_action_texts(action);
    const bool running = p.queue_action_running.get();
    return el("div")
        .cls("modal-backdrop")
        .on_click([p](const Event&) {
            // Follows the same rule as the disabled Cancel button: the dialog can't be dismissed
            // while an action is running.
            if (!p.queue_action_running.peek()) p.pending_queue_action.set(std::nullopt);
        })(el("div")
               .cls("modal-card")
               .on_click(stop_propagation_handler())(
                   el("h3").cls("modal-title")(text(fmt::format("{}?", t.label))),
                   el("p").cls("modal-body")(text("Queue: "), el("code")(text(queue)), el("br"),
                                             text(std::string(t.description))),
                   el("div").cls("modal-actions")(
                       el("button")
                           .cls("btn btn-small")
                           .attr_if(running, "disabled")
                           .on_click([p](const Event&) {
                               p.pending_queue_action.set(std::nullopt);
                           })(text("Cancel")),
                       el("button")
                           .cls("btn btn-small btn-primary")
                           .attr_if(running, "disabled")
                           .on_click([p, queue, action](const Event&) {
                               // Set here and not when the job starts, so the next render already
                               // disables both buttons. The pending action stays set, which keeps
                               // the dialog up with its "Running…" label.
                               p.queue_action_running.set(true);
                               p.queue_action_result.set(std::nullopt);
                               ask(p, MaintenanceJob{queue, action});
                           })(text(running ? "Running…" : std::string(t.label))))));
}

// The filename is trimmed first, so one made of spaces counts as missing: it yields a status
// message and no job.
void apply_template(const QueuePanelSignals& p, const std::string& name) {
    const std::string file_name(trim(p.template_filename.peek()));
    if (file_name.empty()) {
        p.send_status.set("Enter a filename first");
        return;
    }
    ask(p, ComposeJob{name, file_name});
}

Node send_panel(const QueuesSectionProps& props, const std::string& queue) {
    const auto& p = props.panels;
    std::vector<Node> template_buttons;
    // The signal starts out with an empty vector, not a null pointer, so this can be dereferenced
    // before the templates have loaded.
    for (const auto& t : *p.message_templates.get()) {
        if (t.queue != queue) continue;
        template_buttons.push_back(el("button")
                                       .cls("btn btn-small")
                                       .attr("title", "Compose the body for this filename")
                                       .on_click([p, name = t.name](const Event&) {
                                           apply_template(p, name);
                                       })(text(fmt::format("⚡ {}", t.name))));
    }
    Node templates;
    // A queue without templates of its own gets no filename field either, since only the template
    // buttons use it.
    if (!template_buttons.empty()) {
        templates = el("div").cls("sb-send-tpl")(
            el("input")
                .cls("sb-send-tpl-input")
                .attr("type", "text")
                .attr("placeholder", "Filename to announce, e.g. orders_20240115_083000.csv")
                .value(p.template_filename.get())
                .on_input([p](const std::string& v) { p.template_filename.set(v); }),
            ui::fragment(std::move(template_buttons)));
    }
    const bool sending = p.sending.get();
    // The status span below is built as an argument even when there is no status, which is why it
    // reads the text through value_or.
    const auto& status = p.send_status.get();
    return el("div").cls("sb-send-panel")(
        el("div").cls("sb-send-header")(text("Send to "), el("b")(text(queue)),
                                        el("span").cls("sb-send-ns")(text(fmt::format(
                                            " ({})", props.session.config.sb_namespace)))),
        std::move(templates),
        el("textarea")
            .cls("code-editor sb-send-body")
            .attr("rows", "8")
            .attr("placeholder", "Message body (JSON)…")
            .value(p.send_body.get())
            .on_input([p](const std::string& v) { p.send_body.set(v); }),
        el("div").cls("sb-send-actions")(
            el("button")
                .cls("btn btn-small")
                .attr_if(sending, "disabled")
                .on_click([p, queue](const Event&) {
                    p.sending.set(true);
                    p.send_status.set("Sending…");
                    // The job takes its own copy of the body as it is at the click, so typing on
                    // while it is being sent does not alter the message.
                    ask(p, SendJob{queue, p.send_body.peek()});
                })(text(sending ? "Sending…" : "▶ Send")),
            el("button").cls("btn btn-small").on_click([p](const Event&) {
                p.send_open_queue.set(std::nullopt);
            })(text("Cancel")),
            ui::when(status.has_value(),
                     el("span").cls("sb-send-status")(text(status.value_or(""))))));
}

Node queue_rows(const QueuesSectionProps& props, const std::string& queue) {
    const auto& p = props.panels;
    const auto& counts = props.queue_counts.get();
    const auto& errors = props.queue_errors.get();
    const auto found = counts.find(queue);
    // A queue with no entry in the counts gets -1 for both numbers, which leads to dashes, the
    // pending style and no peek button.
    const auto [active, dead] =
        found == counts.end() ? std::pair<std::int64_t, std::int64_t>{-1, -1} : found->second;
    const auto error = errors.find(queue);

    Node row = el("div").cls("queue-row")(
        name_cell(props, queue,
                  error == errors.end() ? std::nullopt : std::optional<std::string>(error->second)),
        el("div").cls(active < 0 ? "qcol qcol-active qcol-pending"
                                 : "qcol qcol-active")(text(count_text(active))),
        el("div").cls(dead < 0   ? "qcol qcol-dl qcol-pending"
                      : dead > 0 ? "qcol qcol-dl warn"
                                 : "qcol qcol-dl")(text(count_text(dead))),
        actions_cell(p, queue, dead));
    // The dialog is chosen with a conditional expression because it reads the pending pair; as an
    // argument to ui::when it would be evaluated with no action pending as well.
    const auto& pending = p.pending_queue_action.get();
    return ui::fragment(
        ui::nodes(std::move(row), ui::when(p.peek_open_queue.get() == queue, peek_panel(p, queue)),
                  pending && pending->first == queue ? confirm_dialog(p, queue, pending->second)
                                                     : ui::placeholder(),
                  ui::when(p.send_open_queue.get() == queue, send_panel(props, queue))));
}

}  // namespace

Node QueuesSection(const QueuesSectionProps& props) {
    std::vector<Node> rows;
    // Rows follow the order of the chain's queues and are keyed by name, so each name is expected
    // once in the list.
    for (const auto& queue : props.queues)
        rows.push_back(queue_rows(props, queue).key(queue));
    return el("div").cls("queues-table")(
        el("div").cls("queues-header")(
            el("div").cls("qcol qcol-name")(text("Queue")),
            el("div").cls("qcol qcol-active").attr("title", "Active messages")(text("Active")),
            el("div")
                .cls("qcol qcol-dl")
                .attr("title", "Dead-letter messages")(text("Dead-Letter")),
            el("div").cls("qcol qcol-actions")),
        std::move(rows));
}

}  // namespace zolm::features
