#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ColorScheme.h"
#include "platform/base/Log.h"
#include "platform/services/Capture.h"

namespace rt {

/// A snapshot of the stage: RGBA8 pixels, row-major, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

/// Outcome of the e-mail composer.
enum class MailResult { Sent, Saved, Cancelled, Failed };

/// Settings of the rate prompt. The app's four numbers map onto the first four.
struct RatePromptConfig {
  std::string text;  ///< extra text shown above the message ("" for none)
  std::string title, message, rateLabel, laterLabel, neverLabel;
  int daysUntilPrompt = 0;      ///< days after the first launch before the prompt may show
  int launchesUntilPrompt = 0;  ///< launches before the prompt may show
  int daysBeforeReminding = 0;  ///< days to wait after "later" before asking again
  int significantEvents = 3;    ///< launch signals before the prompt shows
  std::string storeAddress;     ///< the app's store page, opened when the user picks rate ("" opens nothing)
};

/// Native services of the platform. Each backend implements all of them; a
/// feature whose `...Supported()` is false is skipped silently by the app.
/// Every call is made and answered on the app thread.
class Services {
 public:
  virtual ~Services() = default;

  // Dialogs and notifications (one facility on the device).
  virtual bool nativeSupported() const = 0;
  /// A modal yes/no dialog; `onAnswer` gets the label of the chosen button.
  virtual void showDialog(const std::string& title, const std::string& message, const std::string& yes,
                          const std::string& no, std::function<void(const std::string&)> onAnswer) = 0;
  virtual void setDarkTheme() = 0;
  virtual void registerNotifications() = 0;
  virtual void cancelAllNotifications() = 0;
  /// A local notification due `secondsFromNow` seconds from now on the app clock.
  virtual void scheduleNotification(int id, int64_t secondsFromNow, const std::string& title,
                                    const std::string& message, const std::string& action) = 0;

  // Share sheet and e-mail.
  virtual bool shareSupported() const = 0;
  virtual bool genericShareAvailable() const = 0;
  virtual void share(const std::string& subject, const std::string& message, const Image& image, int width,
                     int height) = 0;
  virtual bool mailAvailable() const = 0;
  virtual void composeMail(const std::string& to, const std::string& subject, const std::string& body,
                           std::function<void(MailResult)> onResult) = 0;

  // Rate prompt.
  virtual bool rateSupported() const = 0;
  virtual void configureRate(const RatePromptConfig& config) = 0;
  virtual void rateLaunch() = 0;
  /// Shows the prompt now, whatever its counters say (the user asked for it);
  /// the counters still decide when it shows by itself, after rateLaunch.
  virtual void showRatePrompt() = 0;

  // Application services.
  /// Opens an address outside the app. Only what isOpenableAddress allows is
  /// opened; anything else is refused (logged, refusedAddressLine). Returns
  /// false when refused or when the platform failed to open it.
  virtual bool openAddress(const std::string& url, const std::string& target) = 0;
  virtual void exitApp() = 0;
  virtual void keepAwake() = 0;
  /// The app's log: lines the app thread writes while the app runs (Log.h's
  /// logInfo and the like send them here), debug lines aside.
  virtual void log(LogLevel level, const std::string& line) = 0;
  /// Input mode switches (touch points); recorded, no effect on the desktop.
  virtual void setTouchPointMode() {}
  /// The colour scheme the system asks apps for, or nothing where it says none.
  virtual std::optional<ColorScheme> systemColorScheme() const { return std::nullopt; }

  // Listening to the learner. A device without a microphone, or one the
  // learner has not let the app use, gives null with the reason, in words a
  // learner can be shown, in `problem`.
  virtual std::unique_ptr<Capture> openCapture(int sampleRate, std::string& problem) {
    problem = "no microphone";
    return nullptr;
  }
};

/// Why `url` may not be opened outside the app, or "" when it may: it must be
/// an http, https, mailto or market address written as UTF-8 text without
/// spaces or control characters (percent-encoded ones are text like any other).
std::string addressProblem(const std::string& url);
/// Whether an address may be opened outside the app (addressProblem finds nothing).
bool isOpenableAddress(const std::string& url);
/// `text` fit for a log line: control characters, backslashes and bytes that
/// are not UTF-8 are written as \xNN, so it can neither break the line nor
/// pass for a different text.
std::string printableText(const std::string& text);
/// `url` as printableText gives it, with spaces written as \x20 as well.
std::string printableAddress(const std::string& url);
/// The log line of an address refused by the check: refused to open "URL":
/// it PROBLEM, with the address printable.
std::string refusedAddressLine(const std::string& url);
/// Percent-encodes a query or mailto field (RFC 3986 unreserved characters kept).
std::string percentEncode(const std::string& text);

}  // namespace rt
