/*
 * Draws one dead-letter message as a clickable summary line with an optional detail block below
 * it. Whether the block shows is kept in a signal owned by the row, so rows open and close
 * independently. A click on the line flips that signal, and the next render reads it to choose the
 * class, the arrow and the block.
 */
#include "features/chain_detail/dead_letter_row.hpp"

#include <fmt/format.h>

#include "features/common/click_handlers.hpp"
#include "features/common/time_labels.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

namespace {

// The error text and the message id drop out when empty, while the body block and its copy button
// stay even for an empty body.
Node detail_block(const azure::DeadLetterMessage& m) {
    Node error = ui::when(
        !m.dead_letter_error_description.empty(),
        el("div").cls("sb-dl-error-block")(el("div").cls("sb-dl-label")(text("Error description")),
                                           el("pre")(text(m.dead_letter_error_description))));
    Node message_id =
        ui::when(!m.message_id.empty(),
                 el("span").cls("sb-dl-mid")(text(fmt::format("MessageId: {}", m.message_id))));
    return el("div").cls("sb-dl-detail")(
        std::move(error),
        el("div").cls("sb-dl-body-block")(
            el("div").cls("sb-dl-body-header")(
                el("span").cls("sb-dl-label")(text("Body")), std::move(message_id),
                el("button")
                    .cls("btn btn-small")
                    .attr("title", "Copy body to clipboard")
                    .on_click([copy = copy_text_to_clipboard(m.body)](const Event& e) {
                        // The detail block is a sibling of the summary line, so this keeps the
                        // click from handlers on elements further out, not from the row's own
                        // toggle.
                        e.stop_propagation();
                        copy(e);
                    })(text("⎘"))),
            el("pre").cls("sb-dl-body")(text(m.body))));
}

}  // namespace

Node DeadLetterRow(const DeadLetterRowProps& props) {
    const auto expanded = ui::use_signal(false);
    const auto& m = props.message;
    const bool open = expanded.get();
    // The click handler reads the signal at click time rather than the rendered value, so two
    // clicks before a redraw cancel out.
    Node line =
        el("div")
            .cls(open ? "sb-dl-row expanded" : "sb-dl-row")
            .on_click([expanded](const Event&) { expanded.set(!expanded.peek()); })(
                el("span").cls("sb-dl-idx")(text(fmt::format("#{}", props.index + 1))),
                el("span")
                    .cls("sb-dl-reason")
                    .attr("title", "DeadLetterReason")(
                        text(m.dead_letter_reason.empty() ? "—" : m.dead_letter_reason)),
                el("span").cls("sb-dl-when")(text(m.enqueued_time_utc.empty()
                                                      ? std::string()
                                                      : relative_time_label(m.enqueued_time_utc))),
                el("span")
                    .cls("sb-dl-delivery")
                    .attr("title", "Delivery count")(text(fmt::format("⤴ {}", m.delivery_count))),
                el("span").cls("sb-dl-expand-hint")(text(open ? "▼" : "▶")));
    return ui::fragment(ui::nodes(std::move(line), ui::when(open, detail_block(m))));
}

}  // namespace zolm::features
