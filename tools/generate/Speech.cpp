#include "Speech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace vt::gen {

namespace {

/// What the synthesizer hands back while it speaks one text.
struct Sink {
  std::vector<int16_t> samples;
  struct Event {
    espeak_EVENT_TYPE type;
    int textPosition;  ///< characters from the start of the text, from 1
    long sample;
  };
  std::vector<Event> events;
};
Sink* gSink = nullptr;

int collect(short* wav, int count, espeak_EVENT* events) {
  if (!gSink) return 0;
  if (wav && count > 0) gSink->samples.insert(gSink->samples.end(), wav, wav + count);
  for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e)
    if (e->type == espeakEVENT_WORD || e->type == espeakEVENT_END || e->type == espeakEVENT_MSG_TERMINATED)
      gSink->events.push_back({e->type, e->text_position, static_cast<long>(e->sample)});
  return 0;
}

constexpr int kThreshold = 200;

bool loud(int16_t v) { return std::abs(v) > kThreshold; }

/// The code points of a UTF-8 text (malformed bytes count as one each).
std::vector<char32_t> codePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

bool arabicLetter(char32_t c) {
  return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) || (c >= 0x066E && c <= 0x066F) ||
         (c >= 0x0671 && c <= 0x06D3) || c == 0x06D5 || c == 0x06EE || c == 0x06EF || (c >= 0x06FA && c <= 0x06FC);
}

std::vector<std::string> spaceParts(const std::string& text) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

// Silence around an utterance is added back by the caller to fit its frames,
// so the synthesizer's own pauses are cut down to a short, even margin.
// Returns how many samples were cut from the front.
long trim(std::vector<int16_t>& s, int rate) {
  auto first = std::find_if(s.begin(), s.end(), loud);
  if (first == s.end()) {
    s.clear();
    return 0;
  }
  auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
  const long margin = rate / 50;  // 20 ms
  long begin = std::max<long>(0, (first - s.begin()) - margin);
  long end = std::min<long>(static_cast<long>(s.size()), (last - s.begin()) + margin);
  s = std::vector<int16_t>(s.begin() + begin, s.begin() + end);
  return begin;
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
  // What say() gives the voice: for Arabic, only the pieces that hold a letter
  // (a pause sign standing alone between words is not said).
  std::string input = text;
  if (voice == Voice::Arabic) {
    input.clear();
    for (const std::string& piece : spaceParts(text))
      if (hasArabicLetter(piece)) {
        if (!input.empty()) input += ' ';
        input += spokenArabic(piece);
      }
  }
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

bool Speech::hasArabicLetter(const std::string& text) {
  const std::vector<char32_t> cps = codePoints(text);
  return std::any_of(cps.begin(), cps.end(), arabicLetter);
}

std::vector<std::string> Speech::words(Voice voice, const std::string& text) {
  std::vector<std::string> parts = spaceParts(text);
  if (voice == Voice::Hindi) return parts;
  std::vector<std::string> out;
  for (std::string& part : parts) {
    if (hasArabicLetter(part) || out.empty())
      out.push_back(std::move(part));
    else
      out.back() += " " + part;
  }
  // Signs before the first letter stand on that first word.
  if (out.size() > 1 && !hasArabicLetter(out.front())) {
    out[1] = out.front() + " " + out[1];
    out.erase(out.begin());
  }
  return out;
}

Spoken Speech::say(Voice voice, const std::string& written, int wordsPerMinute) {
  useVoice(voice);
  // The text is given to espeak-ng word by word, so each word event tells
  // which word it starts: for Arabic only the words' letters and marks, each
  // spelled as the voice should hear it, without the signs between them.
  const std::vector<std::string> parts = words(voice, written);
  std::string text;
  std::vector<int> starts;  // the code point (from 1) where each word begins
  int position = 1;
  for (const std::string& part : parts) {
    std::string said = part;
    if (voice == Voice::Arabic) {
      said.clear();
      for (const std::string& piece : spaceParts(part))
        if (hasArabicLetter(piece)) {
          if (!said.empty()) said += ' ';
          said += spokenArabic(piece);
        }
    }
    if (!text.empty()) {
      text += ' ';
      ++position;
    }
    starts.push_back(position);
    text += said;
    position += static_cast<int>(codePoints(said).size());
  }
  espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
  Sink sink;
  gSink = &sink;
  espeak_ERROR err =
      espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  espeak_Synchronize();
  gSink = nullptr;
  if (err != EE_OK) throw std::runtime_error("espeak-ng could not speak: " + text);

  Spoken out;
  out.samples = std::move(sink.samples);
  const long total = static_cast<long>(out.samples.size());
  for (size_t i = 0; i < sink.events.size(); ++i) {
    const Sink::Event& e = sink.events[i];
    if (e.type != espeakEVENT_WORD) continue;
    auto after = std::upper_bound(starts.begin(), starts.end(), e.textPosition);
    if (after == starts.begin()) continue;
    WordSpan w;
    w.word = static_cast<int>(after - starts.begin()) - 1;
    w.begin = std::clamp(e.sample, 0L, total);
    // Until the next word, or the end of the clause it closes.
    w.end = total;
    for (size_t j = i + 1; j < sink.events.size(); ++j)
      if (sink.events[j].sample >= w.begin) {
        w.end = std::clamp(sink.events[j].sample, w.begin, total);
        break;
      }
    // Narrowed to where the voice is heard.
    while (w.begin < w.end && !loud(out.samples[w.begin])) ++w.begin;
    while (w.end > w.begin && !loud(out.samples[w.end - 1])) --w.end;
    if (w.end <= w.begin) continue;
    if (!out.words.empty() && out.words.back().word == w.word) {
      out.words.back().end = w.end;  // one word heard in two pieces
      continue;
    }
    out.words.push_back(w);
  }
  const long cut = trim(out.samples, rate_);
  const long size = static_cast<long>(out.samples.size());
  for (WordSpan& w : out.words) {
    w.begin = std::clamp(w.begin - cut, 0L, size);
    w.end = std::clamp(w.end - cut, 0L, size);
  }
  // A pause too short to hear does not put a word out before the next one.
  const long heardPause = rate_ / 4;
  for (size_t i = 0; i + 1 < out.words.size(); ++i)
    if (out.words[i + 1].begin - out.words[i].end < heardPause) out.words[i].end = out.words[i + 1].begin;
  return out;
}

}  // namespace vt::gen
