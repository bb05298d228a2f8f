#include "platform/web/WebViewProcess.h"

#include "platform/foundation/Json.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/web/ViewID.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>

#include <nlohmann/json.hpp>

using namespace orvane::platform;

namespace {

// A stand-in for the helper process: a shell script that speaks the protocol's lines as given.
struct ScriptedHelper {
    orvane::testing::TempDirectory folder;
    MainRunLoop loop;
    std::unique_ptr<web::WebViewProcess> process;

    explicit ScriptedHelper(const std::string& script) {
        web::WebViewProcess::Options options;
        options.executable = folder.write("helper", "#!/bin/sh\n" + script);
        std::filesystem::permissions(options.executable, std::filesystem::perms::owner_all);
        process = std::make_unique<web::WebViewProcess>(&loop, options);
    }
    // Runs the loop until `done`, for at most half a minute.
    bool runUntil(const std::function<bool()>& done) {
        bool late = false;
        auto limit = loop.oneShot(30, [&] { late = true; });
        bool met = false;
        loop.runUntil([&] { return (met = done()) || late; });
        return met;
    }
};

} // namespace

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

// The helper writes a view's end and then exits itself: the view hears of it once.
TEST(WebViewProcess, AViewHearsOnceThatItsProcessEnded) {
    // Exits once it hears of the second view.
    ScriptedHelper helper(R"(echo '{"view":1,"event":"processEnded"}'
while IFS= read -r line; do case "$line" in *'"view":2'*) exit 0;; esac; done
)");
    auto first = helper.process->makeWebView(), second = helper.process->makeWebView();
    int firstEnded = 0, secondEnded = 0;
    first->onWebProcessEnded = [&] { ++firstEnded; };
    second->onWebProcessEnded = [&] { ++secondEnded; };
    first->load("<p>one</p>", "https://orvane.invalid/");
    ASSERT_TRUE(helper.runUntil([&] { return firstEnded > 0; }));
    second->load("<p>two</p>", "https://orvane.invalid/");
    ASSERT_TRUE(helper.runUntil([&] { return secondEnded > 0; }));
    EXPECT_FALSE(helper.process->processID());
    EXPECT_EQ(firstEnded, 1);
    EXPECT_EQ(secondEnded, 1);
}

// The program takes its quit signals by descriptor, with them blocked on its main thread, where
// the helper is started: the helper starts with nothing blocked and nothing ignored all the same,
// so that the program's stop (its input closed, then SIGTERM) ends a helper that is stuck.
TEST(WebViewProcess, TheHelperStartsWithNothingBlockedOrIgnored) {
    sigset_t quit, before;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGINT);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &quit, &before), 0);
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
    std::vector<orvane::Json> bodies;
    {
        ScriptedHelper helper(R"(for field in SigBlk SigIgn; do
  echo "{\"view\":1,\"event\":\"message\",\"body\":\"$(grep "^$field:" /proc/$$/status | tr -d '\t')\"}"
done
exec cat > /dev/null
)");
        auto view = helper.process->makeWebView();
        view->onScriptMessage = [&](const orvane::Json& body) { bodies.push_back(body); };
        view->load("<p>hi</p>", "https://orvane.invalid/");
        helper.runUntil([&] { return bodies.size() == 2; });
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_EQ(bodies.size(), 2u);
    // Each line is the field's name and a mask in hex, signal n at bit n - 1.
    auto mask = [&](int i) { return std::stoull(bodies[i].get<std::string>().substr(7), nullptr, 16); };
    auto bit = [](int signal) { return 1ull << (signal - 1); };
    EXPECT_EQ(mask(0), 0u) << bodies[0];
    EXPECT_EQ(mask(1) & (bit(SIGPIPE) | bit(SIGTERM) | bit(SIGINT)), 0u) << bodies[1];
}

// An id out of int's range names no view: cut down, 2^32 + 1 and -(2^32 - 1) would both be 1.
TEST(WebViewProcess, AnIdOutOfRangeReachesNoView) {
    ScriptedHelper helper(R"(echo '{"view":4294967297,"event":"message","body":"wide"}'
echo '{"view":-4294967295,"event":"message","body":"negative"}'
echo '{"view":18446744073709551617,"event":"message","body":"wider still"}'
echo '{"view":1.0,"event":"message","body":"fraction"}'
echo '{"view":1,"event":"message","body":"mine"}'
exec cat > /dev/null
)");
    auto view = helper.process->makeWebView();
    std::vector<orvane::Json> bodies;
    view->onScriptMessage = [&](const orvane::Json& body) { bodies.push_back(body); };
    view->load("<p>hi</p>", "https://orvane.invalid/");
    ASSERT_TRUE(helper.runUntil([&] { return !bodies.empty(); }));
    EXPECT_EQ(bodies, std::vector<orvane::Json>{"mine"});
}

// The helper reads the program's lines by the same rule, with its own JSON type.
TEST(WebViewProcess, ViewIdsAreIntsOrNothing) {
    struct Case {
        const char* line;
        std::optional<int> id;
    } cases[] = {
        {R"({"view":1})", 1},
        {R"({"view":0})", 0},
        {R"({"view":2147483647})", std::numeric_limits<int>::max()},
        {R"({"view":-2147483648})", std::numeric_limits<int>::min()},
        {R"({"view":2147483648})", std::nullopt},
        {R"({"view":-2147483649})", std::nullopt},
        {R"({"view":4294967297})", std::nullopt},
        {R"({"view":-4294967295})", std::nullopt},
        {R"({"view":18446744073709551615})", std::nullopt},
        {R"({"view":1.0})", std::nullopt},
        {R"({"view":"1"})", std::nullopt},
        {R"({"op":"load"})", std::nullopt},
        {R"([1])", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(web::viewIDOf(nlohmann::json::parse(c.line)), c.id) << c.line;
        EXPECT_EQ(web::viewIDOf(orvane::Json::parse(c.line)), c.id) << c.line;
    }
}
