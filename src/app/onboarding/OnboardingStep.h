#pragma once

#include <array>
#include <optional>

namespace orvane {

// The pages of the first-run setup, in order.
enum class OnboardingStep { welcome = 0, display = 1, firstFocus = 2 };

inline constexpr std::array<OnboardingStep, 3> allOnboardingSteps{OnboardingStep::welcome, OnboardingStep::display, OnboardingStep::firstFocus};

inline constexpr int rawValue(OnboardingStep step) { return static_cast<int>(step); }
// None outside 0…2.
inline constexpr std::optional<OnboardingStep> onboardingStep(int raw) {
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<OnboardingStep>(raw);
}

} // namespace orvane
