#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

namespace {

// Orderings that follow the user's locale are pinned to English here, whatever the machine says.
class EnglishCollation : public ::testing::Environment {
public:
    void SetUp() override { orvane::platform::text::setCollationLocale("en_US"); }
    void TearDown() override { orvane::platform::text::setCollationLocale(""); }
};

[[maybe_unused]] ::testing::Environment* const englishCollation =
    ::testing::AddGlobalTestEnvironment(new EnglishCollation);

} // namespace
