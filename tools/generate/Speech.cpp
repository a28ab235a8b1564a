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

std::vector<int16_t> Speech::say(Voice voice, const std::string& text, int wordsPerMinute) {
  if (!voiceSet_ || voice != current_) {
    const char* name = voice == Voice::Arabic ? "ar" : "hi";
    if (espeak_SetVoiceByName(name) != EE_OK)
      throw std::runtime_error(std::string("espeak-ng has no voice \"") + name + "\"");
    current_ = voice;
    voiceSet_ = true;
  }
  espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
  std::vector<int16_t> out;
  gSink = &out;
  espeak_ERROR err = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                                  nullptr, nullptr);
  espeak_Synchronize();
  gSink = nullptr;
  if (err != EE_OK) throw std::runtime_error("espeak-ng could not speak: " + text);
  trim(out, rate_);
  return out;
}

}  // namespace vt::gen
