#pragma once
// The state a profile window's main screen shares with its chain views and panels: the types of
// its signals, so the screen, its actions and the panels name them alike.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/chain_health.hpp"
#include "records/chain_records.hpp"
#include "services/azure/eventgrid.hpp"
#include "services/azure/workflows.hpp"

namespace zolm::screens {

enum class MainTab : std::uint8_t {
    Home = 0,
    Chains = 1,
    EventGrid = 2,
    Functions = 3,
    Graph = 4,
    ApiTest = 5,
    AppSettings = 6,
    HealthCheck = 7,
    Resources = 8,
    Rbac = 9,
    Observability = 10,
    Diagnostics = 11,
    VarGroups = 12,
};

using ChainList = std::vector<records::ChainDetail>;
// By chain label.
using ChainNames = std::map<std::string, std::string>;
using ChainHealthMap = std::map<std::string, records::ChainHealth>;
using LastCheckedMap = std::map<std::string, std::uint64_t>;
using HealthHistoryMap = std::map<std::string, std::vector<records::HealthPoint>>;
// Chain label -> workflow name -> its recent runs, newest first.
using RunsByChain = std::map<std::string, std::map<std::string, std::vector<azure::WorkflowRun>>>;
// Chain label -> queue name -> (active, dead-letter) message counts.
using QueueCountsByChain =
    std::map<std::string, std::map<std::string, std::pair<std::int64_t, std::int64_t>>>;
// Queue name -> the Event Grid subscription that feeds it.
using EventGridLinks = std::map<std::string, azure::EventGridLink>;
// (chains finished, chains in the sweep).
using CheckProgress = std::pair<std::size_t, std::size_t>;

}  // namespace zolm::screens
