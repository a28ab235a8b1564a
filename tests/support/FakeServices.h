#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/services/Services.h"

namespace testing_support {

/// Services that record every call, with switches to make facilities unsupported.
class FakeServices : public rt::Services {
 public:
  bool native = true, shareOk = true, rateOk = true, mailOk = true;
  std::vector<std::string> calls;
  std::function<void(const std::string&)> pendingAnswer;
  struct Scheduled { int id; int64_t seconds; std::string title, message, action; };
  std::vector<Scheduled> scheduled;
  int exits = 0;
  rt::RatePromptConfig rateConfig;

  bool nativeSupported() const override { return native; }
  void showDialog(const std::string& title, const std::string& message, const std::string& yes, const std::string& no,
                  std::function<void(const std::string&)> onAnswer) override {
    calls.push_back("dialog " + title + "|" + message + "|" + yes + "|" + no);
    pendingAnswer = std::move(onAnswer);
  }
  /// Answers the open dialog the way the platform would: later, on the app thread.
  void answer(const std::string& label) {
    auto cb = std::move(pendingAnswer);
    pendingAnswer = nullptr;
    if (cb) cb(label);
  }
  void setDarkTheme() override { calls.push_back("dark-theme"); }
  void registerNotifications() override { calls.push_back("register-notifications"); }
  void cancelAllNotifications() override {
    calls.push_back("notify cancel-all");
    scheduled.clear();
  }
  void scheduleNotification(int id, int64_t seconds, const std::string& title, const std::string& message,
                            const std::string& action) override {
    calls.push_back("notify schedule " + std::to_string(id));
    scheduled.push_back({id, seconds, title, message, action});
  }
  bool shareSupported() const override { return shareOk; }
  bool genericShareAvailable() const override { return shareOk; }
  void share(const std::string& subject, const std::string& message, const rt::Image& image, int, int) override {
    calls.push_back("share " + subject);
  }
  bool mailAvailable() const override { return mailOk; }
  void composeMail(const std::string& to, const std::string& subject, const std::string& body,
                   std::function<void(rt::MailResult)> onResult) override {
    calls.push_back("mail " + to + "|" + subject + "|" + body);
  }
  bool rateSupported() const override { return rateOk; }
  void configureRate(const rt::RatePromptConfig& config) override {
    calls.push_back("rate configure");
    rateConfig = config;
  }
  void rateLaunch() override { calls.push_back("rate launch"); }
  bool openAddress(const std::string& url, const std::string& target) override {
    calls.push_back("open " + url + " " + target);
    return true;
  }
  void exitApp() override {
    calls.push_back("exit");
    ++exits;
  }
  void keepAwake() override { calls.push_back("keep-awake"); }
  void log(const std::string& line) override { calls.push_back("log " + line); }

  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

}  // namespace testing_support
