/*
 * Builds a stack of two texts and checks that one can be found by its string.
 */
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"

#include <gtest/gtest.h>

namespace smoke_test {

using namespace orvane::platform::ui;

TEST(Smoke, Builds) {
    ViewDriver d(VStack({Text("Hello"), Text("World")}), {200, 100});
    EXPECT_TRUE(d.text("Hello"));
}

} // namespace smoke_test
