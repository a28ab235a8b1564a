// Entry point: reads the command line, then runs the content check, a headless
// scenario or the desktop window.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "checker/ContentChecker.h"
#include "platform/base/Allocator.h"
#include "platform/base/Log.h"
#include "platform/content/Library.h"
#include "platform/desktop/DesktopBackend.h"
#include "platform/headless/ScenarioRunner.h"
#include "platform/render/PictureDecoding.h"
#include "platform/render/SdlLog.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/runtime/AppHost.h"
#include "platform/storage/FreshDataFolder.h"
#include "shared/Const.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOk = 0;
constexpr int kUnusable = 2;

const char* const kUsage =
    "usage: velmi-torvel [--content DIR] [--data DIR] [--fresh-data] [--trace]\n"
    "       velmi-torvel --headless [--scenario FILE] [--shots DIR] [--content DIR] [--data DIR] [--fresh-data] "
    "[--trace]\n"
    "       velmi-torvel --check-content DIR\n"
    "\n"
    "  --content DIR        the content pack (default: the installed one in ../share/velmi-torvel/content,\n"
    "                       else ./content, else the repository's beside the build)\n"
    "  --data DIR           the folder for stored records (default: $XDG_DATA_HOME/velmi-torvel or\n"
    "                       ~/.local/share/velmi-torvel, or a temporary one when headless)\n"
    "  --fresh-data         empty the --data folder before starting\n"
    "  --trace              print every effect line (sounds, dialogs, storage writes...) to stderr\n"
    "  --headless           run without a window, driven by --scenario FILE\n"
    "  --shots DIR          where a scenario's shot files go\n"
    "  --check-content DIR  check that a pack carries everything the app relies on\n"
    "\n"
    "  The log shows info, warnings and errors; VT_LOG=debug (or info, warning, error) sets the least\n"
    "  level shown, and --trace shows debug lines too.\n";

struct CommandLine {
  bool headless = false;
  bool trace = false;
  bool freshData = false;
  bool help = false;
  std::optional<fs::path> scenario, content, data, shots, checkContent;
};

/// Parses the options; prints the reason and returns nullopt on a bad one.
std::optional<CommandLine> parse(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::optional<fs::path>& into) {
      if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
        rt::writeProcessLine("velmi-torvel: " + arg + " needs a value");
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (arg == "--headless")
      line.headless = true;
    else if (arg == "--trace")
      line.trace = true;
    else if (arg == "--fresh-data")
      line.freshData = true;
    else if (arg == "--help" || arg == "-h")
      line.help = true;
    else if (arg == "--scenario") {
      if (!value(line.scenario)) return std::nullopt;
    } else if (arg == "--content") {
      if (!value(line.content)) return std::nullopt;
    } else if (arg == "--data") {
      if (!value(line.data)) return std::nullopt;
    } else if (arg == "--shots") {
      if (!value(line.shots)) return std::nullopt;
    } else if (arg == "--check-content") {
      if (!value(line.checkContent)) return std::nullopt;
    } else {
      std::string message = "velmi-torvel: unknown option " + arg + "\n";
      message += kUsage;
      message.pop_back();  // the log ends the line itself
      rt::writeProcessLine(message);
      return std::nullopt;
    }
  }
  if (line.scenario && !line.headless) {
    rt::writeProcessLine("velmi-torvel: --scenario runs only with --headless");
    return std::nullopt;
  }
  if (line.freshData && !line.data) {
    rt::writeProcessLine("velmi-torvel: --fresh-data empties the folder --data names; give --data DIR");
    return std::nullopt;
  }
  return line;
}

fs::path executableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

/// The installed pack (PREFIX/share/velmi-torvel/content beside PREFIX/bin),
/// else the one in the working directory, else the repository's two folders
/// above the executable (build/NAME/velmi-torvel).
fs::path defaultContent() {
  std::error_code ec;
  const fs::path exe = executableDir();
  fs::path installed = exe / ".." / "share" / "velmi-torvel" / "content";
  if (!exe.empty() && fs::exists(installed / "library.json", ec)) return fs::weakly_canonical(installed, ec);
  if (fs::exists("content/library.json", ec)) return "content";
  fs::path repository = exe / ".." / ".." / "content";
  if (!exe.empty() && fs::exists(repository / "library.json", ec)) return fs::weakly_canonical(repository, ec);
  return "content";
}

std::unique_ptr<rt::SdlTextEngine> makeTextEngine() { return std::make_unique<rt::SdlTextEngine>(); }

int runHeadless(const CommandLine& line, rt::LaunchOptions options) {
  // The library is read while the fonts are found and the runner is made.
  rt::AppHost::preload(options.contentDir);
  // Without --data a run gets a folder of its own, removed at the end, so it
  // never touches the stored records of a real installation.
  fs::path temporary;
  if (options.dataDir.empty()) {
    std::error_code ec;
    temporary = fs::temp_directory_path(ec) / ("velmi-torvel-headless-" + std::to_string(::getpid()));
    fs::remove_all(temporary, ec);
    fs::create_directories(temporary, ec);
    options.dataDir = temporary;
  }
  auto text = makeTextEngine();
  int status;
  {
    rt::ScenarioConfig config;
    config.launch = options;
    config.shotsDir = line.shots.value_or(fs::path());
    config.textEngine = text.get();
    config.sampleRate = 48000;
    rt::ScenarioRunner runner(config);
    status = line.scenario ? runner.runFile(*line.scenario) : runner.runText("launch\n", "(launch only)");
  }
  if (!temporary.empty()) {
    std::error_code ec;
    fs::remove_all(temporary, ec);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  rt::limitAllocatorArenas();
  rt::routeSdlLog();
  auto line = parse(argc, argv);
  if (!line) return kUnusable;
  if (line->trace) rt::setLogThreshold(rt::LogLevel::Debug);
  if (line->help) {
    std::cout << kUsage;
    return kOk;
  }
  if (line->checkContent) {
    auto text = makeTextEngine();
    return vt::checkContent(*line->checkContent, std::cout, text.get());
  }

  rt::LaunchOptions options;
  options.contentDir = line->content.value_or(defaultContent());
  options.dataDir = line->data.value_or(fs::path());
  options.trace = line->trace;
  if (line->freshData) {
    std::string problem;
    if (!rt::emptyDataFolder(*line->data, options.contentDir, &problem)) {
      rt::writeProcessLine("velmi-torvel: " + problem);
      return kUnusable;
    }
  }

  // The start screen's pictures are decoded as soon as the pack says which
  // they are, beside everything else start-up does.
  rt::AppHost::whenPackRead([](const rt::Library& library) {
    rt::PictureDecoding::decodeAheadIn(library.directory(), library.firstFramePictures());
  });

  if (line->headless) return runHeadless(*line, options);
  rt::DesktopIdentity identity;
  identity.dataFolderName = "velmi-torvel";
  // Where SDL_GetPrefPath("velmitorvel", "part2") kept the data before.
  identity.legacyFolder = fs::path("velmitorvel") / "part2";
  identity.windowTitle = vt::Const::strAppName;
  identity.icon = "images/app_icon.png";
  return rt::runDesktop(options, identity);
}
