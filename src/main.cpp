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
#include <vector>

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

/// Where a pack is looked for without --content, first choice first: the
/// installed one (PREFIX/share/velmi-torvel/content beside PREFIX/bin), the
/// one in the working directory, the repository's two folders above the
/// executable (build/NAME/velmi-torvel).
std::vector<fs::path> contentCandidates() {
  std::vector<fs::path> candidates;
  const fs::path exe = executableDir();
  if (!exe.empty()) candidates.push_back((exe / ".." / "share" / "velmi-torvel" / "content").lexically_normal());
  candidates.emplace_back("content");
  if (!exe.empty()) candidates.push_back((exe / ".." / ".." / "content").lexically_normal());
  return candidates;
}

/// The first candidate that holds a pack, or nothing after saying where the
/// pack was looked for: a missing library.json of one folder would name
/// only that folder, and not the way out.
std::optional<fs::path> defaultContent() {
  std::error_code ec;
  const std::vector<fs::path> candidates = contentCandidates();
  for (const fs::path& candidate : candidates) {
    if (fs::exists(candidate / "library.json", ec)) {
      if (candidate.is_relative()) return candidate;
      return fs::weakly_canonical(candidate, ec);
    }
  }
  std::string lookedIn;
  for (const fs::path& candidate : candidates)
    lookedIn +=
        (lookedIn.empty() ? "" : ", ") + (candidate.is_relative() ? "./" + candidate.string() : candidate.string());
  rt::writeProcessLine("velmi-torvel: no content pack found: looked in " + lookedIn + "; name one with --content DIR");
  return std::nullopt;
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
  if (line->content) {
    options.contentDir = *line->content;
  } else if (auto found = defaultContent()) {
    options.contentDir = *found;
  } else {
    return kUnusable;
  }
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
