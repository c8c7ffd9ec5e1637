#include "features/common/chain_rename.hpp"

#include "base/text.hpp"
#include "records/chain_names.hpp"

namespace zolm::features {

void apply_chain_rename(session::ChainNames& names, const std::string& label,
                        std::string_view draft) {
    const std::string_view name = trim(draft);
    if (name.empty() || name == label) {
        names.erase(label);
    } else {
        names.insert_or_assign(label, std::string(name));
    }
}

session::ChainNames commit_chain_rename(const std::string& folder, session::ChainNames current,
                                        const std::string& label, std::string_view draft) {
    // The file's own rename reads it again under its lock and applies only this change.
    const std::string_view name = trim(draft);
    records::rename_chain(folder, label, name == label ? std::string() : std::string(name));
    apply_chain_rename(current, label, draft);
    return current;
}

}  // namespace zolm::features
