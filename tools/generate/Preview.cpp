/*
 * Turns a pack into PNG files by running it through the runtime itself. The library builds the
 * root clip, the stage holds it, and the playheads of the root and then of its book are moved from
 * picture to picture. After the jump to the main screen and after each page turn, flushCreated
 * runs before the snapshot is taken.
 */
#include "Preview.h"

#include <cstdio>
#include <stdexcept>

#include "platform/content/Library.h"
#include "platform/display/Clip.h"
#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/Files.h"

namespace vt::gen {

int writePreview(const std::filesystem::path& pack, const std::filesystem::path& outDir) {
  rt::Library library;
  library.load(pack);
  // Pictures resolve against the application folder, which here is the pack.
  rt::Files::setAppDirectory(pack);
  rt::Runtime runtime;
  rt::SdlTextEngine text;
  runtime.setTextEngine(&text);
  runtime.setLibrary(&library);
  rt::Renderer renderer(text);
  std::filesystem::create_directories(outDir);

  auto root = library.create<rt::Clip>(library.rootSymbol());
  if (!root) throw std::runtime_error("the pack's root symbol cannot be built");
  runtime.stage().addChild(root);
  runtime.flushCreated();
  root->gotoAndStop(1);
  int written = 0;
  auto shot = [&](const std::string& name) {
    rt::Image image = renderer.snapshot(*root, 750, 1334);
    // A picture that cannot be saved is left out of the count, and the run goes on.
    if (rt::Renderer::savePng(image, (outDir / name).string())) ++written;
  };
  shot("start.png");
  root->gotoAndStop("main");
  runtime.flushCreated();
  // The book stands on the main frame alone, so look for it after that jump.
  auto* book = root->child<rt::Clip>("mcCon");
  if (!book) throw std::runtime_error("the main screen has no book \"mcCon\"");
  for (int page = 1; page <= book->totalFrames(); ++page) {
    book->gotoAndStop(page);
    runtime.flushCreated();
    char name[32];
    std::snprintf(name, sizeof name, "page-%02d.png", page);
    shot(name);
  }
  return written;
}

}  // namespace vt::gen
