// Pictures whose header claims more than a picture may have are refused before
// they are decoded: a damaged header would otherwise have the decoder allocate
// what it claims.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Art.h"
#include "platform/display/Container.h"
#include "platform/render/ImageCompare.h"
#include "platform/render/PictureDecoding.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"
#include "support/ScopedLogCapture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

uint32_t crc32(const unsigned char* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBigEndian(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

/// The first `keep` bytes of the shipped start scene, its header saying
/// `width` x `height` with a checksum that matches, so the decoder believes it.
void writeClaimingPng(const fs::path& to, uint32_t width, uint32_t height, size_t keep = 20000) {
  std::ifstream in(fs::path(VT_SOURCE_DIR) / "content/images/start_scene.png", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), keep);
  bytes.resize(keep);
  ASSERT_EQ(bytes.substr(12, 4), "IHDR");
  putBigEndian(bytes, 16, width);
  putBigEndian(bytes, 20, height);
  // The checksum covers the chunk's type and data: bytes 12 to 28.
  putBigEndian(bytes, 29, crc32(reinterpret_cast<const unsigned char*>(bytes.data()) + 12, 17));
  std::ofstream(to, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Notes the largest block SDL is asked for and refuses anything past a cap,
// so a picture decoded at its claimed size shows here instead of taking the
// machine's memory.
class LargestAllocation {
 public:
  static constexpr size_t kCap = size_t{256} << 20;

  LargestAllocation() {
    SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
    largest_ = 0;
    SDL_SetMemoryFunctions([](size_t size) { return note(size) ? malloc_(size) : nullptr; },
                           [](size_t n, size_t size) { return note(n * size) ? calloc_(n, size) : nullptr; },
                           [](void* p, size_t size) { return note(size) ? realloc_(p, size) : nullptr; }, free_);
  }
  ~LargestAllocation() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
  size_t largest() const { return largest_; }

 private:
  static bool note(size_t size) {
    size_t seen = largest_.load();
    while (size > seen && !largest_.compare_exchange_weak(seen, size)) {
    }
    return size <= kCap;
  }
  static inline SDL_malloc_func malloc_ = nullptr;
  static inline SDL_calloc_func calloc_ = nullptr;
  static inline SDL_realloc_func realloc_ = nullptr;
  static inline SDL_free_func free_ = nullptr;
  static inline std::atomic<size_t> largest_{0};
};

TEST(PictureLimits, APictureClaimingTooMuchIsRefusedFromItsHeaderWithOneLine) {
  testing_support::TempDir scratch("pictures");
  struct Case {
    const char* name;
    uint32_t width, height;
    const char* claim;
  };
  const Case cases[] = {
      {"huge.png", 30000, 30000, "30000 x 30000"},  // the damaged copy that cost gigabytes
      {"wide.png", 9000, 16, "9000 x 16"},          // one side over
      {"square.png", 8192, 8192, "8192 x 8192"},    // each side allowed, the area not
      {"zero.png", 0, 750, "0 x 750"},              // no picture at all
  };
  std::vector<fs::path> files;
  for (const Case& c : cases) {
    files.push_back(scratch / c.name);
    writeClaimingPng(files.back(), c.width, c.height);
  }
  // A picture in another format: SDL_image would read it, but its size could
  // not be checked first, and the pack's pictures are PNG.
  {
    SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(bmp);
    files.push_back(scratch / "bmp.png");
    ASSERT_EQ(SDL_SaveBMP(bmp, files.back().c_str()), 0);
    SDL_FreeSurface(bmp);
  }

  rt::SdlTextEngine text;
  rt::Renderer renderer{text};
  auto root = std::make_shared<rt::Container>();
  for (const fs::path& file : files) {
    auto bitmap = std::make_shared<rt::Bitmap>();
    bitmap->file = file.string();
    bitmap->boxWidth = 20;
    bitmap->boxHeight = 20;
    root->addChild(bitmap);
  }

  testing_support::ScopedLogCapture log;
  size_t largest = 0;
  {
    LargestAllocation allocations;
    // Both ways a picture is decoded: ahead of its first draw, then by the
    // renderer, which reports what it could not load.
    rt::PictureDecoding::decodeAhead(files);
    for (const fs::path& file : files) EXPECT_FALSE(rt::PictureDecoding::take(file)) << file;
    rt::PictureDecoding::decodeAhead({});  // its threads are done
    renderer.snapshot(*root, 40, 40);
    renderer.snapshot(*root, 40, 40);
    for (const Case& c : cases) {
      std::string problem;
      EXPECT_FALSE(rt::loadPng((scratch / c.name).string(), &problem));
      EXPECT_NE(problem.find(c.claim), std::string::npos) << problem;
    }
    largest = allocations.largest();
  }
  EXPECT_LT(largest, size_t{16} << 20) << "a refused picture was allocated anyway";

  const std::vector<std::string> lines = log.texts(rt::LogLevel::Warning);
  ASSERT_EQ(lines.size(), files.size()) << "one warning for each picture, got:\n" << log.all();
  for (const Case& c : cases) {
    const std::string file = (scratch / c.name).string();
    auto line = std::find_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(file) != std::string::npos; });
    ASSERT_NE(line, lines.end()) << file << " not named in:\n" << log.all();
    EXPECT_NE(line->find(c.claim), std::string::npos) << *line;
    EXPECT_NE(line->find(std::to_string(rt::PictureDecoding::kMostSide) + " pixels a side"), std::string::npos)
        << *line;
    EXPECT_NE(line->find(std::to_string(rt::PictureDecoding::kMostPixels) + " pixels in all"), std::string::npos)
        << *line;
  }
  EXPECT_NE(lines.back().find("not a PNG (it holds a BMP picture)"), std::string::npos) << log.all();
}

TEST(PictureLimits, TheShippedPicturesAreFarWithinTheLimits) {
  // A quarter of either limit leaves room for a pack drawn at twice the size.
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(VT_SOURCE_DIR) / "content")) {
    if (entry.path().extension() != ".png") continue;
    std::string problem;
    rt::SurfacePtr picture = rt::PictureDecoding::decode(entry.path(), problem);
    ASSERT_TRUE(picture) << entry.path() << ": " << problem;
    EXPECT_LE(picture->w, rt::PictureDecoding::kMostSide / 4) << entry.path();
    EXPECT_LE(picture->h, rt::PictureDecoding::kMostSide / 4) << entry.path();
    EXPECT_LE(int64_t(picture->w) * picture->h, rt::PictureDecoding::kMostPixels / 4) << entry.path();
  }
}

}  // namespace
