#pragma once
// Renaming a chain: its display name in a window's names and in the profile's names file. The
// chain list and the chain detail view both commit renames through here.

#include <string>
#include <string_view>

#include "session/profile_session.hpp"

namespace zolm::features {

// `names` with one rename applied: the draft without surrounding white space becomes the
// label's display name; an empty draft or the label itself removes it.
void apply_chain_rename(session::ChainNames& names, const std::string& label,
                        std::string_view draft);

// Commits a rename: the names file of `folder` is read again under its lock, this one change
// applied to what it holds and written back, so renames made by another window of the profile
// (or another running copy) stay. Returns this window's names with the change, for the session's
// signal.
session::ChainNames commit_chain_rename(const std::string& folder, session::ChainNames current,
                                        const std::string& label, std::string_view draft);

}  // namespace zolm::features
