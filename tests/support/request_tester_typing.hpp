#pragma once
// A request typed into the request tester's panel as a person types it (method, address, one
// header row for each header, body) and sent with its Send button.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "dom_queries.hpp"
#include "features/api_test/api_test_state.hpp"
#include "records/activity_log.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::testing {

struct TypedFields {
    std::string method = "GET";
    std::string url;
    features::HeaderList headers;
    std::string body;
};

// Types the text into the box, unless it holds it already (each change is rendered and saved).
inline void type_into(ui::testing::TestHost& host, ui::testing::DomNode* box,
                      const std::string& text) {
    if (box->value != text) host.input(box, text);
}

// Types the request into the panel: its method, address and body, one header row for each of its
// headers, and the rows past them left blank.
inline void type_request(ui::testing::TestHost& host, const TypedFields& r) {
    auto& dom = host.dom();
    if (first_with_class(dom, "api-method-select")->value != r.method)
        host.change(first_with_class(dom, "api-method-select"), r.method);
    type_into(host, first_with_class(dom, "api-url-input"), r.url);
    while (dom.by_class("api-header-row").size() < r.headers.size())
        host.click(button_labelled(dom, "+ Header"));
    for (std::size_t row = 0; row < dom.by_class("api-header-row").size(); ++row) {
        const bool its = row < r.headers.size();
        type_into(host, dom.by_class("api-header-key")[row], its ? r.headers[row].first : "");
        type_into(host, dom.by_class("api-header-val")[row], its ? r.headers[row].second : "");
    }
    type_into(host, first_with_class(dom, "trigger-editor"), r.body);
}

// Clicks Send and waits for the answer: the preview as it stood, and the new activity entry.
inline std::pair<std::string, records::ActivityEvent> send_typed(ui::testing::TestHost& host) {
    const std::string preview = text_with_class(host.dom(), "api-preview-wrap");
    const auto before = records::activity_snapshot().size();
    host.click(button_labelled(host.dom(), "Send"));
    host.settle();
    const auto log = records::activity_snapshot();
    EXPECT_EQ(log.size(), before + 1);
    return {preview, log.back()};
}

}  // namespace zolm::testing
