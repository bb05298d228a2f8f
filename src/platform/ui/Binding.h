#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace orvane::platform::ui {

// A two-way reference to a value owned elsewhere (view state, a model field).
template <class T>
class Binding {
public:
    Binding(std::function<T()> get, std::function<void(T)> set) : get_(std::move(get)), set_(std::move(set)) {}

    // A binding that reads `value` and ignores writes (previews and tests).
    static Binding constant(T value) {
        return Binding([value] { return value; }, [](T) {});
    }
    // A binding over a value the binding itself owns (tests).
    static Binding variable(T initial) {
        auto box = std::make_shared<T>(std::move(initial));
        return Binding([box] { return *box; }, [box](T v) { *box = std::move(v); });
    }

    T get() const { return get_(); }
    T operator()() const { return get_(); }
    void set(T value) const { set_(std::move(value)); }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
};

} // namespace orvane::platform::ui
