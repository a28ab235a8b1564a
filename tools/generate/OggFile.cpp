/*
 * Encodes samples to Ogg Vorbis in memory and writes files whose bytes differ. encodeOggVorbis()
 * gives libsndfile five callbacks that share one Memory, so the stream collects in a vector. Once
 * the encoder is closed, fixSerial() walks the finished pages, stamps the given serial and renews
 * the checksums through oggCrc(). The file writer stands apart from this: it compares the bytes,
 * then replaces the file through a temporary one.
 */
#include "OggFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vt::gen {

namespace {

struct Memory {
  std::vector<uint8_t> bytes;
  sf_count_t position = 0;
};

sf_count_t memLength(void* user) { return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size()); }

sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<Memory*>(user);
  // A whence other than SEEK_SET and SEEK_CUR counts from the end: with 100 bytes, an offset of
  // -20 moves to 80.
  sf_count_t base = whence == SEEK_SET   ? 0
                    : whence == SEEK_CUR ? m->position
                                         : static_cast<sf_count_t>(m->bytes.size());
  m->position = base + offset;
  return m->position;
}

sf_count_t memRead(void* out, sf_count_t count, void* user) {
  auto* m = static_cast<Memory*>(user);
  sf_count_t available = static_cast<sf_count_t>(m->bytes.size()) - m->position;
  sf_count_t n = std::max<sf_count_t>(0, std::min(count, available));
  std::memcpy(out, m->bytes.data() + m->position, static_cast<size_t>(n));
  m->position += n;
  return n;
}

sf_count_t memWrite(const void* in, sf_count_t count, void* user) {
  auto* m = static_cast<Memory*>(user);
  // Writing 20 bytes at position 90 of 100 overwrites 10 and grows the buffer to 110.
  size_t end = static_cast<size_t>(m->position + count);
  if (end > m->bytes.size()) m->bytes.resize(end);
  std::memcpy(m->bytes.data() + m->position, in, static_cast<size_t>(count));
  m->position += count;
  return count;
}

sf_count_t memTell(void* user) { return static_cast<Memory*>(user)->position; }

// The checksum of an Ogg page: CRC-32 with polynomial 0x04C11DB7, not
// reflected, initial value 0, computed with the checksum field zeroed.
uint32_t oggCrc(const uint8_t* data, size_t size) {
  static uint32_t table[256] = {};
  static bool ready = false;
  if (!ready) {
    // An entry is one byte's remainder after eight shifts, so the loop over the data can take a
    // whole byte per step.
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      table[i] = r;
    }
    ready = true;
  }
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) & 0xFF) ^ data[i]];
  return crc;
}

void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A page has 27 fixed header bytes, the last of them counting the length bytes that follow, and
// those add up to the body size. Lengths 255 and 10 give 29 + 265 = 294 bytes to the next page.
void fixSerial(std::vector<uint8_t>& bytes, uint32_t serial) {
  size_t pos = 0;
  while (pos + 27 <= bytes.size()) {
    if (std::memcmp(bytes.data() + pos, "OggS", 4) != 0) throw std::runtime_error("encoder wrote no Ogg page");
    uint8_t segments = bytes[pos + 26];
    size_t header = 27 + segments;
    if (pos + header > bytes.size()) throw std::runtime_error("truncated Ogg page");
    size_t body = 0;
    for (int i = 0; i < segments; ++i) body += bytes[pos + 27 + i];
    size_t size = header + body;
    if (pos + size > bytes.size()) throw std::runtime_error("truncated Ogg page");
    uint8_t* page = bytes.data() + pos;
    // The serial goes in first because the checksum covers it too.
    putLe32(page + 14, serial);
    putLe32(page + 22, 0);
    putLe32(page + 22, oggCrc(page, size));
    pos += size;
  }
}

}  // namespace

uint32_t stableHash(const std::string& text) {
  uint32_t h = 2166136261u;
  // Reading bytes as unsigned keeps those above 127, as in UTF-8 text, from being sign-extended,
  // which would change the hash.
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

std::vector<uint8_t> encodeOggVorbis(const std::vector<int16_t>& samples, int sampleRate, double compression,
                                     uint32_t serial) {
  Memory memory;
  SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
  if (!sf) throw std::runtime_error(std::string("libsndfile cannot write OGG Vorbis: ") + sf_strerror(nullptr));
  // The level has to be set before the first samples are written.
  sf_command(sf, SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression);
  // An empty recording still needs one block of samples to be a valid stream.
  std::vector<int16_t> data = samples.empty() ? std::vector<int16_t>(sampleRate / 10, 0) : samples;
  // Fed in blocks: the encoder analyses its input block by block anyway, and
  // very large single writes upset it.
  std::string why;
  const size_t block = 4096;
  // 10000 samples go in as 4096, 4096 and 1808. A short write stores its reason and ends the loop;
  // the throw waits until sf is closed, so the handle does not leak.
  for (size_t at = 0; at < data.size() && why.empty(); at += block) {
    sf_count_t n = static_cast<sf_count_t>(std::min(block, data.size() - at));
    if (sf_write_short(sf, data.data() + at, n) != n) why = sf_strerror(sf);
  }
  // Closing flushes the last pages into memory, so fixSerial() must come after it.
  sf_close(sf);
  if (!why.empty()) throw std::runtime_error("OGG Vorbis encoding failed: " + why);
  fixSerial(memory.bytes, serial);
  return memory.bytes;
}

bool writeIfChanged(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  {
    // The inner scope closes the file before the rename replaces it. A file that cannot be opened
    // counts as different.
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == bytes) return false;
    }
  }
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  // The data goes to a neighbour in the same folder first, so a failed write throws before the old
  // file is touched.
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temp.string());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + temp.string());
  }
  std::filesystem::rename(temp, path);
  return true;
}

bool writeIfChanged(const std::filesystem::path& path, const std::string& text) {
  return writeIfChanged(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace vt::gen
