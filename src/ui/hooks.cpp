// The hooks' slots in a component's scope, and the effect hook.

#include <typeinfo>

#include "ui/hooks.hpp"
#include "ui/runtime_state.hpp"

namespace zolm::ui {

using detail::EffectRecord;
using detail::fatal;
using detail::ObserverEntry;
using detail::ObserverKind;
using detail::Scope;
using detail::t_scope;
using detail::t_state;

struct detail::EffectHook final : detail::HookBase {
    EffectRecord record;
    Runtime::State* state = nullptr;
    ~EffectHook() override;
};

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

void detail::use_effect_slot(EffectRun fn) {
    auto& hook = static_cast<EffectHook&>(hook_slot(typeid(EffectHook), [&] {
        auto h = std::make_unique<EffectHook>();
        h->state = t_state;
        h->record.scope = t_scope;
        ObserverEntry entry{ObserverKind::Effect, t_scope};
        entry.effect = &h->record;
        h->record.id = t_state->add_observer(std::move(entry));
        t_scope->observers.push_back(h->record.id);
        t_state->pending_effects.insert(h->record.id);
        return h;
    }));
    // Every render hands over its closure; the next run, whenever a signal asks for it, uses the
    // newest. Renders and effects take turns within a flush, so this never replaces a running one.
    hook.record.fn = std::move(fn);
}

}  // namespace zolm::ui
