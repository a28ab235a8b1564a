/*
 * Pins down the strip catalogue, a table of strip classes with their kind, segment count, stop
 * ends, known end frames and twin. Some tests walk stripCatalogue() to check rules across its
 * rows. Others fetch one row with findStripClass(), which gives null on a miss, and pass it to
 * fixedEndFrame(), segmentEndsInStop() or twinEndFrameMustMatch(). Segments are numbered from 1
 * throughout.
 */
#include "catalogue/StripCatalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace vt {
namespace {

TEST(StripCatalogue, TotalsHold) {
  const auto& table = stripCatalogue();
  EXPECT_EQ(table.size(), 57u);
  EXPECT_EQ(totalStripSegments(), 687);
  int sound = 0, indicator = 0, alphabet = 0;
  std::set<std::string_view> names;
  for (const auto& cls : table) {
    names.insert(cls.name);
    // A comparison adds 0 or 1, and the expected 50 + 6 + 1 make up all 57 rows, so a row of some
    // further kind would upset the totals.
    sound += cls.kind == StripKind::Sound;
    indicator += cls.kind == StripKind::Indicator;
    alphabet += cls.kind == StripKind::Alphabet;
  }
  EXPECT_EQ(names.size(), 57u) << "class names must be unique";
  EXPECT_EQ(sound, 50);
  EXPECT_EQ(indicator, 6);
  EXPECT_EQ(alphabet, 1);
  ASSERT_NE(findStripClass("sndDua_536"), nullptr);
  for (const auto& cls : table) EXPECT_LE(cls.segments, 40) << cls.name;
}

TEST(StripCatalogue, LookUpIsExact) {
  EXPECT_NE(findStripClass("NAMAZ_SND2Indi_510"), nullptr);
  EXPECT_EQ(findStripClass("namaz_snd2indi_510"), nullptr);
  EXPECT_EQ(findStripClass(""), nullptr);
}

TEST(StripCatalogue, LongestPrayerStripHasAllItsEndFrames) {
  const StripClass* cls = findStripClass("NAMAZ_SND1_507");
  ASSERT_NE(cls, nullptr);
  const int expected[] = {38,   93,   421,  1791,  2714,  3570,  5165,  6381,  7775,
                          9382, 9504, 9619, 10244, 10842, 11497, 12454, 13917, 14450};
  // Segment k sits at index k - 1, so segment 3 is compared with expected[2], which is 421.
  // Numbers on either side of the list must give an empty optional, not a neighbouring frame.
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(fixedEndFrame(*cls, k), expected[k - 1]) << "segment " << k;
  EXPECT_EQ(fixedEndFrame(*cls, 19), std::nullopt);
  EXPECT_EQ(fixedEndFrame(*cls, 0), std::nullopt);
}

TEST(StripCatalogue, PrayerFamiliesStartWithTwoStopSegments) {
  struct Case {
    const char* name;
    int secondEnd;
  } cases[] = {{"NAMAZ_SND1_507", 93},  {"NAMAZ_SND1indi_505", 93},  {"NAMAZ_SND3_517", 93}, {"NAMAZ_SND4_520", 93},
               {"NAMAZ_SND2_512", 103}, {"NAMAZ_SND2Indi_510", 103}, {"NAMAZ_SND5_524", 77}, {"NAMAZ_SND5indi_522", 77},
               {"NAMAZ_SND6_528", 79},  {"NAMAZ_SND6Indi_526", 79},  {"NAMAZ_SND7_532", 79}, {"NAMAZ_SND7indi_530", 79},
               {"sndDua_536", 223},     {"sndDuaIndi_534", 223}};
  for (const auto& c : cases) {
    const StripClass* cls = findStripClass(c.name);
    ASSERT_NE(cls, nullptr) << c.name;
    EXPECT_EQ(fixedEndFrame(*cls, 1), 38) << c.name;
    EXPECT_EQ(fixedEndFrame(*cls, 2), c.secondEnd) << c.name;
    EXPECT_TRUE(segmentEndsInStop(*cls, 1) && segmentEndsInStop(*cls, 2)) << c.name;
  }
}

TEST(StripCatalogue, StopEndsOfTellingRows) {
  const StripClass* five = findStripClass("NAMAZ_SND5_524");
  ASSERT_NE(five, nullptr);
  // Stops and loop ends alternate in this stretch: 8 ends in a stop, 9 does not, 10 does again.
  for (int k = 8; k <= 21; ++k) EXPECT_EQ(segmentEndsInStop(*five, k), k % 2 == 0) << "NAMAZ_SND5_524 segment " << k;

  const StripClass* alif = findStripClass("mcAlifSnd_16");
  ASSERT_NE(alif, nullptr);
  EXPECT_EQ(alif->kind, StripKind::Alphabet);
  for (int k = 1; k <= 31; ++k) EXPECT_TRUE(segmentEndsInStop(*alif, k)) << k;
  // Segment 1 covers frames 2 to 36, which is 35 frames. For the segments between the first and
  // the last the catalogue gives only a range of lengths.
  EXPECT_EQ(fixedEndFrame(*alif, 1), 36);
  EXPECT_EQ(fixedEndFrame(*alif, 31), 1602);
  EXPECT_FALSE(fixedEndFrame(*alif, 2).has_value()) << "the inner end frames are the content's";
  ASSERT_TRUE(alif->lengths.has_value());
  EXPECT_EQ(alif->lengths->shortest, 35);
  EXPECT_EQ(alif->lengths->longest, 65);

  // Last segment only.
  for (auto [name, n] : {std::pair{"arsalna_snd_252", 13}, {"nota18_307", 9}, {"umirtu_snd_257", 10}}) {
    const StripClass* cls = findStripClass(name);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->segments, n);
    EXPECT_TRUE(segmentEndsInStop(*cls, n)) << name;
    EXPECT_FALSE(segmentEndsInStop(*cls, n - 1)) << name;
  }

  const StripClass* beizne = findStripClass("beizne_snd_453");
  ASSERT_NE(beizne, nullptr);
  EXPECT_EQ(beizne->segments, 1);
  // A known end frame and a stop are separate facts: this segment has the first without the
  // second.
  EXPECT_EQ(fixedEndFrame(*beizne, 1), 758);
  EXPECT_FALSE(segmentEndsInStop(*beizne, 1)) << "its one segment ends in a loop end";

  // Outside the segments nothing ends in a stop.
  EXPECT_FALSE(segmentEndsInStop(*alif, 0));
  // The strip stops at each of segments 1 to 31, so false at 0 and 32 can only come from being out
  // of range.
  EXPECT_FALSE(segmentEndsInStop(*alif, 32));
}

TEST(StripCatalogue, PlainStripsHaveOnlyLoopEndsAndNoTwin) {
  int plain = 0;
  for (const auto& cls : stripCatalogue()) {
    if (!cls.stopEnds.empty() || !cls.twin.empty()) continue;
    ++plain;
    EXPECT_EQ(cls.kind, StripKind::Sound) << cls.name;
  }
  // The loop skips rows silently, so this count guards against it checking nothing. The other 57 -
  // 39 = 18 rows have a stop end, a twin or both.
  EXPECT_EQ(plain, 39);
}

TEST(StripCatalogue, TwinsAgreeAndTheirOffsetsAreTheListedOnes) {
  int pairs = 0;
  for (const auto& cls : stripCatalogue()) {
    if (cls.twin.empty()) continue;
    const StripClass* twin = findStripClass(cls.twin);
    ASSERT_NE(twin, nullptr) << cls.name;
    EXPECT_EQ(twin->twin, cls.name) << "twins name each other";
    EXPECT_NE(twin->kind, cls.kind) << cls.name;
    EXPECT_EQ(twin->segments, cls.segments) << cls.name;
    EXPECT_EQ(twin->stopEnds, cls.stopEnds) << cls.name;
    // The checks above run from both sides of a pair. Those below run from the indicator's side
    // alone, which counts each pair once.
    if (cls.kind != StripKind::Indicator) continue;
    ++pairs;
    for (int k = 1; k <= cls.segments; ++k) {
      auto mine = fixedEndFrame(cls, k), theirs = fixedEndFrame(*twin, k);
      EXPECT_EQ(mine.has_value(), theirs.has_value()) << cls.name << " segment " << k;
      if (mine && theirs) {
        // 29 is the widest gap among the offsets listed below: 14450 - 14421 at segment 18 of the
        // first pair.
        EXPECT_LE(std::abs(*mine - *theirs), 29) << cls.name << " segment " << k;
      }
      // Where the catalogue has no end frame, the indicator must follow its twin; a fixed end may
      // differ from the twin's.
      EXPECT_EQ(twinEndFrameMustMatch(cls, k), !mine.has_value()) << cls.name << " segment " << k;
    }
  }
  EXPECT_EQ(pairs, 6);

  struct Offset {
    const char* indicator;
    int segment, soundEnd, indicatorEnd;
  } offsets[] = {{"NAMAZ_SND1indi_505", 17, 13917, 13905}, {"NAMAZ_SND1indi_505", 18, 14450, 14421},
                 {"NAMAZ_SND2Indi_510", 16, 11209, 11219}, {"NAMAZ_SND2Indi_510", 17, 12459, 12484},
                 {"NAMAZ_SND2Indi_510", 18, 13282, 13309}, {"NAMAZ_SND5indi_522", 15, 2205, 2206},
                 {"NAMAZ_SND5indi_522", 20, 2796, 2797},   {"NAMAZ_SND5indi_522", 22, 3624, 3627}};
  for (const auto& o : offsets) {
    const StripClass* ind = findStripClass(o.indicator);
    ASSERT_NE(ind, nullptr);
    // Used without a null check, as the loop above has asserted that each named twin exists.
    const StripClass* snd = findStripClass(ind->twin);
    EXPECT_EQ(fixedEndFrame(*snd, o.segment), o.soundEnd) << o.indicator << " " << o.segment;
    EXPECT_EQ(fixedEndFrame(*ind, o.segment), o.indicatorEnd) << o.indicator << " " << o.segment;
  }
  // Pairs whose end frames are equal everywhere beyond the shared start.
  for (const char* name : {"NAMAZ_SND6Indi_526", "NAMAZ_SND7indi_530", "sndDuaIndi_534"}) {
    const StripClass* ind = findStripClass(name);
    // Starts at 3 because segments 1 and 2 have fixed ends, for which the answer is false.
    for (int k = 3; k <= ind->segments; ++k) EXPECT_TRUE(twinEndFrameMustMatch(*ind, k)) << name << k;
  }
  EXPECT_FALSE(twinEndFrameMustMatch(*findStripClass("NAMAZ_SND6_528"), 3)) << "only indicators follow";
}

TEST(StripCatalogue, FixedEndFramesFitTheirClass) {
  for (const auto& cls : stripCatalogue()) {
    // Frame 1 comes before the first segment, so an entry for segment 1 must end on frame 2 or
    // later.
    int previousSegment = 0, previousFrame = 1;
    for (const auto& end : cls.fixedEnds) {
      EXPECT_GT(end.segment, previousSegment) << cls.name;
      EXPECT_LE(end.segment, cls.segments) << cls.name;
      // Room for at least one frame per segment in between.
      EXPECT_GE(end.frame - previousFrame, end.segment - previousSegment) << cls.name << " " << end.segment;
      previousSegment = end.segment;
      previousFrame = end.frame;
    }
    for (int k : cls.stopEnds) EXPECT_TRUE(k >= 1 && k <= cls.segments) << cls.name;
  }
}

}  // namespace
}  // namespace vt
