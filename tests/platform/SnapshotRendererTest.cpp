/*
 * Shows that rt::snapshotOf draws only while some renderer lives and gives plain white otherwise,
 * and that destroying the older of two renderers leaves the newer one serving.
 */
#include "platform/render/SnapshotRenderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "CoreFixture.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/services/Snapshot.h"

namespace {

// A black square over the white ground shows whether a renderer drew the snapshot.
bool drawn(const rt::Image& image) {
  // One byte of the top-left pixel is enough: black has 0 there and white 255. The size is tested
  // first, so the index is valid even when the image came back empty.
  return image.width == 20 && image.rgba.size() == 20 * 20 * 4 && image.rgba[0] == 0;
}

TEST(SnapshotRendererTest, ServesSnapshotsWhileItLivesAndLeavesANewerOneInPlace) {
  rt::SdlTextEngine text;
  auto root = core_fixture::container("root");
  root->addChild(core_fixture::shape(0, 0, 20, 20));
  EXPECT_FALSE(drawn(rt::snapshotOf(*root, 20, 20))) << "nothing installed: plain white";

  auto older = std::make_unique<rt::SnapshotRenderer>(text);
  EXPECT_TRUE(drawn(rt::snapshotOf(*root, 20, 20)));
  auto newer = std::make_unique<rt::SnapshotRenderer>(text);
  older.reset();
  EXPECT_TRUE(drawn(rt::snapshotOf(*root, 20, 20))) << "the older one went and took the newer one with it";
  newer.reset();
  EXPECT_FALSE(drawn(rt::snapshotOf(*root, 20, 20))) << "still installed after it went";
}

}  // namespace
