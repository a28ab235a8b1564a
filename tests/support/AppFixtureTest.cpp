#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/sound/SoundPreparation.h"
#include "support/Eventually.h"

namespace {

using namespace std::chrono_literals;
using testing_support::AppFixture;
using testing_support::eventually;
using testing_support::writeTone;

// The fixture's clock is the offline one of every headless run, so a test of
// the app hears what a scenario would, however busy the decoder thread is.
class AppClock : public AppFixture {};

TEST_F(AppClock, ARecordingAskedForLateStillEndsWhenItsLengthHasPlayed) {
  launch();
  // At 8 kHz a second is small enough to be decoded whole on the decoder thread.
  writeTone(dir_ / "sounds/late.wav", 1.0, 8000);
  library_.addSound({"late", "sounds/late.wav", false});
  // The decoder thread held up, as on a loaded machine: the recording is
  // decoded only after this job, long after offline time has run through it.
  auto busy = std::make_shared<std::atomic<bool>>(false);
  rt::SoundPreparation::queue([busy] {
    *busy = true;
    std::this_thread::sleep_for(300ms);
  });
  ASSERT_TRUE(eventually([&] { return busy->load(); }));
  rt::Channel voice = mixer_.play(library_.sound("late"), 0, "late");
  wait(900);
  EXPECT_TRUE(mixer_.isPlaying(voice));
  wait(200);
  EXPECT_FALSE(mixer_.isPlaying(voice)) << "the one-second recording should have ended";
}

}  // namespace
