#include "platform/web/WebServices.h"

#include <emscripten.h>

#include <chrono>

#include "platform/runtime/Runtime.h"
#include "platform/services/EffectLines.h"

namespace rt {

namespace {

// clang-format off
EM_JS(int, vtConfirm, (const char* text), {
  return window.confirm(UTF8ToString(text)) ? 1 : 0;
});

EM_JS(int, vtOpenTab, (const char* url), {
  var address = UTF8ToString(url);
  if (address.startsWith("mailto:")) {
    window.location.href = address;
    return 1;
  }
  var tab = window.open(address, "_blank", "noopener");
  if (Module.vtOpened) Module.vtOpened.push(address);
  return tab !== null || Module.vtOpened !== undefined ? 1 : 0;
});

EM_JS(void, vtShare, (const char* subject, const char* text), {
  var title = UTF8ToString(subject), body = UTF8ToString(text);
  if (navigator.share) {
    navigator.share({title: title, text: body}).catch(function() {});
  } else if (navigator.clipboard) {
    navigator.clipboard.writeText(title + "\n" + body).catch(function() {});
  }
});
// clang-format on

}  // namespace

BrowserHooks BrowserHooks::browser() {
  BrowserHooks hooks;
  hooks.confirm = [](const std::string& text) { return vtConfirm(text.c_str()) != 0; };
  hooks.openTab = [](const std::string& url) { return vtOpenTab(url.c_str()) != 0; };
  hooks.share = [](const std::string& subject, const std::string& text) { vtShare(subject.c_str(), text.c_str()); };
  hooks.wallClock = [] {
    return int64_t(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  };
  return hooks;
}

WebServices::WebServices(std::filesystem::path dataFolder, BrowserHooks hooks)
    : dataFolder_(std::move(dataFolder)),
      hooks_(std::move(hooks)),
      notifications_(dataFolder_ / "notifications.json"),
      rate_(dataFolder_ / "rate-prompt.json") {
  reportProblem("reading the pending notifications", notifications_.load());
  reportProblem("reading the rate prompt counters", rate_.load());
}

void WebServices::record(const std::string& effect) {
  if (Runtime::exists()) runtime().recordEffect(effect);
}

void WebServices::later(std::function<void()> fn) {
  if (Runtime::exists())
    runtime().post(std::move(fn));
  else
    fn();
}

void WebServices::reportProblem(const std::string& what, const std::string& problem) {
  if (!problem.empty()) writeProcessLog(LogLevel::Warning, what + ": " + problem);
}

void WebServices::showDialog(const std::string& title, const std::string& message, const std::string& yes,
                             const std::string& no, std::function<void(const std::string&)> onAnswer) {
  record(effect::dialog(title, message, yes, no));
  // The browser's question has its own OK and Cancel; the answers are named
  // in the text so the learner knows which is which.
  const std::string text = title + "\n\n" + message + "\n\nOK: " + yes + "    Cancel: " + no;
  const bool first = hooks_.confirm(text);
  std::string label = first ? yes : no;
  if (onAnswer) later([onAnswer = std::move(onAnswer), label] { onAnswer(label); });
}

void WebServices::cancelAllNotifications() {
  std::string problem;
  if (!notifications_.cancelAll(&problem)) reportProblem("cancelling the pending notifications", problem);
  record(effect::cancelAllNotifications());
}

void WebServices::scheduleNotification(int id, int64_t secondsFromNow, const std::string& title,
                                       const std::string& message, const std::string& action) {
  std::string problem;
  if (!notifications_.schedule({id, hooks_.wallClock() + secondsFromNow, title, message, action}, &problem))
    reportProblem("saving the pending notifications", problem);
  record(effect::scheduleNotification(id, secondsFromNow, title, message, action));
}

void WebServices::share(const std::string& subject, const std::string& message, const Image& image, int width,
                        int height) {
  record(effect::share(subject, message, image.width, image.height));
  hooks_.share(subject, message);
}

void WebServices::composeMail(const std::string& to, const std::string& subject, const std::string& body,
                              std::function<void(MailResult)> onResult) {
  record(effect::mail(to, subject, body));
  bool opened = openAddress("mailto:" + to + "?subject=" + percentEncode(subject) + "&body=" + percentEncode(body), "");
  if (onResult)
    later([onResult = std::move(onResult), opened] { onResult(opened ? MailResult::Sent : MailResult::Failed); });
}

void WebServices::configureRate(const RatePromptConfig& config) {
  rateConfig_ = config;
  if (launchCounted_) return;
  launchCounted_ = true;
  std::string problem;
  if (!rate_.countLaunch(hooks_.wallClock(), &problem)) reportProblem("saving the rate prompt counters", problem);
}

void WebServices::rateLaunch() {
  record(effect::rateLaunch());
  std::string problem;
  if (!rate_.countSignal(&problem)) reportProblem("saving the rate prompt counters", problem);
  if (!rate_.due(rateConfig_, hooks_.wallClock())) return;
  showRatePrompt();
}

void WebServices::showRatePrompt() {
  record(effect::ratePrompt());
  // Two answers in the browser: rate, or later; "never" is not offered.
  std::string text = rateConfig_.text.empty() ? rateConfig_.message : rateConfig_.text + "\n\n" + rateConfig_.message;
  const bool rate = hooks_.confirm(rateConfig_.title + "\n\n" + text + "\n\nOK: " + rateConfig_.rateLabel +
                                   "    Cancel: " + rateConfig_.laterLabel);
  later([this, rate] {
    std::string problem;
    if (!rate_.choose(rate ? RateChoice::Rate : RateChoice::Later, hooks_.wallClock(), &problem))
      reportProblem("saving the rate prompt counters", problem);
    if (rate && !rateConfig_.storeAddress.empty()) openAddress(rateConfig_.storeAddress, "");
  });
}

bool WebServices::openAddress(const std::string& url, const std::string& target) {
  if (!isOpenableAddress(url)) {
    log(LogLevel::Warning, refusedAddressLine(url));
    return false;
  }
  record(effect::open(url, target));
  return hooks_.openTab(url);
}

void WebServices::exitApp() {
  record(effect::exit());
  if (onExit_) onExit_();
}

void WebServices::log(LogLevel level, const std::string& line) { writeProcessLog(level, line); }

}  // namespace rt
