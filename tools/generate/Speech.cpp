#include "Speech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace vt::gen {

namespace {

std::vector<int16_t>* gSink = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
  if (wav && count > 0 && gSink) gSink->insert(gSink->end(), wav, wav + count);
  return 0;
}

// Silence around an utterance is added back by the caller to fit its frames,
// so the synthesizer's own pauses are cut down to a short, even margin.
void trim(std::vector<int16_t>& s, int rate) {
  const int threshold = 200;
  auto first = std::find_if(s.begin(), s.end(), [&](int16_t v) { return std::abs(v) > threshold; });
  if (first == s.end()) {
    s.clear();
    return;
  }
  auto last = std::find_if(s.rbegin(), s.rend(), [&](int16_t v) { return std::abs(v) > threshold; }).base();
  const long margin = rate / 50;  // 20 ms
  long begin = std::max<long>(0, (first - s.begin()) - margin);
  long end = std::min<long>(static_cast<long>(s.size()), (last - s.begin()) + margin);
  s = std::vector<int16_t>(s.begin() + begin, s.begin() + end);
}

}  // namespace

Speech::Speech() {
  int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (rate <= 0) throw std::runtime_error("espeak-ng could not start (is espeak-ng-data installed?)");
  rate_ = rate;
  espeak_SetSynthCallback(collect);
}

Speech::~Speech() { espeak_Terminate(); }

void Speech::useVoice(Voice voice) {
  if (voiceSet_ && voice == current_) return;
  const char* name = voice == Voice::Arabic ? "ar" : "hi";
  if (espeak_SetVoiceByName(name) != EE_OK)
    throw std::runtime_error(std::string("espeak-ng has no voice \"") + name + "\"");
  current_ = voice;
  voiceSet_ = true;
}

std::string Speech::spokenArabic(const std::string& written) {
  struct Swap {
    const char* from;
    const char* to;
  };
  // Order matters: the iqlab pairs before the bare small meem.
  static const Swap swaps[] = {
      {"\u0646\u0652\u06E2", "\u0645\u0652"},  // noon, sukun, small meem: read as meem
      {"\u064C\u06E2", "\u064F\u0645\u0652"},  // double damma + small meem
      {"\u064B\u06E2", "\u064E\u0645\u0652"},  // double fatha + small meem
      {"\u064D\u06E2", "\u0650\u0645\u0652"},  // double kasra + small meem
      {"\u06E2", ""},
      {"\u0657", "\u064F\u0648"},  // inverted damma: a long u
      {"\u0656", "\u0650\u064A"},  // subscript alef: a long i
      {"\u06DD", ""},              // end-of-verse sign
      {"\u0652\u0653", "\u0652"},  // madd over a long vowel: the vowel is long already
      {"\u0648\u0653", "\u0648"},
      {"\u064A\u0653", "\u064A"},
  };
  std::string s = written;
  for (const Swap& w : swaps) {
    const std::string from = w.from, to = w.to;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
  }
  // A letter carrying the small high zero is written but never read.
  const std::string silent = "\u06DF";
  for (size_t at = s.find(silent); at != std::string::npos; at = s.find(silent)) {
    size_t start = at;
    // Step back over the letter (and any marks) that carries the sign.
    while (start > 0) {
      size_t prev = start - 1;
      while (prev > 0 && (static_cast<unsigned char>(s[prev]) & 0xC0) == 0x80) --prev;
      std::string ch = s.substr(prev, start - prev);
      start = prev;
      bool mark = ch.size() == 2 && static_cast<unsigned char>(ch[0]) == 0xD9 &&
                  static_cast<unsigned char>(ch[1]) >= 0x8B && static_cast<unsigned char>(ch[1]) <= 0x9F;
      if (!mark) break;
    }
    s.erase(start, at + silent.size() - start);
  }
  return s;
}

std::string Speech::phonemes(Voice voice, const std::string& text) {
  useVoice(voice);
  std::string input = voice == Voice::Arabic ? spokenArabic(text) : text;
  std::string out;
  const void* ptr = input.c_str();
  while (ptr) {
    const char* p = espeak_TextToPhonemes(&ptr, espeakCHARS_UTF8, 0);
    if (!p) break;
    out += p;
    out += ' ';
  }
  return out;
}

std::vector<int16_t> Speech::say(Voice voice, const std::string& written, int wordsPerMinute) {
  useVoice(voice);
  const std::string text = voice == Voice::Arabic ? spokenArabic(written) : written;
  espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
  std::vector<int16_t> out;
  gSink = &out;
  espeak_ERROR err =
      espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  espeak_Synchronize();
  gSink = nullptr;
  if (err != EE_OK) throw std::runtime_error("espeak-ng could not speak: " + text);
  trim(out, rate_);
  return out;
}

}  // namespace vt::gen
