// Entry point of the browser build: the pack and the fonts are files the page
// loaded before start-up, and the data folder is the page's persistent storage.
#include <emscripten.h>

#include <string>

#include "platform/base/Log.h"

#include "platform/content/Library.h"
#include "platform/render/FontCatalog.h"
#include "platform/render/PictureDecoding.h"
#include "platform/render/SdlLog.h"
#include "platform/web/WebBackend.h"

int main(int argc, char** argv) {
  rt::routeSdlLog();
  rt::FontCatalog::setFontFolder("/fonts");
  rt::LaunchOptions options;
  options.contentDir = "/content";
  options.dataDir = "/data";
  // The page passes --trace when its address asks for it (?trace).
  for (int i = 1; i < argc; ++i) options.trace = options.trace || std::string(argv[i]) == "--trace";
  if (options.trace) rt::setLogThreshold(rt::LogLevel::Debug);
  rt::AppHost::whenPackRead([](const rt::Library& library) {
    rt::PictureDecoding::decodeAheadIn(library.directory(), library.firstFramePictures());
  });
  int status = rt::runWeb(options);
  // The page's loop runs on after main; only a failure ends the runtime here.
  if (status == 0) emscripten_exit_with_live_runtime();
  return status;
}
