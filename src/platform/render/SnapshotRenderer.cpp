/*
 * Routes snapshot requests to a privately owned renderer, remembering the latest installer so that
 * only it clears the hook.
 */
#include "platform/render/SnapshotRenderer.h"

#include "platform/render/Renderer.h"
#include "platform/services/Snapshot.h"

namespace rt {

namespace {

SnapshotRenderer*& installed() {
  static SnapshotRenderer* current = nullptr;
  return current;
}

}  // namespace

SnapshotRenderer::SnapshotRenderer(SdlTextEngine& text) : renderer_(std::make_unique<Renderer>(text)) {
  // The capture is a non-owning pointer, so the function must be replaced or cleared before
  // renderer_ is destroyed.
  setSnapshotFunction([renderer = renderer_.get()](const DisplayObject& root, int width, int height) {
    return renderer->snapshot(root, width, height);
  });
  installed() = this;
}

SnapshotRenderer::~SnapshotRenderer() {
  // If A, then B, were constructed, destroying A stops here and B keeps serving.
  if (installed() != this) return;
  setSnapshotFunction({});
  installed() = nullptr;
}

}  // namespace rt
