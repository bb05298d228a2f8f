/*
 * Feeds text scale factors to dynamicTypeSizeForTextScale and compares the size that comes back,
 * then checks on which side of the standard sizes two of the results fall. The cases cover
 * ordinary scales, scales past both ends of the range, and numbers that are no usable scale.
 */
#include "platform/ui/DynamicTypeSize.h"

#include <gtest/gtest.h>

#include <limits>

namespace dynamic_type_size_test {

using namespace orvane::platform::ui;

TEST(DynamicTypeSize, TheDesktopsTextScaleGivesTheNearestSize) {
    struct Case {
        double factor;
        DynamicTypeSize size;
    };
    // Scales past either end stop at the last size: 10.0 gives what 3.0 gives, and 0.1 what 0.8
    // gives.
    const Case cases[] = {
        {1.0, DynamicTypeSize::large},
        {0.8, DynamicTypeSize::xSmall},
        {0.9, DynamicTypeSize::small},
        {1.1, DynamicTypeSize::xLarge},
        // The desktop's "large text" switch: the largest standard size.
        {1.25, DynamicTypeSize::xxLarge},
        {1.35, DynamicTypeSize::xxxLarge},
        {1.5, DynamicTypeSize::accessibility1},
        {2.0, DynamicTypeSize::accessibility2},
        {3.0, DynamicTypeSize::accessibility5},
        {10.0, DynamicTypeSize::accessibility5},
        {0.1, DynamicTypeSize::xSmall},
        // Nothing a desktop sends: the standard size.
        {0, DynamicTypeSize::large},
        {-1.5, DynamicTypeSize::large},
        {std::numeric_limits<double>::quiet_NaN(), DynamicTypeSize::large},
        {std::numeric_limits<double>::infinity(), DynamicTypeSize::large},
    };
    // The factor is printed on a failure, since the loop shares one line for the whole table.
    for (const auto& c : cases) EXPECT_EQ(dynamicTypeSizeForTextScale(c.factor), c.size) << c.factor;
    EXPECT_FALSE(isAboveStandardSizes(dynamicTypeSizeForTextScale(1.0)));
    EXPECT_TRUE(isAboveStandardSizes(dynamicTypeSizeForTextScale(1.5)));
}

} // namespace dynamic_type_size_test
