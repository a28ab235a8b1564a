#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "platform/services/Services.h"
#include "platform/storage/NotificationSchedule.h"
#include "platform/storage/RatePromptState.h"

namespace rt {

/// The few calls the web services make to the browser, so tests and other
/// pages can stand in for them. `browser()` gives the real ones.
struct BrowserHooks {
  /// A question with two answers (the browser's confirm): whether the first was chosen.
  std::function<bool(const std::string& text)> confirm;
  /// Opens an address in a new tab (or hands mailto: to the mail program).
  std::function<bool(const std::string& url)> openTab;
  /// Shares through the browser's share sheet where there is one, else puts
  /// the text on the clipboard.
  std::function<void(const std::string& subject, const std::string& text)> share;
  /// Wall-clock seconds since 1970.
  std::function<int64_t()> wallClock;
  static BrowserHooks browser();
};

/// The native services in a browser. Dialogs and the rate prompt are the
/// browser's own questions, answered on the app thread after the call;
/// notifications and the rate prompt's counters are kept in the data folder
/// as on the desktop (the page keeps that folder across reloads); sharing
/// uses the browser's share sheet or its clipboard; addresses open in a new
/// tab. Every effect is recorded on the running runtime, so a traced page
/// prints the lines the headless backend does.
class WebServices : public Services {
 public:
  explicit WebServices(std::filesystem::path dataFolder, BrowserHooks hooks = BrowserHooks::browser());
  void setExitHandler(std::function<void()> onExit) { onExit_ = std::move(onExit); }

  bool nativeSupported() const override { return true; }
  void showDialog(const std::string& title, const std::string& message, const std::string& yes, const std::string& no,
                  std::function<void(const std::string&)> onAnswer) override;
  void setDarkTheme() override {}
  void registerNotifications() override {}
  void cancelAllNotifications() override;
  void scheduleNotification(int id, int64_t secondsFromNow, const std::string& title, const std::string& message,
                            const std::string& action) override;
  bool shareSupported() const override { return true; }
  bool genericShareAvailable() const override { return true; }
  void share(const std::string& subject, const std::string& message, const Image& image, int width,
             int height) override;
  bool mailAvailable() const override { return true; }
  void composeMail(const std::string& to, const std::string& subject, const std::string& body,
                   std::function<void(MailResult)> onResult) override;
  bool rateSupported() const override { return true; }
  void configureRate(const RatePromptConfig& config) override;
  void rateLaunch() override;
  void showRatePrompt() override;
  bool openAddress(const std::string& url, const std::string& target) override;
  /// A page cannot close its tab: the loop ends and the page says so.
  void exitApp() override;
  void keepAwake() override {}
  void log(LogLevel level, const std::string& line) override;

 private:
  void record(const std::string& effect);
  void later(std::function<void()> fn);
  void reportProblem(const std::string& what, const std::string& problem);

  std::filesystem::path dataFolder_;
  BrowserHooks hooks_;
  std::function<void()> onExit_;
  NotificationSchedule notifications_;
  RatePromptState rate_;
  RatePromptConfig rateConfig_;
  bool launchCounted_ = false;
};

}  // namespace rt
