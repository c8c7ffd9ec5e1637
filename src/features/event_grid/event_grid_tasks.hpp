#pragma once
// The Event Grid panel's loading from Azure.

#include <functional>
#include <string>

#include "features/event_grid/event_grid_state.hpp"
#include "ui/reactive.hpp"
#include "ui/task.hpp"

namespace zolm::features {

// Lists the custom topics with their subscriptions, then the system topics with theirs, one `az`
// run at a time, all naming `subscription`. Each list reaches `environment` in one write when its
// loop is done; a failed listing is recorded as its error and the list keeps what it showed. The
// cache of (subscription, resource group) is written only when every listing succeeded. Sets
// `loading` while it runs. Once `current` says no (the column now shows another profile) the run
// writes nothing more to the signals.
ui::Task load_eventgrid_task(std::string subscription, std::string resource_group,
                             ui::Signal<EgEnvironment> environment, ui::Signal<bool> loading,
                             std::function<bool()> current);

}  // namespace zolm::features
