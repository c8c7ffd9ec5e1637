#pragma once
// The inside of a window's runtime, shared by its source files (reactor.cpp, diff.cpp,
// components.cpp, hooks.cpp, tasks.cpp, events.cpp, window_services.cpp, runtime.cpp) and by
// nothing else: the mounted tree, the components' scopes, the observers and the tasks.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/activity_log.hpp"
#include "ui/edit_batch.hpp"
#include "ui/hooks.hpp"
#include "ui/host.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"
#include "ui/runtime.hpp"
#include "ui/task.hpp"

namespace zolm::ui {

namespace detail {

struct Scope;

// The mirror of what the page shows: one node per rendered node, with the page's node ids.
struct Mounted {
    Node::Kind kind = Node::Kind::Placeholder;
    NodeId dom = 0;
    Mounted* parent = nullptr;
    Scope* owner = nullptr;  // the component whose render made this node
    std::string key;
    bool has_key = false;
    std::string text;  // Text: its text; Element: its tag
    std::string ns;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::optional<std::string> value;
    std::optional<bool> checked;
    std::vector<std::pair<std::string, Handler>> handlers;
    bool unmanaged = false;
    std::vector<std::unique_ptr<Mounted>> children;
    std::unique_ptr<Scope> scope;  // Component
    const void* component_type = nullptr;
    const char* component_name = "";
};

struct Scope {
    ObserverId id = 0;
    Scope* parent = nullptr;
    int depth = 0;
    Mounted* mounted = nullptr;
    std::function<Node(const PropsBase&)> render;
    std::unique_ptr<PropsBase> props;
    std::vector<std::unique_ptr<HookBase>> hooks;
    std::size_t cursor = 0;
    bool rendered_once = false;
    bool dirty = false;
    std::unique_ptr<Mounted> root;
    std::vector<TaskId> tasks;
    std::vector<ObserverId> observers;  // its effects
};

struct EffectRecord {
    ObserverId id = 0;
    Scope* scope = nullptr;
    EffectRun fn;                   // the closure of the newest render
    std::function<void()> cleanup;  // what the last run returned
};

enum class ObserverKind { Scope, Effect };

struct ObserverEntry {
    ObserverKind kind;
    Scope* scope = nullptr;
    EffectRecord* effect = nullptr;
    std::vector<std::weak_ptr<CellBase>> deps;
};

struct TaskRecord {
    Scope* owner = nullptr;
    std::shared_ptr<void> keep_alive;
    Task::Handle handle;
    Loop::TimerId timer = 0;
};

}  // namespace detail

struct Runtime::State final : detail::Reactor, std::enable_shared_from_this<Runtime::State> {
    using Mounted = detail::Mounted;
    using ObserverId = detail::ObserverId;
    using Scope = detail::Scope;
    using TaskId = detail::TaskId;

    State(Host& h, RootFactory r) : host(h), root_factory(std::move(r)) {}

    Host& host;
    RootFactory root_factory;
    Mounted page_root;
    EditBatch edits;
    NodeId next_dom = kRootNode + 1;
    std::unordered_map<NodeId, Mounted*> dom_nodes;

    ObserverId next_observer = 1;
    std::unordered_map<ObserverId, detail::ObserverEntry> observers;
    std::set<std::pair<int, ObserverId>> dirty_scopes;  // parent first: by depth
    std::set<ObserverId> pending_effects;               // in creation order
    ObserverId tracking_id = 0;
    ObserverId running_effect = 0;

    TaskId next_task = 1;
    std::unordered_map<TaskId, detail::TaskRecord> tasks;

    std::size_t component_visits = 0;
    bool flushing = false;
    bool flush_posted = false;
    bool closing = false;
    std::string activity_folder;

    // Reactor (reactor.cpp)
    ObserverId tracking() const override { return tracking_id; }
    void depend(ObserverId observer, std::weak_ptr<detail::CellBase> cell) override;
    void mark_dirty(ObserverId id) override;
    ObserverId running_effect_id() const override { return running_effect; }

    ObserverId add_observer(detail::ObserverEntry entry);
    void clear_deps(ObserverId id);
    void remove_observer(ObserverId id);
    void run_effect(ObserverId id);
    void clean_up_effect(detail::EffectRecord& effect);
    void request_flush();
    void flush();

    // Components (components.cpp)
    void render_scope(Scope& scope);
    void destroy_scope(Scope& scope);

    // The diff (diff.cpp)
    std::unique_ptr<Mounted> create(Node&& node, Mounted* parent, Scope* owner);
    void patch(std::unique_ptr<Mounted>& slot, Node&& next, Scope* owner);
    void replace(std::unique_ptr<Mounted>& slot, Node&& next, Scope* owner);
    void reconcile(Mounted& parent, std::vector<Node>& next, Scope* owner, NodeId dom_parent,
                   NodeId end_anchor);
    void unmount(Mounted& node, bool remove_dom);
    void insert_dom(Mounted& node, NodeId dom_parent, NodeId before);
    void dom_roots(const Mounted& node, std::vector<NodeId>& out) const;
    NodeId first_dom(const Mounted& node) const;
    NodeId dom_parent_of(const Mounted& node) const;
    NodeId anchor_after(const Mounted& node) const;

    // Tasks (tasks.cpp)
    TaskId spawn(Scope* owner, std::shared_ptr<void> keep, std::function<Task()> start);
    void resume_task(TaskId id);
    void destroy_task(TaskId id);
    detail::Waker waker(TaskId id);

    // Events (events.cpp)
    void dispatch(const PageEvent& event);
};

namespace detail {

// What runs on this thread now: the runtime, the component and the task (0: none).
inline thread_local Runtime::State* t_state = nullptr;
inline thread_local Scope* t_scope = nullptr;
inline thread_local TaskId t_task = 0;

// A broken rule of the UI layer (a hook outside of a render, awaiting outside of a task): the
// program stops with the text.
[[noreturn]] void fatal(const std::string& text);

// Makes a runtime's work current on this thread, and restores what was current before.
class Enter {
  public:
    Enter(Runtime::State* state, Scope* scope, TaskId task)
        : state_(t_state),
          scope_(t_scope),
          task_(t_task),
          activity_(state ? state->activity_folder : std::string()) {
        t_state = state;
        t_scope = scope;
        t_task = task;
    }
    ~Enter() {
        t_state = state_;
        t_scope = scope_;
        t_task = task_;
    }
    Enter(const Enter&) = delete;
    Enter& operator=(const Enter&) = delete;

  private:
    Runtime::State* state_;
    Scope* scope_;
    TaskId task_;
    records::ActivityFolderScope activity_;
};

// Makes `id` the observer that the signals read from now on subscribe.
class Tracking {
  public:
    Tracking(Runtime::State& s, ObserverId id) : s_(s), previous_(s.tracking_id) {
        s.tracking_id = id;
    }
    ~Tracking() { s_.tracking_id = previous_; }
    Tracking(const Tracking&) = delete;
    Tracking& operator=(const Tracking&) = delete;

  private:
    Runtime::State& s_;
    ObserverId previous_;
};

}  // namespace detail

}  // namespace zolm::ui
