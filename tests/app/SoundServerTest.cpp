// The program as main() composes it, with a sound server that comes after the program started
// (as at a login where the program starts first) and that restarts while it runs.

#include "ComposedProgramFixture.h"
#include "platform/sound/AudioSystem.h"
#include "platform/sound/PulseAudioSystem.h"
#include "session/FocusAppController.h"
#include "support/PrivatePulseServer.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace orvane::sound_server_test {
namespace {

using namespace orvane::testing;
using namespace orvane::composed_program;

// The completion sound of a focus session is heard once the sound server has come, and again
// after it restarted. The program reaches the server its environment names: for test programs a
// socket where nothing listens, until the server of this test listens there.
TEST_F(ComposedProgram, TheCompletionSoundPlaysOnceTheSoundServerComesAndAgainAfterItRestarts) {
    const char* named = std::getenv("PULSE_SERVER");
    ASSERT_TRUE(named && std::string(named).starts_with("unix:")) << "the test programs name no sound server";
    TempDirectory folder;
    PrivatePulseServer server(folder.path(), false, std::string(named).substr(5));
    auto& d = launch();
    finishFirstRunSetup();
    auto* audio = dynamic_cast<platform::sound::PulseAudioSystem*>(&platform::sound::sharedAudioSystem());
    ASSERT_TRUE(audio) << "the program has no PulseAudio client";
    ASSERT_FALSE(audio->isConnected());
    auto& controller = *d.controller();
    controller.setFocusMinutes(1);
    // A minute's focus, to its end: the machine sleeps through it, and the next tick ends it.
    auto focusToTheEnd = [&] {
        controller.startFocus();
        turn();
        ASSERT_FALSE(controller.isIdle());
        loop.sleep(60);
        loop.advance(1);
        turn();
        const auto& after = controller.activeSession().get();
        ASSERT_TRUE(!after || after->kind != SessionKind::focus) << "the focus did not end";
    };

    server.start();
    if (auto reason = server.unusable()) GTEST_SKIP() << *reason;
    ASSERT_TRUE(until([&] { return audio->isConnected(); }));
    focusToTheEnd();
    EXPECT_EQ(server.streamsNamed("ORVANE sounds"), 1);

    server.stop();
    ASSERT_TRUE(until([&] { return !audio->isConnected(); }));
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(until([&] { return audio->isConnected(); }));
    focusToTheEnd();
    EXPECT_EQ(server.streamsNamed("ORVANE sounds"), 1);
}

} // namespace
} // namespace orvane::sound_server_test
