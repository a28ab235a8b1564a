#include <gtest/gtest.h>

#include <fstream>

#include "platform/AudioFixtures.h"
#include "platform/content/Library.h"
#include "platform/display/Clip.h"
#include "platform/runtime/Runtime.h"
#include "platform/sound/AudioDecoder.h"
#include "platform/sound/DecodeSlots.h"
#include "platform/sound/DecodingSound.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/SoundPreparation.h"
#include "platform/sound/StreamedSound.h"
#include "support/Eventually.h"

namespace {

using namespace std::chrono_literals;
using fixtures::AudioFormat;

// A pack in a scratch folder: a short word, a long streamed strip recording, a
// file that is not audio, and a strip symbol laid along the long recording.
struct Pack {
  fixtures::TempDir dir{"library-sounds"};
  rt::Runtime runtime;
  rt::Mixer mixer{48000};
  rt::Library library;

  Pack() {
    fixtures::writeAudio(dir / "word.ogg", AudioFormat::OggVorbis, 22050, 1, 22050 / 2, fixtures::sine(440, 22050));
    fixtures::writeAudio(dir / "strip.ogg", AudioFormat::OggVorbis, 22050, 1, 22050 * 60, fixtures::chirp(22050));
    std::ofstream(dir / "broken.ogg") << "no sound in here";
    library.setDirectory(dir.path());
    library.setMixerRate(48000);
    library.addSound({"word", "word.ogg", false});
    library.addSound({"strip", "strip.ogg", true});
    library.addSound({"broken", "broken.ogg", false});
    library.addSound({"gone", "not-there.ogg", false});
    rt::SymbolDef strip;
    strip.name = "mcStrip";
    strip.frames = 24 * 60;
    strip.recording = "strip";
    strip.recordingFirstFrame = 2;
    strip.labels = {{"_1", 2}, {"_2", 300}, {"_3", 1001}};
    library.addSymbol(strip);
    runtime.setLibrary(&library);
    runtime.setMixer(&mixer);
    runtime.setFrameRate(24);
  }
};

TEST(LibrarySounds, ShortAssetsDecodeWholeLongOnesStreamBothOffThisThreadAndAreCached) {
  Pack pack;
  const uint64_t opensBefore = rt::AudioDecoder::opensOnThisThread();
  auto word = pack.library.sound("word");
  auto strip = pack.library.sound("strip");
  ASSERT_TRUE(word);
  ASSERT_TRUE(strip);
  EXPECT_EQ(rt::AudioDecoder::opensOnThisThread(), opensBefore) << "asking for a sound should open no file here";
  EXPECT_TRUE(dynamic_cast<const rt::DecodingSound*>(word.get()));
  EXPECT_TRUE(dynamic_cast<const rt::StreamedSound*>(strip.get()));
  EXPECT_EQ(word->name, "word");
  EXPECT_EQ(strip->name, "strip");
  ASSERT_TRUE(word->waitUntilReady(10s));
  EXPECT_EQ(word->length(), 24000) << "half a second at the mixer rate";
  EXPECT_EQ(word->residentBytes(), 24000 * sizeof(float));
  ASSERT_TRUE(strip->waitUntilReady(10s));
  EXPECT_EQ(strip->length(), 48000 * 60);
  EXPECT_EQ(pack.library.sound("word"), word);
  EXPECT_EQ(pack.library.sound("strip"), strip);
}

TEST(LibrarySounds, SoundsFollowTheMixerRate) {
  Pack pack;
  pack.library.setMixerRate(44100);
  auto word = pack.library.sound("word");
  ASSERT_TRUE(word && word->waitUntilReady(10s));
  EXPECT_EQ(word->length(), 22050);
}

TEST(LibrarySounds, MissingAssetsAreNullAndUndecodableOnesStaySilent) {
  Pack pack;
  for (const char* name : {"gone", "never-declared"}) {
    EXPECT_FALSE(pack.library.sound(name)) << name;
    EXPECT_FALSE(pack.library.sound(name)) << name << " asked for again";
  }
  auto broken = pack.library.sound("broken");
  ASSERT_TRUE(broken) << "whether a file decodes is found out on the decoder thread";
  ASSERT_TRUE(broken->waitUntilReady(10s));
  EXPECT_EQ(broken->length(), 0);
  EXPECT_EQ(pack.library.sound("broken"), broken) << "the failure is kept, not tried again";
  rt::Channel channel = pack.mixer.play(broken, 0, "broken");
  std::vector<float> out(256, 1.0f);
  pack.mixer.render(out.data(), 256, 1);
  EXPECT_FALSE(pack.mixer.isPlaying(channel));
  for (float sample : out) ASSERT_EQ(sample, 0.0f);
}

TEST(LibrarySounds, AVoiceStartedBeforeItsDecodeKeepsTimeAndHurriesIt) {
  Pack pack;
  auto word = pack.library.sound("word");
  ASSERT_TRUE(word);
  // Whether or not the decoder got there first, the voice is silent only
  // while nothing is decoded, and plays the recording once it is.
  rt::Channel channel = pack.mixer.play(word, 0, "word");
  ASSERT_TRUE(word->waitUntilReady(10s));
  EXPECT_TRUE(pack.mixer.isPlaying(channel));
  std::vector<float> out(48000);
  pack.mixer.render(out.data(), 48000, 1);
  EXPECT_FALSE(pack.mixer.isPlaying(channel)) << "the voice should end with the half second";
}

TEST(LibrarySounds, PreloadDecodesTheFirstHalfSecondAfterEverySegmentLabel) {
  Pack pack;
  auto page = std::make_shared<rt::Container>();
  auto clip = pack.library.create<rt::Clip>("mcStrip");  // opens the recording
  ASSERT_TRUE(clip);
  // A second strip along the same recording, known only after it was opened:
  // its segment starts come from preloadFor alone.
  rt::SymbolDef twin = *pack.library.symbol("mcStrip");
  twin.name = "mcTwin";
  twin.labels = {{"_4", 500}, {"_5", 1200}};
  pack.library.addSymbol(twin);
  auto other = pack.library.create<rt::Clip>("mcTwin");
  page->addChild(clip);
  page->addChild(other);
  pack.library.preloadFor(*page);
  auto strip = std::dynamic_pointer_cast<const rt::StreamedSound>(pack.library.sound("strip"));
  ASSERT_TRUE(strip);
  ASSERT_TRUE(strip->waitUntilReady(10s));
  // Offsets as the timeline plays them: (frame - first sound frame) * rate / fps.
  for (int frame : {2, 300, 1001, 500, 1200}) {
    const int64_t offset = int64_t(frame - 2) * 48000 / 24;
    EXPECT_TRUE(strip->isDecoded(offset, 24000)) << "segment at frame " << frame;
  }
  // Only those: the rest of the minute waits for a voice.
  EXPECT_FALSE(strip->isDecoded(int64_t(700 - 2) * 48000 / 24, 1));

  // A voice started at a label finds its first buffers decoded at once.
  pack.mixer.play(pack.library.sound("strip"), int64_t(300 - 2) * 48000 / 24, "mcStrip");
  std::vector<float> out(512);
  pack.mixer.render(out.data(), 512, 1);
  auto whole = rt::decodeSoundFile(pack.dir / "strip.ogg", 48000);
  ASSERT_TRUE(whole);
  for (int i = 0; i < 512; ++i)
    ASSERT_EQ(out[static_cast<size_t>(i)], whole->samples()[static_cast<size_t>(int64_t(298) * 2000 + i)]) << i;
}

TEST(LibrarySounds, BuildingAStripStartsOnItsSegmentStartsAlready) {
  // The page that builds a strip may never call preloadFor; the segment starts
  // are still asked for when the strip's recording is opened.
  Pack pack;
  auto clip = pack.library.create<rt::Clip>("mcStrip");
  ASSERT_TRUE(clip && clip->hasRecording());
  auto strip = std::dynamic_pointer_cast<const rt::StreamedSound>(pack.library.sound("strip"));
  ASSERT_TRUE(strip);
  ASSERT_TRUE(strip->waitUntilReady(10s));
  for (int frame : {2, 300, 1001})
    EXPECT_TRUE(strip->isDecoded(int64_t(frame - 2) * 48000 / 24, 24000)) << "segment at frame " << frame;
}

TEST(LibrarySounds, CutRecordingsOpenWithWhatTheyHoldAndTheirStripsBuild) {
  // A pack copied in part: a phrase decoded whole and the strip recording,
  // both cut short, the strip's later labels now past its end.
  Pack pack;
  fixtures::writeAudio(pack.dir / "phrase.ogg", AudioFormat::OggVorbis, 22050, 1, 22050 * 5, fixtures::chirp(22050));
  fixtures::cutFile(pack.dir / "phrase.ogg", pack.dir / "phrase-cut.ogg", 0.7);
  fixtures::cutFile(pack.dir / "strip.ogg", pack.dir / "strip-cut.ogg", 0.5);
  pack.library.addSound({"phrase", "phrase-cut.ogg", false});
  pack.library.addSound({"cutStrip", "strip-cut.ogg", true});
  rt::SymbolDef strip = *pack.library.symbol("mcStrip");
  strip.name = "mcCut";
  strip.recording = "cutStrip";
  pack.library.addSymbol(strip);

  auto clip = pack.library.create<rt::Clip>("mcCut");
  ASSERT_TRUE(clip && clip->hasRecording());
  auto streamed = std::dynamic_pointer_cast<const rt::StreamedSound>(pack.library.sound("cutStrip"));
  ASSERT_TRUE(streamed && streamed->waitUntilReady(10s));
  EXPECT_GT(streamed->length(), 48000 * 20);
  EXPECT_LT(streamed->length(), 48000 * 40);
  EXPECT_TRUE(streamed->waitUntilReady(10s));
  auto phrase = pack.library.sound("phrase");
  ASSERT_TRUE(phrase && phrase->waitUntilReady(10s));
  EXPECT_TRUE(dynamic_cast<const rt::DecodingSound*>(phrase.get()));
  EXPECT_GT(phrase->length(), 48000);
  EXPECT_LT(phrase->length(), 48000 * 5);
}

TEST(LibrarySounds, TrimKeepsHeldSoundsAndTheMostRecentUnheldOnesWithinItsBudget) {
  Pack pack;
  fixtures::writeAudio(pack.dir / "other.ogg", AudioFormat::OggVorbis, 22050, 1, 22050 / 2, fixtures::sine(660, 22050));
  pack.library.addSound({"other", "other.ogg", false});
  auto clip = pack.library.create<rt::Clip>("mcStrip");  // holds "strip"
  std::weak_ptr<const rt::Sound> word = pack.library.sound("word");
  std::weak_ptr<const rt::Sound> other = pack.library.sound("other");  // used last
  ASSERT_TRUE(word.lock()->waitUntilReady(10s) && other.lock()->waitUntilReady(10s));
  // A sound is ready a moment before the decoder's job lets go of it.
  ASSERT_TRUE(rt::SoundPreparation::waitUntilIdle(10s));
  const rt::Sound* stripBefore = pack.library.sound("strip").get();

  pack.library.trimSoundCache();
  EXPECT_FALSE(word.expired()) << "a page just left should find its sounds still decoded";
  EXPECT_FALSE(other.expired());
  // A budget of one half-second word keeps only the one used last.
  pack.library.trimSoundCache(24000 * sizeof(float));
  EXPECT_TRUE(word.expired()) << "the least recently used unheld sound should go first";
  EXPECT_FALSE(other.expired());
  EXPECT_EQ(pack.library.sound("strip").get(), stripBefore) << "a sound a clip holds should stay";

  std::weak_ptr<const rt::Sound> strip = pack.library.sound("strip");
  clip.reset();
  pack.mixer.stopAll();
  ASSERT_TRUE(rt::SoundPreparation::waitUntilIdle(10s));
  pack.library.trimSoundCache(0);
  EXPECT_TRUE(strip.expired()) << "the streamed sound (and its decoder thread) should be gone";
  EXPECT_TRUE(other.expired());
  EXPECT_TRUE(pack.library.sound("word")) << "a dropped sound decodes again when asked for";
}

TEST(LibrarySounds, TrimDropsWhatIsStillBeingPreparedForNobodyAndKeepsWhatAPageHolds) {
  // Every decoding slot is taken (the page being shown decoding), so nothing
  // asked for below can be ready when the page changes.
  Pack pack;
  std::vector<std::unique_ptr<rt::DecodeSlots::Held>> slots;
  for (int i = 0; i < rt::DecodeSlots::capacity(); ++i) slots.push_back(std::make_unique<rt::DecodeSlots::Held>());
  auto clip = pack.library.create<rt::Clip>("mcStrip");  // holds "strip"
  std::weak_ptr<const rt::Sound> word = pack.library.sound("word");
  ASSERT_FALSE(pack.library.sound("strip")->ready());
  ASSERT_FALSE(word.lock()->ready());
  // The strip's stream and the word's decode both come to wait for a slot.
  // The decode looks at its sound once before it waits, and until then that
  // look may be what holds the sound.
  ASSERT_TRUE(testing_support::eventually([] { return rt::DecodeSlots::waiting() >= 2; }));

  pack.library.trimSoundCache();
  EXPECT_FALSE(pack.library.cachedSound("word")) << "a sound nobody holds that is not ready yet should be dropped";
  // The waiting decode looks at its sound now and then (to learn that it was
  // let go), holding it for that moment only.
  EXPECT_TRUE(testing_support::eventually([&] { return word.expired(); }))
      << "its decode, waiting for a slot, should not keep it";
  EXPECT_TRUE(pack.library.cachedSound("strip")) << "a sound the page holds should stay, ready or not";

  std::weak_ptr<const rt::Sound> strip = pack.library.sound("strip");
  clip.reset();
  pack.library.trimSoundCache();
  EXPECT_TRUE(testing_support::eventually([&] { return strip.expired(); }))
      << "a stream still opening for a page left should go";
  slots.clear();
  EXPECT_TRUE(rt::SoundPreparation::waitUntilIdle(10s)) << "what was dropped should still be counted off";
}

TEST(LibrarySounds, AKeptStreamIsDormantUntilAskedForAgain) {
  Pack pack;
  auto clip = pack.library.create<rt::Clip>("mcStrip");
  auto strip = std::dynamic_pointer_cast<const rt::StreamedSound>(pack.library.sound("strip"));
  ASSERT_TRUE(strip && strip->waitUntilReady(10s));
  EXPECT_FALSE(strip->dormant());
  const rt::StreamedSound* kept = strip.get();
  strip.reset();
  clip.reset();
  pack.library.trimSoundCache();
  auto again = std::dynamic_pointer_cast<const rt::StreamedSound>(pack.library.cachedSound("strip"));
  ASSERT_EQ(again.get(), kept) << "the page just left should keep its stream";
  EXPECT_TRUE(again->dormant()) << "a kept stream should decode nothing more while nobody holds it";
  again = std::dynamic_pointer_cast<const rt::StreamedSound>(pack.library.sound("strip"));
  EXPECT_FALSE(again->dormant()) << "asked for again, its regions should fill in";
}

TEST(LibrarySounds, PreparingAFrameOpensTheRecordingsItsChildrenLayAlong) {
  Pack pack;
  rt::SymbolDef page;
  page.name = "mcPages";
  page.frames = 3;
  page.placements.push_back({"strip1", "mcStrip", 2, 2});
  pack.library.addSymbol(page);
  const uint64_t opensBefore = rt::AudioDecoder::opensOnThisThread();
  pack.library.prepareSoundsOfFrame("mcPages", 2);
  EXPECT_EQ(rt::AudioDecoder::opensOnThisThread(), opensBefore);
  auto strip = std::dynamic_pointer_cast<const rt::StreamedSound>(pack.library.sound("strip"));
  ASSERT_TRUE(strip);
  ASSERT_TRUE(strip->waitUntilReady(10s));
  EXPECT_TRUE(strip->isDecoded(int64_t(300 - 2) * 48000 / 24, 24000))
      << "the segment starts of a strip on the prepared frame should be decoded";
}

}  // namespace
