#include "platform/desktop/DesktopServices.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <ctime>

#include "platform/base/Log.h"
#include "platform/desktop/SdlCapture.h"
#include "platform/desktop/SystemColorScheme.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/EffectLines.h"

namespace rt {

namespace {

int showSdlMessageBox(SDL_Window* parent, const MessageBoxRequest& request) {
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (size_t i = 0; i < request.buttons.size(); ++i) {
    Uint32 flags = 0;
    if (int(i) == request.returnKeyButton) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (int(i) == request.escapeKeyButton) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back({flags, int(i), request.buttons[i].c_str()});
  }
  // Dark grey rather than black, so the buttons still stand out from the box.
  const SDL_MessageBoxColorScheme darkScheme = {{
      {0x20, 0x21, 0x24},  // background
      {0xe8, 0xea, 0xed},  // text
      {0x5f, 0x63, 0x68},  // button border
      {0x30, 0x31, 0x34},  // button background
      {0x4a, 0x4d, 0x51},  // selected button
  }};
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.window = parent;
  data.title = request.title.c_str();
  data.message = request.message.c_str();
  data.numbuttons = int(buttons.size());
  data.buttons = buttons.data();
  data.colorScheme = request.dark ? &darkScheme : nullptr;
  int chosen = -1;
  if (SDL_ShowMessageBox(&data, &chosen) != 0) {
    logWarning(std::string("cannot show a message box: ") + SDL_GetError());
    return -1;
  }
  return chosen;
}

// Local time as year, month, day, a dash, then hours, minutes and seconds: fifteen characters, so
// it fits the buffer and sorts by time as text. The name can repeat within one second or when
// clocks go back.
std::string timestamp(int64_t epochSeconds) {
  std::time_t t = std::time_t(epochSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

DesktopHooks DesktopHooks::sdl(SDL_Window* parent) {
  DesktopHooks hooks;
  hooks.showMessageBox = [parent](const MessageBoxRequest& request) { return showSdlMessageBox(parent, request); };
  hooks.openUrl = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    logWarning("cannot open " + url + ": " + SDL_GetError());
    return false;
  };
  hooks.setClipboard = [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; };
  hooks.wallClock = [] {
    return int64_t(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  };
  hooks.onExit = [] {};
  hooks.writeLog = [](LogLevel level, const std::string& line) { writeProcessLog(level, line); };
  return hooks;
}

DesktopServices::DesktopServices(std::filesystem::path dataFolder, DesktopHooks hooks)
    : dataFolder_(std::move(dataFolder)),
      hooks_(std::move(hooks)),
      notifications_(dataFolder_ / "notifications.json"),
      rate_(dataFolder_ / "rate-prompt.json") {
  // Missing hooks fall back to the real ones, so a test can replace just one.
  DesktopHooks real = DesktopHooks::sdl();
  if (!hooks_.showMessageBox) hooks_.showMessageBox = real.showMessageBox;
  // showInWindow has no real stand-in: without a window the box serves.
  if (!hooks_.openUrl) hooks_.openUrl = real.openUrl;
  if (!hooks_.setClipboard) hooks_.setClipboard = real.setClipboard;
  if (!hooks_.wallClock) hooks_.wallClock = real.wallClock;
  if (!hooks_.onExit) hooks_.onExit = real.onExit;
  if (!hooks_.writeLog) hooks_.writeLog = real.writeLog;
  // Loading comes after the hooks are filled in, because a problem is written through
  // hooks_.writeLog, and calling an empty std::function throws.
  reportProblem("reading the pending notifications", notifications_.load());
  reportProblem("reading the rate prompt counters", rate_.load());
}

void DesktopServices::record(const std::string& effect) {
  if (Runtime::exists()) runtime().recordEffect(effect);
}

// With a runtime the function is queued for the app thread. Without one there is no queue, so it
// runs at once on the caller's stack.
void DesktopServices::toAppThread(std::function<void()> fn) {
  if (Runtime::exists())
    runtime().post(std::move(fn));
  else
    fn();
}

void DesktopServices::reportProblem(const std::string& what, const std::string& problem) {
  if (!problem.empty()) hooks_.writeLog(LogLevel::Warning, what + ": " + problem);
}

void DesktopServices::ask(const MessageBoxRequest& request, std::function<void(int)> onChosen) {
  if (hooks_.showInWindow)
    hooks_.showInWindow(request, std::move(onChosen));
  else
    onChosen(hooks_.showMessageBox(request));
}

void DesktopServices::showDialog(const std::string& title, const std::string& message, const std::string& yes,
                                 const std::string& no, std::function<void(const std::string&)> onAnswer) {
  record(effect::dialog(title, message, yes, no));
  // Return and Escape both say no: a yes/no question asks before something
  // drastic (leaving the app), which a key pressed out of habit must not do.
  MessageBoxRequest request{title, message, {yes, no}, 1, 1, dark_};
  // The answer may arrive long after showDialog has returned, so the labels are captured by value,
  // and this object must still exist then. Index 0 alone gives yes; both 1 and -1 give no.
  ask(request, [this, yes, no, onAnswer = std::move(onAnswer)](int chosen) {
    std::string label = chosen == 0 ? yes : no;
    if (onAnswer) toAppThread([onAnswer, label] { onAnswer(label); });
  });
}

void DesktopServices::cancelAllNotifications() {
  std::string problem;
  if (!notifications_.cancelAll(&problem)) reportProblem("cancelling the pending notifications", problem);
  record(effect::cancelAllNotifications());
}

void DesktopServices::scheduleNotification(int id, int64_t secondsFromNow, const std::string& title,
                                           const std::string& message, const std::string& action) {
  // The schedule is on disk before the effect is told, so whoever watches the
  // effects (a test, the trace) finds the file already holding the reminder.
  std::string problem;
  // The due time is stored as an absolute clock value, so it still holds after a restart: at clock
  // 1000, a delay of 60 is saved as 1060. The effect keeps the relative 60, which does not vary
  // with the time of the run.
  if (!notifications_.schedule({id, hooks_.wallClock() + secondsFromNow, title, message, action}, &problem))
    reportProblem("saving the pending notifications", problem);
  record(effect::scheduleNotification(id, secondsFromNow, title, message, action));
}

void DesktopServices::share(const std::string& subject, const std::string& message, const Image& image, int width,
                            int height) {
  record(effect::share(subject, message, image.width, image.height));

  std::string picture = "no picture";
  bool whole =
      image.width > 0 && image.height > 0 && image.rgba.size() >= size_t(image.width) * size_t(image.height) * 4;
  if (whole) {
    std::error_code ec;
    std::filesystem::create_directories(dataFolder_, ec);
    std::string stem = "share-" + timestamp(hooks_.wallClock());
    std::filesystem::path file = dataFolder_ / (stem + ".png");
    for (int n = 2; std::filesystem::exists(file, ec); ++n)
      file = dataFolder_ / (stem + "-" + std::to_string(n) + ".png");
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32,
                                           image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface && IMG_SavePNG(surface, file.c_str()) == 0) {
      lastSharedPicture_ = file;
      picture = "picture saved to " + file.string();
    } else {
      picture = "could not save the picture to " + file.string() + ": " + SDL_GetError();
    }
    if (surface) SDL_FreeSurface(surface);
  } else if (image.width > 0 || image.height > 0) {
    picture =
        "picture of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " lacks pixels; not saved";
  }
  bool onClipboard = hooks_.setClipboard(subject + "\n" + message);
  log(LogLevel::Info,
      "share: " + picture + "; " +
          (onClipboard ? "message put on the clipboard" : "could not put the message on the clipboard"));
}

std::string DesktopServices::mailtoAddress(const std::string& to, const std::string& subject, const std::string& body) {
  return "mailto:" + to + "?subject=" + percentEncode(subject) + "&body=" + percentEncode(body);
}

void DesktopServices::composeMail(const std::string& to, const std::string& subject, const std::string& body,
                                  std::function<void(MailResult)> onResult) {
  // A mail leaves two effects when its address is accepted: this one, then the open recorded by
  // openAddress.
  record(effect::mail(to, subject, body));
  bool opened = openAddress(mailtoAddress(to, subject, body), "");
  if (onResult)
    toAppThread([onResult = std::move(onResult), opened] { onResult(opened ? MailResult::Sent : MailResult::Failed); });
}

void DesktopServices::configureRate(const RatePromptConfig& config) {
  rateConfig_ = config;
  if (launchCounted_) return;
  // Set before the write, so a failed save is not followed by a second count in the same run. A
  // later call still replaces the configuration.
  launchCounted_ = true;
  std::string problem;
  if (!rate_.countLaunch(hooks_.wallClock(), &problem)) reportProblem("saving the rate prompt counters", problem);
}

void DesktopServices::rateLaunch() {
  record(effect::rateLaunch());
  std::string problem;
  if (!rate_.countSignal(&problem)) reportProblem("saving the rate prompt counters", problem);
  if (rateAsking_ || !rate_.due(rateConfig_, hooks_.wallClock())) return;
  showRatePrompt();
}

void DesktopServices::showRatePrompt() {
  if (rateAsking_) return;
  record(effect::ratePrompt());
  std::string text = rateConfig_.text.empty() ? rateConfig_.message : rateConfig_.text + "\n\n" + rateConfig_.message;
  MessageBoxRequest request{
      rateConfig_.title, text, {rateConfig_.rateLabel, rateConfig_.laterLabel, rateConfig_.neverLabel}, 0, 1, dark_};
  rateAsking_ = true;
  ask(request, [this](int chosen) {
    rateAsking_ = false;
    // A prompt closed without a choice (or not shown at all) counts as
    // "later": the user has not said no, and it should not come back at once.
    RateChoice choice = chosen == 0 ? RateChoice::Rate : chosen == 2 ? RateChoice::Never : RateChoice::Later;
    std::string problem;
    if (!rate_.choose(choice, hooks_.wallClock(), &problem)) reportProblem("saving the rate prompt counters", problem);
    static const char* const names[] = {"rate", "later", "never"};
    hooks_.writeLog(LogLevel::Info, std::string("rate prompt answered: ") + names[int(choice)]);
    // Rating happens on the app's store page; the prompt only leads there.
    if (choice == RateChoice::Rate && !rateConfig_.storeAddress.empty()) openAddress(rateConfig_.storeAddress, "");
  });
}

bool DesktopServices::openAddress(const std::string& url, const std::string& target) {
  if (!isOpenableAddress(url)) {
    log(LogLevel::Warning, refusedAddressLine(url));
    return false;
  }
  record(effect::open(url, target));
  return hooks_.openUrl(url);
}

void DesktopServices::exitApp() {
  record(effect::exit());
  hooks_.onExit();
}

std::optional<ColorScheme> DesktopServices::systemColorScheme() const {
  return rt::systemColorScheme(DataFolder::processEnvironment());
}

void DesktopServices::keepAwake() { SDL_DisableScreenSaver(); }

void DesktopServices::log(LogLevel level, const std::string& line) {
  // Not an effect as well: a traced run prints its effects to the process's
  // log, so the line would be printed twice there.
  hooks_.writeLog(level, line);
}

std::unique_ptr<Capture> DesktopServices::openCapture(int sampleRate, std::string& problem) {
  return openSdlCapture(sampleRate, problem);
}

}  // namespace rt
