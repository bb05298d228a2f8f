#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Orderings that follow the user's locale are pinned to English here, whatever the machine says.
class EnglishCollation : public ::testing::Environment {
public:
    void SetUp() override { previous_ = orvane::platform::text::setCollationLocale("en_US"); }
    void TearDown() override { orvane::platform::text::setCollationLocale(previous_); }

private:
    std::string previous_;
};

[[maybe_unused]] ::testing::Environment* const englishCollation =
    ::testing::AddGlobalTestEnvironment(new EnglishCollation);

} // namespace
