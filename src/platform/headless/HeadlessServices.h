#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Services.h"
#include "platform/storage/NotificationSchedule.h"

namespace rt {

/// The native services of a run without a screen: every call the app makes is
/// recorded as one effect line (Runtime::recordEffect) instead of reaching the
/// platform, and what needs an answer waits for the scenario to give it.
///
/// Effect lines written here:
///   dialog TITLE|MESSAGE|YES|NO, notify cancel-all,
///   notify schedule ID +SECONDSs TITLE|MESSAGE|ACTION,
///   share SUBJECT|MESSAGE|WIDTHxHEIGHT, mail TO|SUBJECT|BODY, rate launch,
///   open URL TARGET, log TEXT, exit.
/// Calls that change no outside state (dark theme, keep awake, notification
/// registration, rate settings, touch mode) are only remembered for tests.
class HeadlessServices : public Services {
 public:
  /// Which facilities the simulated device offers. A facility switched off
  /// answers false to its `...Supported()`/`...Available()` query, so tests can
  /// check that the app leaves the feature alone.
  struct Features {
    bool native = true;        ///< dialogs and notifications
    bool share = true;         ///< the share facility
    bool genericShare = true;  ///< a general share sheet within it
    bool mail = true;          ///< the e-mail composer
    bool rate = true;          ///< the rate prompt
  };

  /// A notification waiting for its time; `due` is in milliseconds on the
  /// app clock of the run that scheduled it.
  using PendingNotification = rt::PendingNotification;

  /// The yes/no dialog on screen, until it is answered.
  struct OpenDialog {
    std::string title, message, yes, no;
  };

  /// A device with every facility.
  HeadlessServices();
  explicit HeadlessServices(Features features);

  void setFeatures(const Features& features) { features_ = features; }
  const Features& features() const { return features_; }

  /// The folder the notification schedule is kept in (empty: the shared
  /// storage folder). The schedule found there is read at its first use.
  void setDataDirectory(std::filesystem::path dir);
  /// Forgets the schedule read so far, so its next use reads it again from
  /// the data folder, as a new process would, with the desktop's rules
  /// (NotificationSchedule): stale temporaries are cleared, and a file that
  /// does not parse is set aside and read as empty, with a log line.
  ///
  /// The read waits for a use because the folder is given before the app
  /// runs, and a line logged then would reach no effect and no trace.
  void reloadSchedule();
  /// The file that holds the schedule.
  std::filesystem::path scheduleFile() const;
  /// The notifications waiting, read from the data folder at the first use.
  const std::vector<PendingNotification>& pendingNotifications();

  /// What the simulated microphone hears: nothing (no microphone), a device
  /// that fails as soon as it is opened, a room with a steady hiss and no
  /// voice, or these samples, heard in step with the app clock from when the
  /// capture is opened, then silence, as SDL's disk driver plays a capture file.
  struct CaptureSource {
    enum class Kind { None, Fails, Noise, Samples };
    Kind kind = Kind::None;
    std::vector<float> samples;
    int sampleRate = 16000;
  };
  void setCaptureSource(CaptureSource source) { capture_ = std::move(source); }

  /// The dialog waiting for an answer, or null.
  const OpenDialog* openDialog() const { return dialog_ ? &*dialog_ : nullptr; }
  /// Chooses the button labelled `label` of the open dialog: the dialog closes
  /// and its callback runs now with that label (the caller is on the app
  /// thread). Returns false, with the reason in `problem`, when no dialog is
  /// open or neither of its buttons carries the label; the dialog then stays.
  bool answer(const std::string& label, std::string* problem = nullptr);

  /// Closes the open dialog without answering it (the app that opened it is gone).
  void closeDialog() {
    dialog_.reset();
    onAnswer_ = nullptr;
  }

  /// Whether the app asked to end since the last clearExitRequest().
  bool exitRequested() const { return exitRequested_; }
  void clearExitRequest() { exitRequested_ = false; }

  bool darkTheme() const { return darkTheme_; }
  bool keptAwake() const { return keptAwake_; }
  bool notificationsRegistered() const { return notificationsRegistered_; }
  int touchPointModeCalls() const { return touchPointModeCalls_; }
  const std::optional<RatePromptConfig>& rateConfig() const { return rateConfig_; }
  /// The image of the last share (empty before any).
  const Image& lastSharedImage() const { return sharedImage_; }

  // --- Services ---
  bool nativeSupported() const override { return features_.native; }
  void showDialog(const std::string& title, const std::string& message, const std::string& yes, const std::string& no,
                  std::function<void(const std::string&)> onAnswer) override;
  void setDarkTheme() override { darkTheme_ = true; }
  void registerNotifications() override { notificationsRegistered_ = true; }
  void cancelAllNotifications() override;
  void scheduleNotification(int id, int64_t secondsFromNow, const std::string& title, const std::string& message,
                            const std::string& action) override;

  bool shareSupported() const override { return features_.share; }
  bool genericShareAvailable() const override { return features_.share && features_.genericShare; }
  void share(const std::string& subject, const std::string& message, const Image& image, int width,
             int height) override;
  bool mailAvailable() const override { return features_.mail; }
  /// Records the mail and reports it sent, later on the app thread.
  void composeMail(const std::string& to, const std::string& subject, const std::string& body,
                   std::function<void(MailResult)> onResult) override;

  bool rateSupported() const override { return features_.rate; }
  void configureRate(const RatePromptConfig& config) override { rateConfig_ = config; }
  void rateLaunch() override;
  void showRatePrompt() override;

  /// Records "open URL TARGET" for an address that may be opened; anything
  /// else is refused with a log line and false.
  bool openAddress(const std::string& url, const std::string& target) override;
  void exitApp() override;
  void keepAwake() override { keptAwake_ = true; }
  /// Records "log LINE", whatever its level; with no app running, writes the
  /// line to the process's log instead.
  void log(LogLevel level, const std::string& line) override;
  void setTouchPointMode() override { ++touchPointModeCalls_; }
  std::unique_ptr<Capture> openCapture(int sampleRate, std::string& problem) override;

 private:
  void record(const std::string& line);
  /// The schedule, read from the data folder at its first use.
  NotificationSchedule& schedule();

  Features features_;
  std::filesystem::path dataDir_;
  std::optional<NotificationSchedule> schedule_;
  std::optional<OpenDialog> dialog_;
  std::function<void(const std::string&)> onAnswer_;
  bool exitRequested_ = false;
  bool darkTheme_ = false;
  bool keptAwake_ = false;
  bool notificationsRegistered_ = false;
  int touchPointModeCalls_ = 0;
  std::optional<RatePromptConfig> rateConfig_;
  Image sharedImage_;
  CaptureSource capture_;
};

}  // namespace rt
