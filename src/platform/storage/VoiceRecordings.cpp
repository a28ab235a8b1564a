#include "platform/storage/VoiceRecordings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/base/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SharedStorage.h"

namespace rt {

namespace {

constexpr char kMagic[8] = {'V', 'T', 'V', 'O', 'I', 'C', 'E', '1'};
constexpr size_t kHeaderBytes = sizeof kMagic + 4 + 4 + 4;  // magic, rate, samples, checksum

void putWord(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
uint32_t getWord(const std::string& in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + static_cast<size_t>(i)])) << (8 * i);
  return v;
}
// FNV-1a over the samples' bytes: enough to tell a file cut short or scribbled over.
uint32_t checksum(const char* bytes, size_t count) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < count; ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
  return h;
}

}  // namespace

VoiceRecordings::VoiceRecordings(std::filesystem::path folder, uint64_t mostBytes)
    : folder_(std::move(folder)), mostBytes_(mostBytes) {}

VoiceRecordings VoiceRecordings::ofApp() { return VoiceRecordings(SharedStorage::dataDirectory() / "recordings"); }

std::filesystem::path VoiceRecordings::fileOf(const std::string& word) const {
  std::string name;
  for (unsigned char c : word) name.push_back(std::isalnum(c) || c == '-' ? static_cast<char>(c) : '_');
  // Built by appending: GCC 12 at -O3 misreads assigning a literal here as an overlapping copy.
  if (name.empty()) name.push_back('_');
  name.append(kExtension);
  return folder_ / name;
}

std::optional<VoiceRecordings::Attempt> VoiceRecordings::read(const std::filesystem::path& file) {
  AtomicFile atomic(file);
  AtomicFile::Contents contents = atomic.read();
  if (contents.status != AtomicFile::Contents::Status::Read) return std::nullopt;
  const std::string& b = contents.bytes;
  std::string problem;
  if (b.size() < kHeaderBytes || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) {
    problem = "it is no kept attempt";
  } else {
    const uint32_t rate = getWord(b, 8), samples = getWord(b, 12), sum = getWord(b, 16);
    if (rate < 8000 || rate > 192000 || b.size() != kHeaderBytes + static_cast<size_t>(samples) * 2) {
      problem = "its length does not match its header";
    } else if (checksum(b.data() + kHeaderBytes, b.size() - kHeaderBytes) != sum) {
      problem = "its samples do not match their checksum";
    } else {
      Attempt a;
      a.sampleRate = static_cast<int>(rate);
      a.samples.resize(samples);
      for (size_t i = 0; i < samples; ++i) {
        const auto lo = static_cast<unsigned char>(b[kHeaderBytes + 2 * i]);
        const auto hi = static_cast<unsigned char>(b[kHeaderBytes + 2 * i + 1]);
        a.samples[i] = static_cast<float>(static_cast<int16_t>(lo | (hi << 8))) / 32768.0f;
      }
      return a;
    }
  }
  std::string why;
  auto aside = atomic.setAside(&why);
  logWarning("recordings: " + file.string() + ": " + problem + "; " +
             (aside ? "set aside as " + aside->filename().string() : "could not be set aside (" + why + ")"));
  return std::nullopt;
}

void VoiceRecordings::scan() {
  if (scanned_) return;
  scanned_ = true;
  kept_.clear();
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    if (entry.is_regular_file(ec) && entry.path().extension() == kExtension) files.push_back(entry.path());
  }
  for (const auto& file : files) {
    if (!read(file)) continue;
    Kept k;
    k.file = file;
    k.bytes = std::filesystem::file_size(file, ec);
    k.written = std::filesystem::last_write_time(file, ec);
    kept_.push_back(k);
  }
}

bool VoiceRecordings::keep(const std::string& word, const std::vector<float>& samples, int sampleRate,
                           std::string* problem) {
  scan();
  std::string bytes(kMagic, sizeof kMagic);
  putWord(bytes, static_cast<uint32_t>(sampleRate));
  putWord(bytes, static_cast<uint32_t>(samples.size()));
  std::string body;
  body.reserve(samples.size() * 2);
  for (float s : samples) {
    const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    body.push_back(static_cast<char>(v & 0xff));
    body.push_back(static_cast<char>((v >> 8) & 0xff));
  }
  putWord(bytes, checksum(body.data(), body.size()));
  bytes += body;
  if (bytes.size() > mostBytes_) {
    if (problem) *problem = "the attempt is longer than the folder may hold";
    return false;
  }
  const std::filesystem::path file = fileOf(word);
  if (!AtomicFile(file).write(bytes, problem)) return false;
  std::error_code ec;
  kept_.erase(std::remove_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.file == file; }), kept_.end());
  kept_.push_back({file, bytes.size(), std::filesystem::last_write_time(file, ec)});
  // The ones kept longest go first; the one just kept stays, at the end.
  std::stable_sort(kept_.begin(), kept_.end() - 1, [](const Kept& a, const Kept& b) { return a.written < b.written; });
  uint64_t total = 0;
  for (const Kept& k : kept_) total += k.bytes;
  while (total > mostBytes_ && kept_.size() > 1) {
    std::filesystem::remove(kept_.front().file, ec);
    total -= kept_.front().bytes;
    kept_.erase(kept_.begin());
  }
  return true;
}

std::optional<VoiceRecordings::Attempt> VoiceRecordings::load(const std::string& word) {
  scan();
  const std::filesystem::path file = fileOf(word);
  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.file == file; });
  if (it == kept_.end()) return std::nullopt;
  auto attempt = read(file);
  if (!attempt) kept_.erase(it);
  return attempt;
}

int VoiceRecordings::removeAll() {
  scan();
  std::error_code ec;
  int removed = 0;
  for (const Kept& k : kept_) removed += std::filesystem::remove(k.file, ec) ? 1 : 0;
  kept_.clear();
  return removed;
}

uint64_t VoiceRecordings::totalBytes() {
  scan();
  uint64_t total = 0;
  for (const Kept& k : kept_) total += k.bytes;
  return total;
}

int VoiceRecordings::count() {
  scan();
  return static_cast<int>(kept_.size());
}

}  // namespace rt
