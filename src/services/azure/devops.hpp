#pragma once
// Azure DevOps variable groups of a project (through the az DevOps extension): listing them with
// their variables, and deleting one variable. A secret variable's value is never read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace zolm::azure {

struct GroupVariable {
    std::string name;
    std::optional<std::string> value;  // never set for a secret variable
    bool is_secret = false;

    bool operator==(const GroupVariable&) const = default;
};

struct VariableGroup {
    std::uint64_t id = 0;
    std::string name;
    std::vector<GroupVariable> variables;  // by name, ascending byte order

    bool operator==(const VariableGroup&) const = default;
};

// A failure that says the DevOps extension is missing ends with the line that adds it.
Result<std::vector<VariableGroup>> list_variable_groups(std::string_view organization,
                                                        std::string_view project);

Result<std::monostate> delete_variable_group_variable(std::string_view organization,
                                                      std::string_view project,
                                                      std::uint64_t group_id,
                                                      std::string_view variable_name);

}  // namespace zolm::azure
