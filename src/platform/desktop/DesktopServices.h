#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Services.h"
#include "platform/storage/NotificationSchedule.h"
#include "platform/storage/RatePromptState.h"

struct SDL_Window;

namespace rt {

/// A native message box to show: its buttons from left to right, and which of
/// them the Return and Escape keys choose (-1 for none).
struct MessageBoxRequest {
  std::string title, message;
  std::vector<std::string> buttons;
  int returnKeyButton = -1;
  int escapeKeyButton = -1;
  bool dark = false;  ///< dark colour scheme
};

/// The few places where the desktop services touch the outside world, so
/// tests can stand in for them. `sdl()` gives the real ones.
struct DesktopHooks {
  /// Shows a modal box and returns the index of the chosen button, or -1 when
  /// the box could not be shown or was closed without a choice.
  std::function<int(const MessageBoxRequest&)> showMessageBox;
  /// Shows a dialog inside the app's own window and returns at once; the
  /// second argument is called later, on the app thread, with the index of
  /// the chosen button (-1 when closed without a choice). Empty when there
  /// is no window to show it in: showMessageBox serves instead.
  std::function<void(const MessageBoxRequest&, std::function<void(int)>)> showInWindow;
  /// Hands an address to the system's opener; returns whether that worked.
  std::function<bool(const std::string&)> openUrl;
  /// Puts text on the clipboard; returns whether that worked.
  std::function<bool(const std::string&)> setClipboard;
  /// Wall-clock seconds since 1970.
  std::function<int64_t()> wallClock;
  /// Ends the desktop loop (the backend sets it).
  std::function<void()> onExit;
  /// Writes one line of the app's log.
  std::function<void(LogLevel, const std::string&)> writeLog;

  /// The real hooks: SDL_ShowMessageBox, SDL_OpenURL, SDL_SetClipboardText,
  /// the system clock and the process's log (Log.h); boxes are placed over `parent` when given.
  /// onExit does nothing until the backend sets it; showInWindow is empty
  /// (the backend that owns a window sets it).
  static DesktopHooks sdl(SDL_Window* parent = nullptr);
};

/// The native services on a desktop, built on SDL. Dialogs show inside the
/// app's window when the backend gives a way to (showInWindow), as SDL
/// message boxes otherwise; notifications, the rate prompt's counters and shared pictures live
/// in the data folder; addresses go to the system's opener. Every effect but
/// a log line is also recorded on the running runtime (when there is one), so
/// a traced desktop run prints the same lines as the headless backend; a log
/// line goes to the process's log, where the trace prints, and so only once.
class DesktopServices : public Services {
 public:
  /// `dataFolder` is where the services keep their files (created on first
  /// write). Reads the pending notifications and the rate counters at once;
  /// a file that does not read is set aside and logged.
  explicit DesktopServices(std::filesystem::path dataFolder, DesktopHooks hooks = DesktopHooks::sdl());

  /// Replaces the exit hook (the backend's loop sets it once it runs).
  void setExitHandler(std::function<void()> onExit) { hooks_.onExit = std::move(onExit); }

  const std::filesystem::path& dataFolder() const { return dataFolder_; }
  const NotificationSchedule& notifications() const { return notifications_; }
  const RatePromptState& rateState() const { return rate_; }
  /// Where the last shared picture was saved ("" before any share).
  const std::filesystem::path& lastSharedPicture() const { return lastSharedPicture_; }

  bool nativeSupported() const override { return true; }
  /// Shows the dialog (in the window, or as a message box that blocks the
  /// loop while open) and posts `onAnswer` with the chosen label to the app
  /// thread once it is answered, never from inside this call. `no` is the
  /// highlighted answer, which Return chooses, and Escape chooses it too; a
  /// dialog closed without a choice or not shown at all also answers `no`, so
  /// nothing drastic follows.
  void showDialog(const std::string& title, const std::string& message, const std::string& yes, const std::string& no,
                  std::function<void(const std::string&)> onAnswer) override;
  /// Later message boxes (dialogs and the rate prompt) use a dark colour
  /// scheme; dialogs in the window are dark whatever this says.
  void setDarkTheme() override { dark_ = true; }
  /// Nothing to register on a desktop: the schedule file is always there.
  void registerNotifications() override {}
  /// Empties the schedule file (a failed write is logged, memory still empties).
  void cancelAllNotifications() override;
  /// Adds to the schedule file, due `secondsFromNow` after the wall clock's
  /// now, replacing a pending notification with the same id. Nothing pops up
  /// on the desktop; the schedule is what survives a restart.
  void scheduleNotification(int id, int64_t secondsFromNow, const std::string& title, const std::string& message,
                            const std::string& action) override;

  bool shareSupported() const override { return true; }
  bool genericShareAvailable() const override { return true; }
  /// Saves `image` as share-<time>.png in the data folder and puts the subject
  /// and message on the clipboard. `width` and `height` are not used here.
  void share(const std::string& subject, const std::string& message, const Image& image, int width,
             int height) override;
  bool mailAvailable() const override { return true; }
  /// Opens a mailto: address with the encoded subject and body; `onResult`
  /// is posted with Sent when the address was handed on, Failed otherwise.
  void composeMail(const std::string& to, const std::string& subject, const std::string& body,
                   std::function<void(MailResult)> onResult) override;

  bool rateSupported() const override { return true; }
  /// Keeps the configuration; the first call of a run counts one launch.
  void configureRate(const RatePromptConfig& config) override;
  /// Counts a launch signal and, when the prompt is due and not already
  /// showing or waiting, asks with three buttons (rate, later, never); the
  /// choice is saved when it is made, and rate then opens the configured
  /// store address (through openAddress). Return chooses rate, Escape later.
  void rateLaunch() override;
  /// Asks as rateLaunch does when due, at once and without counting.
  void showRatePrompt() override;
  /// What GTK_THEME or GTK 3's settings say (SystemColorScheme.h).
  std::optional<ColorScheme> systemColorScheme() const override;

  /// Hands an http, https, mailto or store address to the system's opener
  /// (SDL_OpenURL); `target` does not matter on a desktop. Anything else is
  /// refused with a log line. Returns false when refused or when opening failed.
  bool openAddress(const std::string& url, const std::string& target) override;
  /// Ends the desktop loop at its next turn (exit status 0).
  void exitApp() override;
  /// Keeps the screen saver off while the app runs (SDL_DisableScreenSaver).
  void keepAwake() override;
  /// Writes the line to the process's log (not recorded as an effect: see the class).
  void log(LogLevel level, const std::string& line) override;
  /// SDL's default recording device (openSdlCapture).
  std::unique_ptr<Capture> openCapture(int sampleRate, std::string& problem) override;

  /// The mailto: address composeMail opens.
  static std::string mailtoAddress(const std::string& to, const std::string& subject, const std::string& body);

 private:
  void record(const std::string& effect);
  /// Shows `request` in the window when possible, as a message box otherwise;
  /// `onChosen` gets the chosen index (-1 for none), at once for a box.
  void ask(const MessageBoxRequest& request, std::function<void(int)> onChosen);
  void toAppThread(std::function<void()> fn);
  void reportProblem(const std::string& what, const std::string& problem);

  std::filesystem::path dataFolder_;
  DesktopHooks hooks_;
  bool dark_ = false;
  NotificationSchedule notifications_;
  RatePromptState rate_;
  RatePromptConfig rateConfig_;
  bool launchCounted_ = false;
  bool rateAsking_ = false;  // a rate prompt shows or waits for its turn
  std::filesystem::path lastSharedPicture_;
};

}  // namespace rt
