#pragma once
#include <memory>

namespace rt {

class Renderer;
class SdlTextEngine;

/// Serves snapshotOf() (the share picture, the scenario runner's shots) with a
/// renderer of its own for as long as it lives. Both backends hold one while
/// the app runs, so the app's snapshots are drawn the same way in a window
/// and headless.
///
/// Installs itself when constructed. When it goes it uninstalls itself,
/// unless a newer one has been installed since, which it leaves in place.
class SnapshotRenderer {
 public:
  /// Draws text with `text` (not owned; it must outlive this object).
  explicit SnapshotRenderer(SdlTextEngine& text);
  ~SnapshotRenderer();
  SnapshotRenderer(const SnapshotRenderer&) = delete;
  SnapshotRenderer& operator=(const SnapshotRenderer&) = delete;

 private:
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace rt
