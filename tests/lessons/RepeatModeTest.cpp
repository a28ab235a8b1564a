#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include "lessons/RepeatMode.h"
#include "lessons/SoundStrip.h"
#include "platform/content/SoundAsset.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/SharedStorage.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;
using testing_support::BookPlan;
using testing_support::clipSymbol;

namespace {

using Count = vt::RepeatMode::Count;
using Gap = vt::RepeatMode::Gap;

/// Writes 3 s of a steady tone as Ogg Vorbis, small enough to be decoded whole
/// rather than streamed, so what the mix holds depends on no decoder thread.
void writeShortTone(const std::filesystem::path& file) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(3 * 48000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * static_cast<float>(std::sin(i * 0.05));
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

// One strip of 5 segments of 10 frames each (417 ms at 24 fps): segment k runs
// from 10k-8 to its end frame 10k+1, labelled "_k"; the tone of the fixture's
// recording is heard all along.
rt::SymbolDef toneStrip(const std::string& cls) {
  rt::SymbolDef d = clipSymbol(cls, 51);
  for (int k = 1; k <= 5; ++k) {
    d.labels.push_back({std::string("_").append(std::to_string(k)), 10 * k - 8});
    d.scriptFrames.push_back(10 * k + 1);
  }
  d.recording = "rec_tone";
  d.recordingFirstFrame = 2;
  return d;
}

/// What the mixed sound did: the runs of sound and the silences between them,
/// in ms, judged in 5 ms windows.
struct Heard {
  std::vector<double> passes, gaps;
};

class Repeats : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    writeShortTone(dir_ / "sounds/tone.ogg");
    library_.addSound({"rec_tone", "sounds/tone.ogg", true});
    // The kept mode goes to this test's own folder, never where other tests read theirs.
    rt::SharedStorage::setDataDirectory(dir_ / "data");
    std::filesystem::create_directories(dir_ / "data");
    rt::SharedStorage::resetCache();
    library_.addSymbol(toneStrip("waalkat_112"));
    rt::SymbolDef bookDef = *library_.symbol("mcCon_18");
    for (auto& p : bookDef.placements)
      if (p.name == "mcSound1") p.symbol = "waalkat_112";
    library_.addSymbol(bookDef);
    openMainScreen();
    turnTo(BookPlan::kLessonPage);
    wait(50);
    strip_ = dynamic_cast<vt::SoundStrip*>(book()->child<rt::Clip>("mcSound1"));
    ASSERT_NE(strip_, nullptr);
    // Heard once before measuring, so no case waits on its recording's first decoding.
    tapSegment();
    wait(static_cast<int64_t>(kSegmentMs) + 100);
    vt::VelmiTorvel::stopAllSound();
    wait(50);
    clock_.onRendered = [this](const float* samples, int frames) {
      for (int i = 0; i < frames; ++i) {
        windowEnergy_ += samples[i] * samples[i];
        if (++windowFill_ < kWindowFrames) continue;
        windows_.push_back(std::sqrt(windowEnergy_ / kWindowFrames) > 0.02);
        windowEnergy_ = 0;
        windowFill_ = 0;
      }
    };
  }
  void TearDown() override {
    vt::RepeatMode::reset();
    AppFixture::TearDown();
    rt::SharedStorage::resetCache();
  }
  /// Starts segment 2 as a tap on a recording layout does.
  void tapSegment() {
    vt::VelmiTorvel::stopAllSound();
    strip_->repeatTapped("");
    strip_->gotoAndPlay("_2");
    vt::VelmiTorvel::FRAME_STR = "_2";
  }
  /// The runs heard since the windows were cleared. A silence shorter than
  /// kShortestGapMs is no gap, only where two passes meet. The recording is
  /// streamed, as the book's are, and the offline mix waits for its decoder,
  /// so a silence inside a pass is a fault however loaded the machine is.
  Heard heard() const {
    Heard out;
    size_t i = 0;
    while (i < windows_.size() && !windows_[i]) ++i;
    double run = 0;
    while (i < windows_.size()) {
      size_t end = i;
      while (end < windows_.size() && windows_[end]) ++end;
      run += static_cast<double>(end - i) * kWindowMs;
      size_t quiet = end;
      while (quiet < windows_.size() && !windows_[quiet]) ++quiet;
      const double silence = static_cast<double>(quiet - end) * kWindowMs;
      if (quiet < windows_.size() && silence < kShortestGapMs) {
        run += silence;
      } else {
        out.passes.push_back(run);
        run = 0;
        if (quiet < windows_.size()) out.gaps.push_back(silence);
      }
      i = quiet;
    }
    return out;
  }
  static std::string describe(const Heard& h) {
    std::ostringstream out;
    out << "heard";
    for (size_t i = 0; i < h.passes.size(); ++i) {
      out << " " << h.passes[i] << " ms";
      if (i < h.gaps.size()) out << ", silent " << h.gaps[i] << " ms,";
    }
    return out.str();
  }
  static constexpr double kShortestGapMs = 10;
  static constexpr int kWindowFrames = 240;  // 5 ms at 48 kHz
  static constexpr double kWindowMs = 5;
  /// A segment is heard from its first frame to the arrival at its end frame, 9 frames on.
  static constexpr double kSegmentMs = 9 * 1000.0 / 24;
  vt::SoundStrip* strip_ = nullptr;
  std::vector<bool> windows_;
  double windowEnergy_ = 0;
  int windowFill_ = 0;
};

struct Case {
  Count count;
  Gap gap;
  double speed;
  int passes;  ///< heard within the time the case waits
};

TEST_F(Repeats, PassesAndGapsAsHeardInTheMix) {
  const Case cases[] = {
      {Count::Three, Gap::None, 1, 3},     {Count::Three, Gap::Length, 1, 3}, {Count::Five, Gap::Twice, 1, 5},
      {Count::Three, Gap::Length, 0.5, 3}, {Count::Once, Gap::Length, 1, 1},  {Count::Forever, Gap::Length, 1, 6},
      {Count::Ten, Gap::None, 0.5, 10},
  };
  for (const Case& c : cases) {
    std::ostringstream name;
    name << vt::RepeatMode::name(c.count) << " passes, gap " << vt::RepeatMode::name(c.gap) << ", speed " << c.speed;
    SCOPED_TRACE(name.str());
    vt::RepeatMode::count = c.count;
    vt::RepeatMode::gap = c.gap;
    runtime_->setPlaybackSpeed(c.speed);
    const double pass = kSegmentMs / c.speed;
    const double gap = pass * vt::RepeatMode::gapFactor(c.gap);
    windows_.clear();
    tapSegment();
    // Long enough for every pass wanted, and for a count that failed to end to show.
    wait(static_cast<int64_t>((pass + gap) * (c.passes + 1) + 300));
    vt::VelmiTorvel::stopAllSound();
    wait(50);
    Heard h = heard();
    if (c.gap == Gap::None) {
      // With no gap the passes join into one stretch of sound, as long as all of them.
      ASSERT_EQ(h.passes.size(), 1u) << describe(h);
      EXPECT_NEAR(h.passes[0], pass * c.passes, pass / 4);
      continue;
    }
    if (c.count == Count::Forever) {
      ASSERT_GE(h.passes.size(), static_cast<size_t>(c.passes));
    } else {
      ASSERT_EQ(h.passes.size(), static_cast<size_t>(c.passes));
    }
    for (size_t i = 0; i + 1 < h.passes.size(); ++i) {
      EXPECT_NEAR(h.gaps[i], gap, kSegmentMs / 10 + 2 * kWindowMs) << "gap " << i + 1;
      // The time stretcher's latency trims a slowed pass's edges a little.
      EXPECT_NEAR(h.passes[i], pass, pass / 4) << "pass " << i + 1;
    }
  }
}

TEST_F(Repeats, AStandaloneRecordingRepeatsWithItsGapToo) {
  // The whole text recited beside a silent segment: the strip's loop end
  // recites it again. The tone asset lasts 3 s; the "full" segment 417 ms.
  rt::SoundAsset recital("fehrist");
  vt::RepeatMode::count = Count::Three;
  vt::RepeatMode::gap = Gap::Length;
  windows_.clear();
  vt::VelmiTorvel::stopAllSound();
  strip_->repeatTapped("");
  strip_->repeatBy([this, &recital] {
    vt::VelmiTorvel::SndChannel = recital.play();
    strip_->gotoAndPlay("_1");
  });
  vt::VelmiTorvel::SndChannel = recital.play();
  strip_->gotoAndPlay("_1");
  wait(static_cast<int64_t>(kSegmentMs * 8));
  Heard h = heard();
  ASSERT_EQ(h.passes.size(), 3u);
  for (double g : h.gaps) EXPECT_NEAR(g, kSegmentMs, kSegmentMs / 10 + 2 * kWindowMs);
}

TEST_F(Repeats, TheGapKeepsTheStripOnItsWordAndEndsAtOnce) {
  vt::RepeatMode::count = Count::Forever;
  vt::RepeatMode::gap = Gap::Twice;
  struct Ender {
    const char* what;
    std::function<void()> act;
  };
  const Ender enders[] = {
      {"stop-all", [] { vt::VelmiTorvel::stopAllSound(); }},
      {"pause", [this] { tap(root_->getChildByName("btnPause")); }},
      {"a new start",
       [this] {
         vt::VelmiTorvel::stopAllSound();
         strip_->repeatTapped("");
         strip_->gotoAndPlay("_4");
       }},
  };
  for (const Ender& e : enders) {
    SCOPED_TRACE(e.what);
    tapSegment();
    wait(static_cast<int64_t>(kSegmentMs) + 80);
    ASSERT_TRUE(strip_->inGap());
    EXPECT_EQ(strip_->currentFrame(), 21) << "stands on the word's end frame";
    EXPECT_FALSE(mixer_.anyPlaying()) << "the gap is silence";
    EXPECT_TRUE(visible("btnPause")) << "pause can end the gap";
    e.act();
    EXPECT_FALSE(strip_->inGap());
    const int frame = strip_->currentFrame();
    const bool playing = strip_->isPlaying();
    wait(static_cast<int64_t>(kSegmentMs * 2));
    if (!playing) {
      EXPECT_EQ(strip_->currentFrame(), frame) << "nothing replays after the gap was ended";
    } else {
      EXPECT_GE(strip_->currentFrame(), 32) << "the new start plays on";
    }
    vt::VelmiTorvel::stopAllSound();
  }
}

TEST_F(Repeats, TheModeIsKeptAndADamagedOneIsTheLoop) {
  vt::RepeatMode::count = Count::Five;
  vt::RepeatMode::gap = Gap::Twice;
  vt::RepeatMode::keep();
  vt::RepeatMode::reset();
  vt::RepeatMode::load();
  EXPECT_EQ(vt::RepeatMode::count, Count::Five);
  EXPECT_EQ(vt::RepeatMode::gap, Gap::Twice);
  auto record = rt::SharedStorage::getLocal("settings");
  record->set("repeatCount", rt::StoredValue(7));
  record->set("repeatGap", rt::StoredValue("forever"));
  vt::RepeatMode::load();
  EXPECT_EQ(vt::RepeatMode::count, Count::Forever);
  EXPECT_EQ(vt::RepeatMode::gap, Gap::None);
}

}  // namespace
