#include "platform/headless/HeadlessServices.h"

#include "platform/runtime/Runtime.h"
#include "platform/services/EffectLines.h"
#include "platform/storage/SharedStorage.h"

namespace rt {

namespace {
// Its own file name: the desktop keeps wall-clock due times, this one app-clock times.
constexpr const char* kScheduleFile = "headless-notifications.json";
}  // namespace

HeadlessServices::HeadlessServices() : HeadlessServices(Features{}) {}

HeadlessServices::HeadlessServices(Features features) : features_(features) {}

void HeadlessServices::record(const std::string& line) {
  // With no Runtime the line is dropped, so the services can be built and given a data folder
  // before one exists.
  if (Runtime::exists()) runtime().recordEffect(line);
}

void HeadlessServices::setDataDirectory(std::filesystem::path dir) {
  dataDir_ = std::move(dir);
  reloadSchedule();
}

std::filesystem::path HeadlessServices::scheduleFile() const {
  const std::filesystem::path& dir = dataDir_.empty() ? SharedStorage::dataDirectory() : dataDir_;
  return dir / kScheduleFile;
}

void HeadlessServices::reloadSchedule() { schedule_.reset(); }

NotificationSchedule& HeadlessServices::schedule() {
  if (!schedule_) {
    schedule_.emplace(scheduleFile());
    std::string problem = schedule_->load();
    if (!problem.empty()) log(LogLevel::Warning, "notification schedule: " + problem);
  }
  return *schedule_;
}

const std::vector<HeadlessServices::PendingNotification>& HeadlessServices::pendingNotifications() {
  return schedule().pending();
}

void HeadlessServices::showDialog(const std::string& title, const std::string& message, const std::string& yes,
                                  const std::string& no, std::function<void(const std::string&)> onAnswer) {
  // A second dialog takes the place of the first, as a modal platform dialog would.
  dialog_ = OpenDialog{title, message, yes, no};
  onAnswer_ = std::move(onAnswer);
  record(effect::dialog(title, message, yes, no));
}

bool HeadlessServices::answer(const std::string& label, std::string* problem) {
  if (!dialog_) {
    if (problem) *problem = "no dialog is open";
    return false;
  }
  if (label != dialog_->yes && label != dialog_->no) {
    if (problem) *problem = "the open dialog offers \"" + dialog_->yes + "\" and \"" + dialog_->no + "\"";
    return false;
  }
  // Close before calling back: the answer may open the next dialog.
  auto callback = std::move(onAnswer_);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly.
  onAnswer_ = nullptr;
  dialog_.reset();
  if (callback) callback(label);
  return true;
}

void HeadlessServices::cancelAllNotifications() {
  std::string problem;
  if (!schedule().cancelAll(&problem)) log(LogLevel::Warning, "could not write the notification schedule: " + problem);
  record(effect::cancelAllNotifications());
}

void HeadlessServices::scheduleNotification(int id, int64_t secondsFromNow, const std::string& title,
                                            const std::string& message, const std::string& action) {
  int64_t now = Runtime::exists() ? runtime().now() : 0;
  std::string problem;
  if (!schedule().schedule({id, now + secondsFromNow * 1000, title, message, action}, &problem))
    log(LogLevel::Warning, "could not write the notification schedule: " + problem);
  record(effect::scheduleNotification(id, secondsFromNow, title, message, action));
}

void HeadlessServices::share(const std::string& subject, const std::string& message, const Image& image, int width,
                             int height) {
  sharedImage_ = image;
  // The line gives the picture's size, as the desktop's does; the two numbers
  // after it are the share sheet's own.
  record(effect::share(subject, message, image.width, image.height));
}

void HeadlessServices::composeMail(const std::string& to, const std::string& subject, const std::string& body,
                                   std::function<void(MailResult)> onResult) {
  record(effect::mail(to, subject, body));
  if (onResult && Runtime::exists()) {
    // Posted rather than called here, so the app does not get its result while still inside
    // composeMail(). Without a Runtime the callback is dropped.
    runtime().post([done = std::move(onResult)] { done(MailResult::Sent); });
  }
}

void HeadlessServices::rateLaunch() { record(effect::rateLaunch()); }
void HeadlessServices::showRatePrompt() { record(effect::ratePrompt()); }

bool HeadlessServices::openAddress(const std::string& url, const std::string& target) {
  if (!isOpenableAddress(url)) {
    log(LogLevel::Warning, refusedAddressLine(url));
    return false;
  }
  record(effect::open(url, target));
  return true;
}

void HeadlessServices::exitApp() {
  exitRequested_ = true;
  record(effect::exit());
}

void HeadlessServices::log(LogLevel level, const std::string& line) {
  // Never dropped: a line logged with no app running is still read by someone.
  if (Runtime::exists())
    record(effect::log(line));
  else
    writeProcessLog(level, line);
}

namespace {
class FileCapture : public Capture {
 public:
  FileCapture(std::vector<float> samples, int sampleRate, bool fails, bool noise)
      : samples_(std::move(samples)), sampleRate_(sampleRate), fails_(fails), noise_(noise) {}

  void take(std::vector<float>& into, int64_t nowMs) override {
    if (fails_) return;
    if (startMs_ < 0) startMs_ = nowMs;
    const int64_t due = (nowMs - startMs_) * sampleRate_ / 1000;
    for (; given_ < due; ++given_) {
      if (noise_) {
        // A steady hiss about 20 dB below full scale, the same every run.
        seed_ = seed_ * 1664525u + 1013904223u;
        into.push_back((static_cast<float>(seed_ >> 8) / 16777216.0f - 0.5f) * 0.2f);
      } else {
        into.push_back(given_ < static_cast<int64_t>(samples_.size()) ? samples_[static_cast<size_t>(given_)] : 0.0f);
      }
    }
  }
  std::string problem() const override { return fails_ ? "the microphone stopped" : ""; }

 private:
  std::vector<float> samples_;
  int sampleRate_;
  bool fails_;
  bool noise_;
  uint32_t seed_ = 20;
  int64_t startMs_ = -1;
  int64_t given_ = 0;
};
}  // namespace

std::unique_ptr<Capture> HeadlessServices::openCapture(int sampleRate, std::string& problem) {
  if (capture_.kind == CaptureSource::Kind::None) {
    problem = "no microphone";
    return nullptr;
  }
  if (capture_.kind == CaptureSource::Kind::Samples && capture_.sampleRate != sampleRate) {
    problem =
        "the capture file is at " + std::to_string(capture_.sampleRate) + " Hz, not " + std::to_string(sampleRate);
    return nullptr;
  }
  return std::make_unique<FileCapture>(capture_.samples, sampleRate, capture_.kind == CaptureSource::Kind::Fails,
                                       capture_.kind == CaptureSource::Kind::Noise);
}

}  // namespace rt
