#include "platform/web/WebViewProcess.h"

#include "platform/foundation/Json.h"
#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

using namespace orvane::platform;

// The pages' own behaviour is tested with the real process under an X server, with the YouTube
// player (tests/audio). Here: what happens when there is no process to be had.
TEST(WebViewProcess, AHelperThatCannotStartEndsThePageAndAnswersNothing) {
    ManualRunLoop loop;
    web::WebViewProcess::Options options;
    options.executable = "/nonexistent/orvane-web-player";
    web::WebViewProcess process(&loop, options);
    auto view = process.makeWebView();
    int ended = 0;
    std::vector<std::optional<orvane::Json>> answers;
    view->onWebProcessEnded = [&] { ++ended; };
    view->load("<p>hi</p>", "https://orvane.invalid/");
    EXPECT_EQ(ended, 0);   // never from inside a call
    loop.runUntilIdle();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(process.processID());
    view->evaluate("1 + 1", [&](std::optional<orvane::Json> value) { answers.push_back(value); });
    loop.runUntilIdle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);
    view->tearDown();
    view->evaluate("1 + 1", [&](std::optional<orvane::Json> value) { answers.push_back(value); });
    loop.runUntilIdle();
    EXPECT_EQ(answers.size(), 1u);
}
