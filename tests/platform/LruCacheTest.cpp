// The byte-bounded cache the renderer keeps its textures in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/LruCache.h"

namespace {

using Cache = rt::LruCache<std::unique_ptr<int>>;

void put(Cache& cache, const std::string& key, size_t bytes) { cache.insert(key, std::make_unique<int>(0), bytes); }

std::string held(Cache& cache) {
  std::string out;
  for (const char* key : {"a", "b", "c", "d", "e"})
    if (cache.find(key)) out += key;
  return out;
}

TEST(LruCacheTest, DropsTheLeastRecentlyUsedWhenTheBytesRunOver) {
  Cache cache(100);
  put(cache, "a", 40);
  put(cache, "b", 40);
  ASSERT_NE(cache.find("a"), nullptr);  // now "b" is the least recently used
  put(cache, "c", 40);
  EXPECT_EQ(cache.bytes(), 80u);
  EXPECT_EQ(cache.evictions(), 1u);
  EXPECT_EQ(cache.find("b"), nullptr);
  EXPECT_NE(cache.find("c"), nullptr);
  EXPECT_NE(cache.find("a"), nullptr);

  // One big entry pushes out as many as it needs, oldest first.
  put(cache, "d", 10);
  put(cache, "e", 70);  // most recent first, the order is now d, a, c
  EXPECT_EQ(held(cache), "de");
  EXPECT_EQ(cache.bytes(), 80u);
}

TEST(LruCacheTest, ReplacingAKeyRecountsItsBytesAndABudgetCutTrimsAtOnce) {
  Cache cache(100);
  put(cache, "a", 30);
  put(cache, "b", 30);
  put(cache, "a", 60);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.bytes(), 90u);
  cache.setBudget(50);
  EXPECT_EQ(held(cache), "a") << "b was used least recently";
  EXPECT_EQ(cache.bytes(), 60u) << "the one entry left is kept even over the budget";
  put(cache, "c", 10);
  EXPECT_EQ(held(cache), "c");
  cache.erase("c");
  EXPECT_EQ(cache.bytes(), 0u);
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
