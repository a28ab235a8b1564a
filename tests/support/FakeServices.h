#pragma once
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/services/EffectLines.h"
#include "platform/services/Services.h"

namespace testing_support {

/// Services that record every call, with switches to make facilities
/// unsupported. A call that reaches outside the app is kept as the very line a
/// scenario sees (EffectLines.h), so a unit test compares the same outcomes;
/// the settings, which no scenario sees, are kept apart by the name of their call.
class FakeServices : public rt::Services {
 public:
  bool native = true, shareOk = true, rateOk = true, mailOk = true;
  /// The effect lines, in the order of the calls.
  std::vector<std::string> effects;
  /// The calls that change no outside state: "setDarkTheme", "keepAwake",
  /// "registerNotifications", "configureRate", "setTouchPointMode".
  std::vector<std::string> settingCalls;
  std::function<void(const std::string&)> pendingAnswer;
  rt::RatePromptConfig rateConfig;

  bool nativeSupported() const override { return native; }
  void showDialog(const std::string& title, const std::string& message, const std::string& yes, const std::string& no,
                  std::function<void(const std::string&)> onAnswer) override {
    effects.push_back(rt::effect::dialog(title, message, yes, no));
    pendingAnswer = std::move(onAnswer);
  }
  /// Answers the open dialog the way the platform would: later, on the app thread.
  void answer(const std::string& label) {
    auto cb = std::move(pendingAnswer);
    pendingAnswer = nullptr;
    if (cb) cb(label);
  }
  void setDarkTheme() override { settingCalls.push_back("setDarkTheme"); }
  void registerNotifications() override { settingCalls.push_back("registerNotifications"); }
  void cancelAllNotifications() override { effects.push_back(rt::effect::cancelAllNotifications()); }
  void scheduleNotification(int id, int64_t seconds, const std::string& title, const std::string& message,
                            const std::string& action) override {
    effects.push_back(rt::effect::scheduleNotification(id, seconds, title, message, action));
  }
  bool shareSupported() const override { return shareOk; }
  bool genericShareAvailable() const override { return shareOk; }
  void share(const std::string& subject, const std::string& message, const rt::Image& image, int, int) override {
    effects.push_back(rt::effect::share(subject, message, image.width, image.height));
  }
  bool mailAvailable() const override { return mailOk; }
  void composeMail(const std::string& to, const std::string& subject, const std::string& body,
                   std::function<void(rt::MailResult)>) override {
    effects.push_back(rt::effect::mail(to, subject, body));
  }
  bool rateSupported() const override { return rateOk; }
  void configureRate(const rt::RatePromptConfig& config) override {
    settingCalls.push_back("configureRate");
    rateConfig = config;
  }
  void rateLaunch() override { effects.push_back(rt::effect::rateLaunch()); }
  void showRatePrompt() override { effects.push_back(rt::effect::ratePrompt()); }
  /// What systemColorScheme() answers: the system's choice, or none.
  std::optional<rt::ColorScheme> systemScheme;
  std::optional<rt::ColorScheme> systemColorScheme() const override { return systemScheme; }
  /// Records every address as it is given; checking it is the real services' work.
  bool openAddress(const std::string& url, const std::string& target) override {
    effects.push_back(rt::effect::open(url, target));
    return true;
  }
  void exitApp() override { effects.push_back(rt::effect::exit()); }
  void keepAwake() override { settingCalls.push_back("keepAwake"); }
  void log(rt::LogLevel, const std::string& line) override { effects.push_back(rt::effect::log(line)); }
  void setTouchPointMode() override { settingCalls.push_back("setTouchPointMode"); }

  /// The effect lines that begin with `prefix`.
  int count(const std::string& prefix) const {
    return static_cast<int>(
        std::count_if(effects.begin(), effects.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
  }
  /// How often the setting call `name` was made.
  int settingCount(const std::string& name) const {
    return static_cast<int>(std::count(settingCalls.begin(), settingCalls.end(), name));
  }
};

}  // namespace testing_support
