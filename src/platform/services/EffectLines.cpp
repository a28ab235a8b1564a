#include "platform/services/EffectLines.h"

namespace rt::effect {

std::string dialog(const std::string& title, const std::string& message, const std::string& yes,
                   const std::string& no) {
  return "dialog " + title + "|" + message + "|" + yes + "|" + no;
}

std::string cancelAllNotifications() { return "notify cancel-all"; }

std::string scheduleNotification(int id, int64_t secondsFromNow, const std::string& title, const std::string& message,
                                 const std::string& action) {
  // The plus sign is a literal: 60 gives "+60s", and a negative -5 gives "+-5s".
  return "notify schedule " + std::to_string(id) + " +" + std::to_string(secondsFromNow) + "s " + title + "|" +
         message + "|" + action;
}

std::string share(const std::string& subject, const std::string& message, int pictureWidth, int pictureHeight) {
  return "share " + subject + "|" + message + "|" + std::to_string(pictureWidth) + "x" + std::to_string(pictureHeight);
}

std::string mail(const std::string& to, const std::string& subject, const std::string& body) {
  return "mail " + to + "|" + subject + "|" + body;
}

std::string rateLaunch() { return "rate launch"; }
std::string ratePrompt() { return "rate prompt"; }

std::string open(const std::string& url, const std::string& target) {
  // An empty target drops the separating space too, so the line ends right after the address and
  // compares equal without trimming.
  return target.empty() ? "open " + url : "open " + url + " " + target;
}

std::string exit() { return "exit"; }

std::string log(const std::string& text) { return "log " + text; }

}  // namespace rt::effect
