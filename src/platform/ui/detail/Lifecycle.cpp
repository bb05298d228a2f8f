/*
 * Turns what a build reports about each identity into callbacks to run later. The build methods
 * stamp an entry with the pass and scope and queue what its difference from the stored state calls
 * for. endBuild judges entries by those stamps, so it belongs after the build's last report.
 * takeActions then hands the queue to the caller, who runs it.
 */
#include "platform/ui/detail/Lifecycle.h"

namespace orvane::platform::ui::detail {

Lifecycle::~Lifecycle() { cancelAll(); }

void Lifecycle::touch(std::uint64_t id, std::uint64_t pass, std::uint64_t scope, const std::function<void()>& onAppear,
                      const std::function<void()>& onDisappear) {
    // An existing entry is left as it is, so onAppear is queued again only after endBuild has
    // erased the identity.
    auto [it, inserted] = presence_.try_emplace(id);
    it->second.touched = pass;
    it->second.scope = scope;
    it->second.onDisappear = onDisappear;
    if (inserted && onAppear) queued_.push_back(onAppear);
}

void Lifecycle::change(std::uint64_t id, std::uint64_t pass, std::uint64_t scope, const ChangeValue& value,
                       const std::function<void(const void*, const void*)>& action) {
    auto [it, inserted] = watched_.try_emplace(id);
    Watched& w = it->second;
    // A second look in the same build (a layout-time rebuild) compares with the same old value.
    bool seen = w.touched == pass;
    w.touched = pass;
    w.scope = scope;
    // With 1 stored, pass 5 reporting 2 queues action(1, 2). A second report of 3 in pass 5 stops
    // here and leaves 2 stored, so pass 6 reporting 3 queues action(2, 3).
    if (inserted || seen || w.value == value) {
        if (inserted) w.value = value;
        return;
    }
    ChangeValue old = w.value;
    w.value = value;
    // Both values are captured by copy, because the entry may be overwritten or erased before the
    // queue runs.
    if (action) queued_.push_back([action, old, value] { action(old.get(), value.get()); });
}

bool Lifecycle::changed(std::uint64_t id, std::uint64_t pass, std::uint64_t scope, const ChangeValue& value) {
    auto [it, inserted] = watched_.try_emplace(id);
    Watched& w = it->second;
    // A second look in the same build (content built during layout) gets the first answer.
    if (!inserted && w.touched == pass) return w.changedInPass;
    // Worked out before the new value overwrites the old one.
    w.changedInPass = !inserted && !(w.value == value);
    w.value = value;
    w.touched = pass;
    w.scope = scope;
    return w.changedInPass;
}

void Lifecycle::task(std::uint64_t id, std::uint64_t pass, std::uint64_t scope, const std::optional<ChangeValue>& key,
                     std::function<void(TaskToken)> work) {
    auto it = tasks_.find(id);
    if (it != tasks_.end()) {
        it->second.touched = pass;
        it->second.scope = scope;
        // Two empty keys compare equal, so a task without a key runs on from build to build, and
        // the new `work` is dropped.
        if (it->second.key == key) return;
        // Cancelled after the build, like everything else a build sets off.
        TaskToken old = it->second.token;
        queued_.push_back([old] { old.cancel(); });
        tasks_.erase(it);
    }
    Running r{key, TaskToken(), pass, scope};
    TaskToken token = r.token;
    tasks_.emplace(id, std::move(r));
    // The token is checked when the action runs, since the task may have been cancelled while its
    // start was still queued.
    if (work) queued_.push_back([work = std::move(work), token] {
        if (!token.isCancelled()) work(token);
    });
}

void Lifecycle::endBuild(const std::function<bool(std::uint64_t, std::uint64_t)>& survives) {
    for (auto it = presence_.begin(); it != presence_.end();) {
        if (!survives(it->second.touched, it->second.scope)) {
            if (it->second.onDisappear) queued_.push_back(std::move(it->second.onDisappear));
            it = presence_.erase(it);
        } else {
            ++it;
        }
    }
    // Watched values go without a callback; an identity that comes back later counts as seen for
    // the first time.
    std::erase_if(watched_, [&](const auto& e) { return !survives(e.second.touched, e.second.scope); });
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        if (!survives(it->second.touched, it->second.scope)) {
            it->second.token.cancel();
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::function<void()>> Lifecycle::takeActions() {
    // A moved-from vector has no guaranteed content, hence the clear. The caller owns the batch,
    // so actions can queue new ones while it runs.
    auto actions = std::move(queued_);
    queued_.clear();
    return actions;
}

void Lifecycle::cancelAll() {
    for (auto& [id, r] : tasks_) r.token.cancel();
    tasks_.clear();
}

} // namespace orvane::platform::ui::detail
