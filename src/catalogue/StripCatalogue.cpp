/*
 * Keeps the strip classes in one table, built on first use, and answers questions about single
 * segments from it. The table says how many segments a class has, which of them end in a stop,
 * which sound and indicator strips belong together and which end frames are fixed. The look-ups
 * take segment numbers from 1 and find a fixed end by its number, not by its position. Whether an
 * indicator must copy its twin's end frame follows from having no fixed end for that segment, so
 * adding one to an indicator also lifts that demand.
 */
#include "catalogue/StripCatalogue.h"

#include <algorithm>

namespace vt {

namespace {

// Segment 1 of every prayer strip runs from frame 2 to 38; the second end frame
// differs by family. Both end in a stop end.
std::vector<FixedEnd> prayerStart(int secondEnd) { return {{1, 38}, {2, secondEnd}}; }

// The result stays ascending by segment only if the tail starts after the head's last segment.
// Here the heads hold segments 1 and 2, and the tails begin at 15 or 16.
std::vector<FixedEnd> withTail(std::vector<FixedEnd> head, std::vector<FixedEnd> tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// With no stop ends listed, every segment of such a strip ends in a loop end. It has no twin and
// no fixed end frames either.
StripClass plain(std::string_view name, int segments) {
  return StripClass{name, StripKind::Sound, segments, {}, {}, {}, std::nullopt};
}

std::vector<StripClass> build() {
  using K = StripKind;
  const std::vector<FixedEnd> namaz1Sound{{1, 38},     {2, 93},     {3, 421},    {4, 1791},   {5, 2714},   {6, 3570},
                                          {7, 5165},   {8, 6381},   {9, 7775},   {10, 9382},  {11, 9504},  {12, 9619},
                                          {13, 10244}, {14, 10842}, {15, 11497}, {16, 12454}, {17, 13917}, {18, 14450}};
  std::vector<FixedEnd> namaz1Indicator = namaz1Sound;
  // Index 16 is segment 17, which ends on 13905 in the indicator and on 13917 in the sound, 12
  // frames apart. Index 17 is segment 18, 14421 against 14450. The first sixteen ends are shared.
  namaz1Indicator[16].frame = 13905;
  namaz1Indicator[17].frame = 14421;

  const std::vector<int> stops1{1, 2, 11, 12};
  const std::vector<int> stops2{1, 2, 3, 10, 11};
  const std::vector<int> stops5{1, 2, 8, 10, 12, 14, 16, 18, 20};
  const std::vector<int> stops6{1, 2, 9, 18, 23};
  const std::vector<int> stops7{1, 2};
  const std::vector<int> stopsDua{1, 2, 6, 10, 16, 21, 28, 31};
  // The alphabet strip's end frames run from 36 to 1602, each segment 35 to 65 frames long.
  std::vector<int> allAlif(31);
  // Lists 1 to 31, so that every segment of the alphabet strip counts as a stop end.
  for (int k = 0; k < 31; ++k) allAlif[k] = k + 1;

  return {
      plain("aabansnd_125", 30),
      plain("ab_snd_94", 18),
      plain("afaimmata_418", 6),
      plain("al_akhiratii_snd_463", 8),
      plain("alamnashRahSnd_115", 11),
      {"arsalna_snd_252", K::Sound, 13, {13}, {}, {}, std::nullopt},
      plain("ayyofa_401", 7),
      plain("beizne_snd2_457", 7),
      {"beizne_snd_453", K::Sound, 1, {}, {}, {{1, 758}}, std::nullopt},
      plain("bus_snd_100", 10),
      plain("gairilmagdbe_snd_331", 7),
      plain("ilahawwa_snd_402", 7),
      plain("jab_jib_snd_128", 21),
      plain("jazaan_snd_452", 8),
      plain("kallabal_snd2_467", 5),
      plain("kallabal_snd_464", 9),
      plain("lesaiin_425", 7),
      plain("leyarbuwafi_429", 6),
      {"mcAlifSnd_16", K::Alphabet, 31, allAlif, {}, {{1, 36}, {31, 1602}}, SegmentLengths{35, 65}},
      plain("minnabain_419", 6),
      plain("minnabiyin_snd_407", 7),
      plain("mumbakhela_374", 14),
      plain("nablu_430", 6),
      {"NAMAZ_SND1_507", K::Sound, 18, stops1, "NAMAZ_SND1indi_505", namaz1Sound, std::nullopt},
      {"NAMAZ_SND1indi_505", K::Indicator, 18, stops1, "NAMAZ_SND1_507", namaz1Indicator, std::nullopt},
      {"NAMAZ_SND2_512", K::Sound, 18, stops2, "NAMAZ_SND2Indi_510",
       withTail(prayerStart(103), {{16, 11209}, {17, 12459}, {18, 13282}}), std::nullopt},
      {"NAMAZ_SND2Indi_510", K::Indicator, 18, stops2, "NAMAZ_SND2_512",
       withTail(prayerStart(103), {{16, 11219}, {17, 12484}, {18, 13309}}), std::nullopt},
      {"NAMAZ_SND3_517", K::Sound, 10, {1, 2, 3}, {}, prayerStart(93), std::nullopt},
      {"NAMAZ_SND4_520", K::Sound, 12, {1, 2}, {}, prayerStart(93), std::nullopt},
      {"NAMAZ_SND5_524", K::Sound, 22, stops5, "NAMAZ_SND5indi_522",
       withTail(prayerStart(77), {{15, 2205}, {16, 2306}, {17, 2451}, {18, 2552}, {19, 2678}, {20, 2796}, {22, 3624}}),
       std::nullopt},
      {"NAMAZ_SND5indi_522", K::Indicator, 22, stops5, "NAMAZ_SND5_524",
       withTail(prayerStart(77), {{15, 2206}, {16, 2307}, {17, 2452}, {18, 2553}, {19, 2679}, {20, 2797}, {22, 3627}}),
       std::nullopt},
      {"NAMAZ_SND6_528", K::Sound, 28, stops6, "NAMAZ_SND6Indi_526", prayerStart(79), std::nullopt},
      {"NAMAZ_SND6Indi_526", K::Indicator, 28, stops6, "NAMAZ_SND6_528", prayerStart(79), std::nullopt},
      {"NAMAZ_SND7_532", K::Sound, 10, stops7, "NAMAZ_SND7indi_530", prayerStart(79), std::nullopt},
      {"NAMAZ_SND7indi_530", K::Indicator, 10, stops7, "NAMAZ_SND7_532", prayerStart(79), std::nullopt},
      plain("nota10_336", 14),
      plain("nota11_360", 4),
      plain("nota12_361", 4),
      plain("nota14_393", 7),
      plain("nota15_388", 5),
      plain("nota16_311", 6),
      {"nota18_307", K::Sound, 9, {9}, {}, {}, std::nullopt},
      plain("nota9_353", 5),
      plain("rasulumminallaha_408", 6),
      plain("samuda_424", 6),
      plain("snd_mlaehim_431", 6),
      plain("sndAllah_292", 9),
      {"sndDua_536", K::Sound, 40, stopsDua, "sndDuaIndi_534", prayerStart(223), std::nullopt},
      {"sndDuaIndi_534", K::Indicator, 40, stopsDua, "sndDua_536", prayerStart(223), std::nullopt},
      plain("sndJaaaaa_326", 9),
      plain("tagree_111", 12),
      plain("tajal_snd_101", 8),
      {"umirtu_snd_257", K::Sound, 10, {10}, {}, {}, std::nullopt},
      plain("waalkat_112", 5),
      plain("walaana_snd_436", 6),
      plain("walkamari_snd_271", 9),
      plain("zakata_snd_437", 8),
  };
}

}  // namespace

const std::vector<StripClass>& stripCatalogue() {
  // Built on the first call and not changed afterwards, so the pointers findStripClass gives out
  // stay valid until the program ends.
  static const std::vector<StripClass> table = build();
  return table;
}

const StripClass* findStripClass(std::string_view name) {
  for (const auto& cls : stripCatalogue())
    if (cls.name == name) return &cls;
  return nullptr;
}

bool segmentEndsInStop(const StripClass& cls, int k) {
  if (k < 1 || k > cls.segments) return false;
  return std::find(cls.stopEnds.begin(), cls.stopEnds.end(), k) != cls.stopEnds.end();
}

std::optional<int> fixedEndFrame(const StripClass& cls, int k) {
  // Searches instead of indexing, since the list may skip segments. For mcAlifSnd_16 it holds only
  // 1 and 31, so k = 31 gives 1602 and k = 5 gives nothing.
  for (const auto& end : cls.fixedEnds)
    if (end.segment == k) return end.frame;
  return std::nullopt;
}

bool twinEndFrameMustMatch(const StripClass& indicator, int k) {
  if (indicator.kind != StripKind::Indicator || indicator.twin.empty()) return false;
  if (k < 1 || k > indicator.segments) return false;
  // NAMAZ_SND2Indi_510 fixes segments 1, 2, 16, 17 and 18, so this is true for 3 to 15 only. For
  // NAMAZ_SND1indi_505, with all 18 fixed, it is false throughout.
  return !fixedEndFrame(indicator, k).has_value();
}

int totalStripSegments() {
  int total = 0;
  for (const auto& cls : stripCatalogue()) total += cls.segments;
  return total;
}

}  // namespace vt
