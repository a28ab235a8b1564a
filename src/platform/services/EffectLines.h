#pragma once
#include <cstdint>
#include <string>

namespace rt::effect {

/// The effect lines of the native services, one function a line. Every
/// backend and every test fake writes its lines through these, so what a
/// scenario expects and what a unit test compares cannot drift apart.
///
/// Only calls that reach outside the app are effects. Settings that change no
/// outside state (dark theme, keep awake, notification registration, rate
/// prompt settings, touch mode) have no line.

/// "dialog TITLE|MESSAGE|YES|NO"
std::string dialog(const std::string& title, const std::string& message, const std::string& yes, const std::string& no);
/// "notify cancel-all"
std::string cancelAllNotifications();
/// "notify schedule ID +SECONDSs TITLE|MESSAGE|ACTION"
std::string scheduleNotification(int id, int64_t secondsFromNow, const std::string& title, const std::string& message,
                                 const std::string& action);
/// "share SUBJECT|MESSAGE|WIDTHxHEIGHT". The size is the picture's, not the
/// share sheet's: it is what the user is shown.
std::string share(const std::string& subject, const std::string& message, int pictureWidth, int pictureHeight);
/// "mail TO|SUBJECT|BODY"
std::string mail(const std::string& to, const std::string& subject, const std::string& body);
/// "rate launch"
std::string rateLaunch();
/// "rate prompt": the prompt shown because the user asked for it
std::string ratePrompt();
/// "open URL TARGET", or "open URL" without a target.
std::string open(const std::string& url, const std::string& target);
/// "exit"
std::string exit();
/// "log TEXT"
std::string log(const std::string& text);

}  // namespace rt::effect
