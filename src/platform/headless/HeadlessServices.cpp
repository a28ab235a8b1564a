#include "platform/headless/HeadlessServices.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/Runtime.h"
#include "platform/SharedStorage.h"

namespace rt {

namespace {
// Its own file name: the desktop keeps wall-clock due times, this one app-clock times.
constexpr const char* kScheduleFile = "headless-notifications.json";
}  // namespace

HeadlessServices::HeadlessServices() : HeadlessServices(Features{}) {}

HeadlessServices::HeadlessServices(Features features) : features_(features) {}

void HeadlessServices::record(const std::string& line) {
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

void HeadlessServices::reloadSchedule() {
  pending_.clear();
  std::filesystem::path file = scheduleFile();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  std::ifstream in(file);
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_array()) {
    // Keep what was there for inspection rather than writing over it.
    std::filesystem::path aside = file;
    aside += ".bad";
    std::filesystem::rename(file, aside, ec);
    log("notification schedule " + file.string() + " did not parse; moved aside to " + aside.string());
    return;
  }
  for (const auto& entry : doc) {
    if (!entry.is_object()) continue;
    auto id = entry.find("id");
    auto due = entry.find("dueMs");
    if (id == entry.end() || !id->is_number_integer() || due == entry.end() || !due->is_number_integer()) continue;
    PendingNotification n;
    n.id = id->get<int>();
    n.dueMs = due->get<int64_t>();
    n.title = entry.value("title", "");
    n.message = entry.value("message", "");
    n.action = entry.value("action", "");
    pending_.push_back(std::move(n));
  }
}

void HeadlessServices::saveSchedule() {
  nlohmann::json doc = nlohmann::json::array();
  for (const auto& n : pending_) {
    doc.push_back({{"id", n.id}, {"dueMs", n.dueMs}, {"title", n.title}, {"message", n.message}, {"action", n.action}});
  }
  std::filesystem::path file = scheduleFile();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << doc.dump(2) << '\n';
    out.flush();
    if (!out) {
      log("could not write the notification schedule " + temp.string());
      return;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) log("could not replace the notification schedule " + file.string() + ": " + ec.message());
}

void HeadlessServices::showDialog(const std::string& title, const std::string& message, const std::string& yes,
                                  const std::string& no, std::function<void(const std::string&)> onAnswer) {
  // A second dialog takes the place of the first, as a modal platform dialog would.
  dialog_ = OpenDialog{title, message, yes, no};
  onAnswer_ = std::move(onAnswer);
  record("dialog " + title + "|" + message + "|" + yes + "|" + no);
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
  onAnswer_ = nullptr;
  dialog_.reset();
  if (callback) callback(label);
  return true;
}

void HeadlessServices::cancelAllNotifications() {
  pending_.clear();
  saveSchedule();
  record("notify cancel-all");
}

void HeadlessServices::scheduleNotification(int id, int64_t secondsFromNow, const std::string& title,
                                            const std::string& message, const std::string& action) {
  int64_t now = Runtime::exists() ? runtime().now() : 0;
  std::erase_if(pending_, [id](const PendingNotification& n) { return n.id == id; });
  pending_.push_back({id, now + secondsFromNow * 1000, title, message, action});
  saveSchedule();
  record("notify schedule " + std::to_string(id) + " +" + std::to_string(secondsFromNow) + "s " + title + "|" +
         message + "|" + action);
}

void HeadlessServices::share(const std::string& subject, const std::string& message, const Image& image, int width,
                             int height) {
  sharedImage_ = image;
  // The line gives the picture's size, as the desktop's does; the two numbers
  // after it are the share sheet's own.
  record("share " + subject + "|" + message + "|" + std::to_string(image.width) + "x" + std::to_string(image.height));
}

void HeadlessServices::composeMail(const std::string& to, const std::string& subject, const std::string& body,
                                   std::function<void(MailResult)> onResult) {
  record("mail " + to + "|" + subject + "|" + body);
  if (onResult && Runtime::exists()) {
    runtime().post([done = std::move(onResult)] { done(MailResult::Sent); });
  }
}

void HeadlessServices::rateLaunch() { record("rate launch"); }

bool HeadlessServices::openAddress(const std::string& url, const std::string& target) {
  if (!isOpenableAddress(url)) {
    log("refused to open \"" + url + "\": only http, https, mailto and store addresses are opened");
    return false;
  }
  record("open " + url + (target.empty() ? "" : " " + target));
  return true;
}

void HeadlessServices::exitApp() {
  exitRequested_ = true;
  record("exit");
}

void HeadlessServices::log(const std::string& line) { record("log " + line); }

}  // namespace rt
