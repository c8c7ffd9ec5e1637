#include "ui/runtime.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <typeinfo>
#include <unordered_map>

#include "records/activity_log.hpp"
#include "ui/hooks.hpp"
#include "ui/job_pool.hpp"
#include "ui/node.hpp"
#include "ui/window_services.hpp"

namespace zolm::ui {

using detail::ObserverId;
using detail::TaskId;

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
};

struct Scope {
    ObserverId id = 0;
    Scope* parent = nullptr;
    int depth = 0;
    Mounted* mounted = nullptr;
    std::function<Node(const detail::PropsBase&)> render;
    std::unique_ptr<detail::PropsBase> props;
    std::vector<std::unique_ptr<detail::HookBase>> hooks;
    std::size_t cursor = 0;
    bool rendered_once = false;
    bool dirty = false;
    std::unique_ptr<Mounted> root;
    std::vector<TaskId> tasks;
    std::vector<ObserverId> observers;  // its effects and memos
};

struct EffectRecord {
    ObserverId id = 0;
    Scope* scope = nullptr;
    std::function<void()> fn;
};

struct MemoRecord {
    ObserverId id = 0;
    Scope* scope = nullptr;
    std::function<bool()> recompute;
};

enum class ObserverKind { Scope, Effect, Memo };

struct ObserverEntry {
    ObserverKind kind;
    Scope* scope = nullptr;
    EffectRecord* effect = nullptr;
    MemoRecord* memo = nullptr;
    std::vector<std::weak_ptr<detail::CellBase>> deps;
};

struct TaskRecord {
    Scope* owner = nullptr;
    std::shared_ptr<void> keep_alive;
    Task::Handle handle;
    Loop::TimerId timer = 0;
};

}  // namespace detail

namespace {

using detail::EffectRecord;
using detail::MemoRecord;
using detail::Mounted;
using detail::ObserverEntry;
using detail::ObserverKind;
using detail::Scope;
using detail::TaskRecord;

thread_local Runtime::State* t_state = nullptr;
thread_local Scope* t_scope = nullptr;
thread_local TaskId t_task = 0;

bool is_disabled(const Mounted& m) {
    static constexpr std::string_view kControls[] = {"button",   "input",  "select",
                                                     "textarea", "option", "fieldset"};
    if (std::find(std::begin(kControls), std::end(kControls), m.text) == std::end(kControls)) {
        return false;
    }
    return std::any_of(m.attributes.begin(), m.attributes.end(),
                       [](const auto& a) { return a.first == "disabled"; });
}

void fatal(const std::string& text) {
    std::fprintf(stderr, "zolm ui: %s\n", text.c_str());
    std::abort();
}

}  // namespace

struct detail::EffectHook final : detail::HookBase {
    EffectRecord record;
    Runtime::State* state = nullptr;
    ~EffectHook() override;
};

struct detail::MemoHook final : detail::HookBase {
    MemoRecord record;
    Runtime::State* state = nullptr;
    ~MemoHook() override;
};

struct Runtime::State final : detail::Reactor, std::enable_shared_from_this<Runtime::State> {
    State(Host& h, RootFactory r) : host(h), root_factory(std::move(r)) {}

    Host& host;
    RootFactory root_factory;
    Mounted page_root;
    EditBatch edits;
    NodeId next_dom = kRootNode + 1;
    std::unordered_map<NodeId, Mounted*> dom_nodes;

    ObserverId next_observer = 1;
    std::unordered_map<ObserverId, ObserverEntry> observers;
    std::set<std::pair<int, ObserverId>> dirty_scopes;  // parent first: by depth
    std::set<ObserverId> pending_effects;               // in creation order
    std::set<ObserverId> dirty_memos;
    ObserverId tracking_id = 0;
    ObserverId running_effect = 0;

    TaskId next_task = 1;
    std::unordered_map<TaskId, TaskRecord> tasks;

    bool flushing = false;
    bool flush_posted = false;
    bool closing = false;
    std::string activity_folder;

    // Reactor
    ObserverId tracking() const override { return tracking_id; }
    void depend(ObserverId observer, std::weak_ptr<detail::CellBase> cell) override {
        if (auto it = observers.find(observer); it != observers.end()) {
            it->second.deps.push_back(std::move(cell));
        }
    }
    void mark_dirty(ObserverId id) override;
    void refresh_memo(ObserverId id) override {
        if (dirty_memos.erase(id)) recompute_memo(id);
    }
    ObserverId running_effect_id() const override { return running_effect; }

    ObserverId add_observer(ObserverEntry entry) {
        const ObserverId id = next_observer++;
        observers.emplace(id, std::move(entry));
        return id;
    }
    void clear_deps(ObserverId id);
    void remove_observer(ObserverId id);
    void recompute_memo(ObserverId id);
    void run_effect(ObserverId id);
    void request_flush();
    void flush();

    // Rendering
    void render_scope(Scope& scope);
    std::unique_ptr<Mounted> create(Node&& node, Mounted* parent, Scope* owner);
    void patch(std::unique_ptr<Mounted>& slot, Node&& next, Scope* owner);
    void replace(std::unique_ptr<Mounted>& slot, Node&& next, Scope* owner);
    void reconcile(Mounted& parent, std::vector<Node>& next, Scope* owner, NodeId dom_parent,
                   NodeId end_anchor);
    void unmount(Mounted& node, bool remove_dom);
    void destroy_scope(Scope& scope);
    void insert_dom(Mounted& node, NodeId dom_parent, NodeId before);
    void dom_roots(const Mounted& node, std::vector<NodeId>& out) const;
    NodeId first_dom(const Mounted& node) const;
    NodeId dom_parent_of(const Mounted& node) const;
    NodeId anchor_after(const Mounted& node) const;

    // Tasks
    TaskId spawn(Scope* owner, std::shared_ptr<void> keep, std::function<Task()> start);
    void resume_task(TaskId id);
    void destroy_task(TaskId id);
    detail::Waker waker(TaskId id);

    void dispatch(const PageEvent& event);
};

namespace {

// Makes a runtime's work current on this thread, and restores what was current before.
class Enter {
  public:
    Enter(Runtime::State* state, Scope* scope, TaskId task)
        : state_(t_state), scope_(t_scope), task_(t_task),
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

  private:
    Runtime::State* state_;
    Scope* scope_;
    TaskId task_;
    records::ActivityFolderScope activity_;
};

class Tracking {
  public:
    Tracking(Runtime::State& s, ObserverId id) : s_(s), previous_(s.tracking_id) {
        s.tracking_id = id;
    }
    ~Tracking() { s_.tracking_id = previous_; }

  private:
    Runtime::State& s_;
    ObserverId previous_;
};

bool compatible(const Mounted& old, const Node& next) {
    const auto& d = next.data();
    if (old.kind != d.kind || old.has_key != d.has_key || old.key != d.key) return false;
    switch (d.kind) {
        case Node::Kind::Element:
            return old.text == d.text && old.ns == d.ns && old.unmanaged == d.unmanaged;
        case Node::Kind::Component:
            return old.component_type == d.component_type;
        default:
            return true;
    }
}

// Every rendered subtree shows at least one page node, so each has a place among its siblings.
void normalize(Node& node) {
    auto& d = node.data();
    if (d.kind == Node::Kind::Fragment && d.children.empty()) d.children.push_back(placeholder());
}

std::string sibling_key(const Node::Kind kind, bool has_key, const std::string& key,
                        std::size_t& unkeyed) {
    if (has_key) return "k" + key;
    return fmt::format("#{}#{}", static_cast<int>(kind), unkeyed++);
}

// Indices (into `seq`) of a longest strictly increasing subsequence of the values >= 0.
std::vector<bool> longest_increasing(const std::vector<long>& seq) {
    std::vector<std::size_t> tails;  // indices into seq
    std::vector<long> previous(seq.size(), -1);
    for (std::size_t i = 0; i < seq.size(); ++i) {
        if (seq[i] < 0) continue;
        auto it = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                   [&](std::size_t t, long v) { return seq[t] < v; });
        if (it != tails.begin()) previous[i] = static_cast<long>(*(it - 1));
        if (it == tails.end()) {
            tails.push_back(i);
        } else {
            *it = i;
        }
    }
    std::vector<bool> keep(seq.size(), false);
    long i = tails.empty() ? -1 : static_cast<long>(tails.back());
    while (i >= 0) {
        keep[static_cast<std::size_t>(i)] = true;
        i = previous[static_cast<std::size_t>(i)];
    }
    return keep;
}

}  // namespace

// ---- reactivity -----------------------------------------------------------------------------

detail::Reactor* detail::current_reactor() {
    return t_state;
}

void detail::CellBase::track() {
    if (!reactor_) return;
    const ObserverId observer = reactor_->tracking();
    if (observer == 0) return;
    if (std::find(subscribers_.begin(), subscribers_.end(), observer) != subscribers_.end()) return;
    subscribers_.push_back(observer);
    reactor_->depend(observer, weak_from_this());
}

void detail::CellBase::notify() {
    if (!reactor_) return;
    auto subscribers = std::move(subscribers_);
    subscribers_.clear();
    const ObserverId running = reactor_->running_effect_id();
    for (const ObserverId id : subscribers) {
        // An effect that writes a signal it reads is not re-run for its own write.
        if (id == running) {
            subscribers_.push_back(id);
            continue;
        }
        reactor_->mark_dirty(id);
    }
}

void detail::CellBase::unsubscribe(ObserverId observer) {
    subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), observer),
                       subscribers_.end());
}

void Runtime::State::mark_dirty(ObserverId id) {
    auto it = observers.find(id);
    if (it == observers.end()) return;
    switch (it->second.kind) {
        case ObserverKind::Scope: {
            Scope* scope = it->second.scope;
            scope->dirty = true;
            dirty_scopes.emplace(scope->depth, id);
            break;
        }
        case ObserverKind::Effect:
            pending_effects.insert(id);
            break;
        case ObserverKind::Memo:
            dirty_memos.insert(id);
            break;
    }
    request_flush();
}

void Runtime::State::clear_deps(ObserverId id) {
    auto it = observers.find(id);
    if (it == observers.end()) return;
    for (auto& weak : it->second.deps) {
        if (auto cell = weak.lock()) cell->unsubscribe(id);
    }
    it->second.deps.clear();
}

void Runtime::State::remove_observer(ObserverId id) {
    clear_deps(id);
    observers.erase(id);
    pending_effects.erase(id);
    dirty_memos.erase(id);
}

void Runtime::State::recompute_memo(ObserverId id) {
    auto it = observers.find(id);
    if (it == observers.end()) return;
    MemoRecord& memo = *it->second.memo;
    clear_deps(id);
    Enter enter(this, memo.scope, 0);
    Tracking tracking(*this, id);
    // A changed value notifies the memo's readers from inside the recompute.
    memo.recompute();
}

void Runtime::State::run_effect(ObserverId id) {
    auto it = observers.find(id);
    if (it == observers.end()) return;
    EffectRecord& effect = *it->second.effect;
    clear_deps(id);
    Enter enter(this, effect.scope, 0);
    Tracking tracking(*this, id);
    const ObserverId previous = running_effect;
    running_effect = id;
    effect.fn();
    running_effect = previous;
}

void Runtime::State::request_flush() {
    if (flushing || flush_posted || closing) return;
    flush_posted = true;
    std::weak_ptr<State> weak = weak_from_this();
    host.loop().post([weak] {
        if (auto state = weak.lock()) {
            state->flush_posted = false;
            state->flush();
        }
    });
}

void Runtime::State::flush() {
    if (flushing || closing) return;
    flushing = true;
    for (int round = 0; round < 100000; ++round) {
        if (!dirty_memos.empty()) {
            const ObserverId id = *dirty_memos.begin();
            dirty_memos.erase(dirty_memos.begin());
            recompute_memo(id);
            continue;
        }
        if (!dirty_scopes.empty()) {
            const auto [depth, id] = *dirty_scopes.begin();
            dirty_scopes.erase(dirty_scopes.begin());
            auto it = observers.find(id);
            if (it != observers.end() && it->second.scope->dirty) render_scope(*it->second.scope);
            continue;
        }
        if (!pending_effects.empty()) {
            const ObserverId id = *pending_effects.begin();
            pending_effects.erase(pending_effects.begin());
            run_effect(id);
            continue;
        }
        break;
    }
    flushing = false;
    if (!edits.empty()) host.apply_edits(edits.take());
}

// ---- rendering ------------------------------------------------------------------------------

void Runtime::State::render_scope(Scope& scope) {
    scope.dirty = false;
    dirty_scopes.erase({scope.depth, scope.id});
    clear_deps(scope.id);
    Node next;
    {
        Enter enter(this, &scope, 0);
        Tracking tracking(*this, scope.id);
        scope.cursor = 0;
        next = scope.render(*scope.props);
        if (scope.rendered_once && scope.cursor != scope.hooks.size()) {
            fatal(fmt::format("a component called {} hooks where it called {} before", scope.cursor,
                              scope.hooks.size()));
        }
        scope.rendered_once = true;
    }
    normalize(next);
    if (!scope.root) {
        scope.root = create(std::move(next), scope.mounted, &scope);
    } else {
        patch(scope.root, std::move(next), &scope);
    }
}

std::unique_ptr<Mounted> Runtime::State::create(Node&& node, Mounted* parent, Scope* owner) {
    normalize(node);
    auto& d = node.data();
    auto m = std::make_unique<Mounted>();
    m->kind = d.kind;
    m->parent = parent;
    m->owner = owner;
    m->key = d.key;
    m->has_key = d.has_key;
    switch (d.kind) {
        case Node::Kind::Placeholder:
            m->dom = next_dom++;
            edits.create_placeholder(m->dom);
            dom_nodes[m->dom] = m.get();
            break;
        case Node::Kind::Text:
            m->dom = next_dom++;
            m->text = std::move(d.text);
            edits.create_text(m->dom, m->text);
            dom_nodes[m->dom] = m.get();
            break;
        case Node::Kind::Element: {
            m->dom = next_dom++;
            m->text = std::move(d.text);
            m->ns = std::move(d.ns);
            m->unmanaged = d.unmanaged;
            edits.create_element(m->dom, m->text, m->ns);
            dom_nodes[m->dom] = m.get();
            m->attributes = std::move(d.attributes);
            for (const auto& [name, value] : m->attributes) {
                edits.set_attribute(m->dom, name, value);
            }
            m->handlers = std::move(d.handlers);
            if (!m->unmanaged) {
                for (auto& child : d.children) {
                    m->children.push_back(create(std::move(child), m.get(), owner));
                    insert_dom(*m->children.back(), m->dom, 0);
                }
            }
            // After the children, so a select finds the option it should show.
            m->value = std::move(d.value);
            if (m->value) edits.set_value(m->dom, *m->value);
            m->checked = d.checked;
            if (m->checked) edits.set_checked(m->dom, *m->checked);
            break;
        }
        case Node::Kind::Fragment:
            for (auto& child : d.children) {
                m->children.push_back(create(std::move(child), m.get(), owner));
            }
            break;
        case Node::Kind::Component: {
            m->component_type = d.component_type;
            auto scope = std::make_unique<Scope>();
            scope->parent = owner;
            scope->depth = owner ? owner->depth + 1 : 0;
            scope->mounted = m.get();
            scope->render = std::move(d.render);
            scope->props = std::move(d.props);
            scope->id = add_observer({ObserverKind::Scope, scope.get()});
            m->scope = std::move(scope);
            render_scope(*m->scope);
            break;
        }
    }
    return m;
}

void Runtime::State::patch(std::unique_ptr<Mounted>& slot, Node&& next, Scope* owner) {
    normalize(next);
    Mounted& old = *slot;
    if (!compatible(old, next)) {
        replace(slot, std::move(next), owner);
        return;
    }
    auto& d = next.data();
    old.owner = owner;
    switch (d.kind) {
        case Node::Kind::Placeholder:
            break;
        case Node::Kind::Text:
            if (old.text != d.text) {
                old.text = std::move(d.text);
                edits.set_text(old.dom, old.text);
            }
            break;
        case Node::Kind::Element: {
            for (const auto& [name, value] : d.attributes) {
                auto it = std::find_if(old.attributes.begin(), old.attributes.end(),
                                       [&](const auto& a) { return a.first == name; });
                if (it == old.attributes.end() || it->second != value) {
                    edits.set_attribute(old.dom, name, value);
                }
            }
            for (const auto& [name, value] : old.attributes) {
                const bool kept = std::any_of(d.attributes.begin(), d.attributes.end(),
                                              [&](const auto& a) { return a.first == name; });
                if (!kept) edits.remove_attribute(old.dom, name);
            }
            old.attributes = std::move(d.attributes);
            old.handlers = std::move(d.handlers);
            if (!old.unmanaged) reconcile(old, d.children, owner, old.dom, 0);
            // The page may hold a value the user typed: it was recorded when the event came.
            if (d.value && d.value != old.value) edits.set_value(old.dom, *d.value);
            if (d.value) old.value = std::move(d.value);
            if (d.checked && d.checked != old.checked) edits.set_checked(old.dom, *d.checked);
            if (d.checked) old.checked = d.checked;
            break;
        }
        case Node::Kind::Fragment:
            reconcile(old, d.children, owner, dom_parent_of(old), anchor_after(old));
            break;
        case Node::Kind::Component: {
            Scope& scope = *old.scope;
            if (!scope.props->equals(*d.props)) {
                scope.props = std::move(d.props);
                scope.render = std::move(d.render);
                render_scope(scope);
            } else if (scope.dirty) {
                render_scope(scope);
            }
            break;
        }
    }
}

void Runtime::State::replace(std::unique_ptr<Mounted>& slot, Node&& next, Scope* owner) {
    Mounted& old = *slot;
    const NodeId dom_parent = dom_parent_of(old);
    const NodeId before = first_dom(old);
    auto fresh = create(std::move(next), old.parent, owner);
    insert_dom(*fresh, dom_parent, before);
    unmount(old, true);
    slot = std::move(fresh);
}

void Runtime::State::reconcile(Mounted& parent, std::vector<Node>& next, Scope* owner,
                               NodeId dom_parent, NodeId end_anchor) {
    auto& old = parent.children;
    const std::size_t n = next.size();

    // Same shape in the same order (the usual case): patch in place, nothing moves.
    if (old.size() == n) {
        bool same = true;
        for (std::size_t i = 0; i < n && same; ++i)
            same = compatible(*old[i], next[i]);
        if (same) {
            for (std::size_t i = 0; i < n; ++i)
                patch(old[i], std::move(next[i]), owner);
            return;
        }
    }

    std::unordered_map<std::string, std::size_t> old_index;
    std::size_t unkeyed = 0;
    for (std::size_t j = 0; j < old.size(); ++j) {
        old_index.emplace(sibling_key(old[j]->kind, old[j]->has_key, old[j]->key, unkeyed), j);
    }
    std::vector<long> source(n, -1);
    std::vector<bool> used(old.size(), false);
    unkeyed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& d = next[i].data();
        auto it = old_index.find(sibling_key(d.kind, d.has_key, d.key, unkeyed));
        if (it == old_index.end() || used[it->second] || !compatible(*old[it->second], next[i])) {
            continue;
        }
        source[i] = static_cast<long>(it->second);
        used[it->second] = true;
    }
    for (std::size_t j = 0; j < old.size(); ++j) {
        if (used[j]) continue;
        unmount(*old[j], true);
        // Gone from the page: a fragment patched below must not anchor on it.
        old[j].reset();
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (source[i] >= 0)
            patch(old[static_cast<std::size_t>(source[i])], std::move(next[i]), owner);
    }
    const auto stays = longest_increasing(source);
    std::vector<std::unique_ptr<Mounted>> children(n);
    NodeId anchor = end_anchor;
    for (std::size_t k = n; k-- > 0;) {
        std::unique_ptr<Mounted> child;
        if (source[k] >= 0) {
            child = std::move(old[static_cast<std::size_t>(source[k])]);
            if (!stays[k]) insert_dom(*child, dom_parent, anchor);
        } else {
            child = create(std::move(next[k]), &parent, owner);
            insert_dom(*child, dom_parent, anchor);
        }
        anchor = first_dom(*child);
        children[k] = std::move(child);
    }
    old = std::move(children);
}

void Runtime::State::unmount(Mounted& node, bool remove_dom) {
    if (remove_dom) {
        std::vector<NodeId> roots;
        dom_roots(node, roots);
        for (const NodeId id : roots)
            edits.remove(id);
    }
    if (node.dom != 0) dom_nodes.erase(node.dom);
    for (auto& child : node.children)
        unmount(*child, false);
    if (node.scope) destroy_scope(*node.scope);
}

void Runtime::State::destroy_scope(Scope& scope) {
    if (scope.root) unmount(*scope.root, false);
    for (const TaskId id : std::vector<TaskId>(scope.tasks))
        destroy_task(id);
    scope.tasks.clear();
    for (const ObserverId id : scope.observers)
        remove_observer(id);
    scope.observers.clear();
    remove_observer(scope.id);
    dirty_scopes.erase({scope.depth, scope.id});
    scope.dirty = false;
    // Hooks go last, from the newest: a hook may own something its elders' cleanup still uses.
    while (!scope.hooks.empty())
        scope.hooks.pop_back();
}

void Runtime::State::insert_dom(Mounted& node, NodeId dom_parent, NodeId before) {
    std::vector<NodeId> roots;
    dom_roots(node, roots);
    for (const NodeId id : roots)
        edits.insert(dom_parent, id, before);
}

void Runtime::State::dom_roots(const Mounted& node, std::vector<NodeId>& out) const {
    switch (node.kind) {
        case Node::Kind::Fragment:
            for (const auto& child : node.children)
                dom_roots(*child, out);
            break;
        case Node::Kind::Component:
            if (node.scope && node.scope->root) dom_roots(*node.scope->root, out);
            break;
        default:
            out.push_back(node.dom);
    }
}

NodeId Runtime::State::first_dom(const Mounted& node) const {
    switch (node.kind) {
        case Node::Kind::Fragment:
            return node.children.empty() ? 0 : first_dom(*node.children.front());
        case Node::Kind::Component:
            return node.scope && node.scope->root ? first_dom(*node.scope->root) : 0;
        default:
            return node.dom;
    }
}

NodeId Runtime::State::dom_parent_of(const Mounted& node) const {
    for (const Mounted* p = node.parent; p; p = p->parent) {
        if (p->kind == Node::Kind::Element) return p->dom;
    }
    return kRootNode;
}

NodeId Runtime::State::anchor_after(const Mounted& node) const {
    const Mounted* current = &node;
    while (const Mounted* parent = current->parent) {
        if (parent->kind == Node::Kind::Fragment || parent->kind == Node::Kind::Element) {
            const auto& siblings = parent->children;
            auto it = std::find_if(siblings.begin(), siblings.end(),
                                   [&](const auto& c) { return c.get() == current; });
            if (it != siblings.end()) {
                // Siblings being removed in the same reconcile are already null.
                while (++it != siblings.end()) {
                    if (*it) return first_dom(**it);
                }
            }
            if (parent->kind == Node::Kind::Element) return 0;
        }
        current = parent;
    }
    return 0;
}

// ---- tasks ----------------------------------------------------------------------------------

namespace {

void resume_by_pointer(void* state, TaskId id) {
    static_cast<Runtime::State*>(state)->resume_task(id);
}

}  // namespace

void detail::Waker::wake() const {
    auto runtime = runtime_.lock();
    if (!runtime) return;
    auto* state = static_cast<Runtime::State*>(runtime.get());
    std::weak_ptr<void> weak = runtime_;
    const TaskId task = task_;
    const auto resume = resume_;
    state->host.loop().post([weak, task, resume] {
        if (auto alive = weak.lock()) resume(alive.get(), task);
    });
}

detail::Waker Runtime::State::waker(TaskId id) {
    return detail::Waker(std::static_pointer_cast<void>(shared_from_this()), id, resume_by_pointer);
}

TaskId Runtime::State::spawn(Scope* owner, std::shared_ptr<void> keep,
                             std::function<Task()> start) {
    const TaskId id = next_task++;
    TaskRecord record;
    record.owner = owner;
    record.keep_alive = std::move(keep);
    {
        Enter enter(this, owner, id);
        record.handle = start().release();
    }
    tasks.emplace(id, std::move(record));
    if (owner) owner->tasks.push_back(id);
    waker(id).wake();
    return id;
}

void Runtime::State::resume_task(TaskId id) {
    auto it = tasks.find(id);
    if (it == tasks.end()) return;
    it->second.timer = 0;
    Task::Handle handle = it->second.handle;
    {
        Enter enter(this, it->second.owner, id);
        handle.resume();
    }
    if (handle.done()) {
        if (auto error = handle.promise().exception) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "zolm ui: a task failed: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "zolm ui: a task failed\n");
            }
        }
        destroy_task(id);
    }
    flush();
}

void Runtime::State::destroy_task(TaskId id) {
    auto it = tasks.find(id);
    if (it == tasks.end()) return;
    TaskRecord record = std::move(it->second);
    tasks.erase(it);
    if (record.timer) host.loop().cancel_timer(record.timer);
    if (record.owner) {
        auto& owned = record.owner->tasks;
        owned.erase(std::remove(owned.begin(), owned.end(), id), owned.end());
    }
    // The frame's locals (and anything they own) end here, at the await the task waited at.
    if (record.handle) record.handle.destroy();
}

detail::Waker detail::current_waker() {
    if (!t_state || !t_task) fatal("awaiting outside of a UI task");
    return t_state->waker(t_task);
}

void detail::sleep_current_task(std::chrono::milliseconds delay) {
    if (!t_state || !t_task) fatal("sleeping outside of a UI task");
    auto* state = t_state;
    const TaskId id = t_task;
    std::weak_ptr<Runtime::State> weak = state->weak_from_this();
    const auto timer = state->host.loop().start_timer(delay, [weak, id] {
        if (auto s = weak.lock()) s->resume_task(id);
    });
    state->tasks.at(id).timer = timer;
}

void detail::submit_job(std::function<void()> job) {
    run_on_pool(std::move(job));
}

void detail::spawn_task(std::shared_ptr<void> keep_alive, std::function<Task()> start) {
    if (!t_state) fatal("spawning a task outside of a window");
    t_state->spawn(t_scope, std::move(keep_alive), std::move(start));
}

// ---- hooks ----------------------------------------------------------------------------------

detail::HookBase& detail::hook_slot(const std::type_info& type,
                                    const std::function<std::unique_ptr<HookBase>()>& make) {
    Scope* scope = t_scope;
    if (!scope || !t_state || t_state->tracking_id != scope->id)
        fatal("a hook outside of a render");
    if (scope->cursor < scope->hooks.size()) {
        HookBase& hook = *scope->hooks[scope->cursor++];
        if (typeid(hook) != type) fatal("hooks were called in another order than before");
        return hook;
    }
    if (scope->rendered_once) fatal("a component called more hooks than before");
    scope->hooks.push_back(make());
    return *scope->hooks[scope->cursor++];
}

bool detail::first_render() {
    return t_scope && !t_scope->rendered_once;
}

detail::EffectHook::~EffectHook() {
    if (state) state->remove_observer(record.id);
}

detail::MemoHook::~MemoHook() {
    if (state) state->remove_observer(record.id);
}

void detail::use_effect_slot(std::function<void()> fn) {
    auto& hook = static_cast<EffectHook&>(hook_slot(typeid(EffectHook), [&] {
        auto h = std::make_unique<EffectHook>();
        h->state = t_state;
        h->record.scope = t_scope;
        h->record.fn = std::move(fn);
        ObserverEntry entry{ObserverKind::Effect, t_scope};
        entry.effect = &h->record;
        h->record.id = t_state->add_observer(std::move(entry));
        t_scope->observers.push_back(h->record.id);
        t_state->pending_effects.insert(h->record.id);
        return h;
    }));
    (void)hook;
}

ObserverId detail::register_memo(std::function<bool()> recompute) {
    auto& hook = static_cast<MemoHook&>(hook_slot(typeid(MemoHook), [&] {
        auto h = std::make_unique<MemoHook>();
        h->state = t_state;
        h->record.scope = t_scope;
        h->record.recompute = std::move(recompute);
        ObserverEntry entry{ObserverKind::Memo, t_scope};
        entry.memo = &h->record;
        h->record.id = t_state->add_observer(std::move(entry));
        t_scope->observers.push_back(h->record.id);
        return h;
    }));
    return hook.record.id;
}

void detail::track_memo(ObserverId memo, const std::function<void()>& first_compute) {
    Tracking tracking(*t_state, memo);
    first_compute();
}

// ---- window services ------------------------------------------------------------------------

namespace {

Runtime::State& current_state(const char* what) {
    if (!t_state) fatal(fmt::format("{} outside of a window", what));
    return *t_state;
}

}  // namespace

void eval(const std::string& script) {
    auto& state = current_state("eval");
    if (!state.edits.empty()) state.host.apply_edits(state.edits.take());
    state.host.eval_script(script);
}

void set_title(const std::string& title) {
    current_state("set_title").host.set_title(title);
}

void open_window(std::string title, RootFactory root) {
    current_state("open_window").host.open_window({std::move(title), std::move(root)});
}

void copy_text(const std::string& text) {
    current_state("copy_text").host.copy_text(text);
}

void open_link(const std::string& url) {
    current_state("open_link").host.open_link(url);
}

void bind_activity_folder(const std::string& folder) {
    current_state("bind_activity_folder").activity_folder = folder;
}

void detail::pick_folder_for_current_task(std::shared_ptr<std::optional<std::string>> slot) {
    auto& state = current_state("pick_folder");
    auto waker = current_waker();
    state.host.pick_folder([slot, waker](std::optional<std::string> folder) {
        *slot = std::move(folder);
        waker.wake();
    });
}

// ---- events ---------------------------------------------------------------------------------

void Runtime::State::dispatch(const PageEvent& page_event) {
    auto found = dom_nodes.find(page_event.node);
    if (found == dom_nodes.end()) return;
    Mounted* target = found->second;
    for (const Mounted* m = target; m; m = m->parent) {
        if (m->kind == Node::Kind::Element && is_disabled(*m)) return;
    }
    // The page now holds what the user typed or ticked; a render that wants another value
    // writes it back.
    if (page_event.type == "input" || page_event.type == "change") {
        if (target->value) target->value = page_event.value;
        if (target->checked) target->checked = page_event.checked;
    }
    Event event;
    event.type = page_event.type;
    event.value = page_event.value;
    event.checked = page_event.checked;
    event.key = page_event.key;
    for (Mounted* m = target; m && !event.stopped(); m = m->parent) {
        if (m->kind != Node::Kind::Element) continue;
        for (const auto& [type, handler] : m->handlers) {
            if (type != event.type) continue;
            Handler call = handler;
            Enter enter(this, m->owner, 0);
            call(event);
        }
    }
    flush();
}

// ---- the runtime ----------------------------------------------------------------------------

Runtime::Runtime(Host& host, RootFactory root)
    : state_(std::make_shared<State>(host, std::move(root))) {
    state_->page_root.kind = Node::Kind::Element;
    state_->page_root.dom = kRootNode;
    state_->page_root.text = "div";
}

Runtime::~Runtime() {
    State& s = *state_;
    s.closing = true;
    Enter enter(&s, nullptr, 0);
    for (auto& child : s.page_root.children)
        s.unmount(*child, false);
    s.page_root.children.clear();
    std::vector<TaskId> remaining;
    for (const auto& [id, record] : s.tasks)
        remaining.push_back(id);
    for (const TaskId id : remaining)
        s.destroy_task(id);
}

void Runtime::start() {
    State& s = *state_;
    Enter enter(&s, nullptr, 0);
    Node root = s.root_factory();
    s.page_root.children.push_back(s.create(std::move(root), &s.page_root, nullptr));
    s.insert_dom(*s.page_root.children.back(), kRootNode, 0);
    s.flush();
}

void Runtime::dispatch(const PageEvent& event) {
    Enter enter(state_.get(), nullptr, 0);
    state_->dispatch(event);
}

}  // namespace zolm::ui
