#include "platform/ui/ApplicationEnvironment.h"

#include "platform/ui/ApplicationActivation.h"
#include "platform/runloop/RunLoop.h"

namespace orvane::platform::ui {

ApplicationEnvironment& ApplicationEnvironment::shared() {
    static ApplicationEnvironment environment;
    return environment;
}

void ApplicationEnvironment::setOpenURL(std::function<void(const std::string&)> open) {
    openURL_ = std::move(open);
    changed.emit();
}

void ApplicationEnvironment::setActivation(Signal<bool>* activation) {
    if (activation_ == activation) return;
    activation_ = activation;
    changed.emit();
}

void ApplicationEnvironment::setDynamicTypeSize(DynamicTypeSize size) {
    if (dynamicTypeSize_ == size) return;
    dynamicTypeSize_ = size;
    changed.emit();
}

void ApplicationEnvironment::reset() {
    openURL_ = nullptr;
    activation_ = nullptr;
    dynamicTypeSize_ = DynamicTypeSizeKey::defaultValue();
    changed.emit();
}

Environment ApplicationEnvironment::applied(Environment environment, const Environment& own) const {
    if (!own.openURL) environment.openURL = openURL_;
    if (!own.has<ApplicationActivationKey>()) environment.set<ApplicationActivationKey>(activation_);
    if (!own.has<DynamicTypeSizeKey>()) environment.set<DynamicTypeSizeKey>(dynamicTypeSize_);
    // Views read the time from the loop that runs their timers, so that what they show and the
    // midnight they follow agree; a content naming a loop or a clock of its own keeps it.
    if (!own.runLoop && own.clock == &platform::SystemClock::shared() && platform::RunLoop::hasMain())
        environment.clock = &platform::RunLoop::main().clock();
    return environment;
}

} // namespace orvane::platform::ui
