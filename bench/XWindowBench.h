#pragma once
// What the benchmarks that drive a program in its window under an X server
// share: starting it with an environment of their own and its output in a log,
// waiting for a line in that log, finding its window, and clicking in it at a
// moment known exactly. This includes Xlib, whose macros (Status, None, Bool)
// clash with names in the app's headers: include it after every other header.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

extern char** environ;

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// The app's stage, which both the app and the peers show whole in their windows.
inline constexpr double kStageWidth = 750, kStageHeight = 1334;

/// Starts `args` (found on PATH) with this process's environment less the
/// variables named in `without`, plus `extraEnv` ("NAME=value"); its standard
/// output and error go to `log` when one is given. Returns -1 when it cannot start.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const fs::path& log,
                   const std::vector<std::string>& without = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const bool dropped = std::any_of(without.begin(), without.end(), [&](const std::string& name) {
      return std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=';
    });
    if (!dropped) env.emplace_back(*e);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!log.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

/// Ends a program `spawn` started and waits for it.
inline void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
}

/// What a shell command prints on its standard output.
inline std::string output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

/// Whether `log` holds `text` within `seconds`.
inline bool waitForLine(const fs::path& log, const std::string& text, int seconds) {
  for (int i = 0; i < seconds * 50; ++i) {
    std::ifstream in(log);
    std::stringstream all;
    all << in.rdbuf();
    if (all.str().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

/// The X server in DISPLAY; nullptr, said on standard error under `program`'s
/// name, when it cannot be opened.
inline Display* openDisplay(const char* program) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) std::cerr << program << ": cannot open the X display " << std::getenv("DISPLAY") << '\n';
  return display;
}

/// A program's window on the X screen, found by the program's pid.
struct ProgramWindow {
  Window id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  /// Waits up to ten seconds for the program to show a window, then reads
  /// where it stands. False when it shows none.
  bool find(pid_t pid) {
    for (int i = 0; i < 200 && id == 0; ++i) {
      const std::string found = output("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
      id = std::strtoul(found.c_str(), nullptr, 10);
      if (id == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (id == 0) return false;
    std::stringstream shell(output("xdotool getwindowgeometry --shell " + std::to_string(id)));
    for (std::string line; std::getline(shell, line);) {
      auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const int value = std::atoi(line.c_str() + eq + 1);
      if (key == "X") x = value;
      if (key == "Y") y = value;
      if (key == "WIDTH") width = value;
      if (key == "HEIGHT") height = value;
    }
    return width > 0;
  }
  /// The screen pixel of a stage point (the stage shown whole, centred).
  std::pair<int, int> screenOf(double sx, double sy) const {
    const double s = std::min(width / kStageWidth, height / kStageHeight);
    const double left = x + (width - kStageWidth * s) / 2, top = y + (height - kStageHeight * s) / 2;
    return {int(left + sx * s), int(top + sy * s)};
  }
};

/// The XTest requests that xdotool's click sends, made here so the click's
/// moment is known to the microsecond (starting xdotool itself takes about
/// 10 ms on a loaded machine, which would count against every program timed).
/// libXtst is what xdotool links; it is opened at run time, so the build
/// needs no headers for it.
class XTestClick {
 public:
  explicit XTestClick(Display* display) : display_(display) {
    library_ = dlopen("libXtst.so.6", RTLD_NOW);
    if (library_) button_ = reinterpret_cast<ButtonFn>(dlsym(library_, "XTestFakeButtonEvent"));
  }
  bool ok() const { return button_ != nullptr; }
  /// Moves the pointer to screen pixel (x, y) and lets it settle there.
  void moveTo(int x, int y) {
    XWarpPointer(display_, 0L, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    XSync(display_, False);
  }
  /// Presses and releases the first button; returns the moment just before
  /// the requests were made.
  Clock::time_point click() {
    const auto at = Clock::now();
    button_(display_, 1, True, 0);
    button_(display_, 1, False, 0);
    XFlush(display_);
    return at;
  }

 private:
  using ButtonFn = int (*)(Display*, unsigned int, int, unsigned long);
  Display* display_;
  void* library_ = nullptr;
  ButtonFn button_ = nullptr;
};

}  // namespace bench
