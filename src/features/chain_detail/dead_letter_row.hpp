#pragma once
// One peeked dead-letter message: a line with its position, reason, age and delivery count that
// expands, on a click, into its error description, message id and body (with a copy button).

#include <cstddef>

#include "services/azure/service_bus_rest.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct DeadLetterRowProps {
    azure::DeadLetterMessage message;
    std::size_t index = 0;  // its position in the peek, from 0

    bool operator==(const DeadLetterRowProps&) const = default;
};

ui::Node DeadLetterRow(const DeadLetterRowProps& props);

}  // namespace zolm::features
