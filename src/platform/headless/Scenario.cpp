#include "platform/headless/Scenario.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/sound/Mixer.h"

namespace rt {

namespace {

using Kind = ScenarioCommand::Kind;

// The carriage return counts as white space because getline removes only the newline, so a file
// with CRLF endings reads the same.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

/// Splits a line into arguments; a comment ends it. Returns false with a reason on an unclosed quote.
bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& source, std::string& problem) {
  size_t i = 0, end = line.size();
  // One past the end of the last argument, so that the source text can be cut before any comment.
  size_t lastChar = 0;
  bool any = false;
  while (i < end) {
    while (i < end && isSpace(line[i])) ++i;
    // The # is looked for only where an argument would start: "a#b" is one argument, while "a #b"
    // ends after "a".
    if (i >= end || line[i] == '#') break;
    std::string token;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < end) {
        char c = line[i];
        if (c == '\\' && i + 1 < end && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          token += line[i + 1];
          i += 2;
          continue;
        }
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        token += c;
        ++i;
      }
      if (!closed) {
        problem = "a quoted argument is not closed (a \" is missing)";
        return false;
      }
      // Refuses "ab"cd, which could be meant as one argument or two. A # directly after the
      // closing quote is let through and starts a comment on the next round.
      if (i < end && !isSpace(line[i]) && line[i] != '#') {
        problem = "a quoted argument must be followed by a space";
        return false;
      }
    } else {
      while (i < end && !isSpace(line[i])) token += line[i++];
    }
    any = true;
    lastChar = i;
    // A quoted "" is pushed as an empty argument, which is why the parsing methods test for empty
    // text as well as for the count.
    out.push_back(std::move(token));
  }
  size_t first = 0;
  while (first < line.size() && isSpace(line[first])) ++first;
  // For "  tap 3 4  # go", first is 2 and lastChar is 9, which gives the seven characters "tap 3
  // 4". Quotes and escapes stay as typed.
  source = any ? line.substr(first, lastChar - first) : std::string();
  return true;
}

// The whole text must be consumed, so "12px" fails. strtod also accepts "inf" and "nan", so
// callers must check for finite values themselves. It never clears errno, hence the reset before
// the call; a number too large for a double sets it and is refused.
bool toNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  char* stop = nullptr;
  errno = 0;
  value = std::strtod(begin, &stop);
  return errno == 0 && stop == begin + text.size();
}

/// Whether `text` is written as a whole number: an optional sign, then digits.
bool looksWhole(const std::string& text) {
  size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // A lone sign, or empty text, has no digits left and is refused.
  if (digits >= text.size()) return false;
  return std::all_of(text.begin() + static_cast<long>(digits), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// A whole number from `low` to `high`; false for anything else, including a
/// number past either end (never cut down to fit).
bool toWhole(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  // Checked first because strtoll would accept leading spaces and ignore trailing text; "5.0" and
  // "7x" are refused here.
  if (!looksWhole(text)) return false;
  errno = 0;
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || v < low || v > high) return false;
  value = v;
  return true;
}

bool toYesNo(const std::string& text, bool& value) {
  // The comma expression stores the value and then returns true, so "no" also counts as a
  // successful parse.
  if (text == "yes") return value = true, true;
  if (text == "no") return value = false, true;
  return false;
}

class LineParser {
 public:
  LineParser(int line, std::string source) {
    command_.line = line;
    command_.source = std::move(source);
  }

  /// The command, or nullopt with the reason in `problem`.
  std::optional<ScenarioCommand> parse(const std::vector<std::string>& args, std::string& problem) {
    using Parse = bool (LineParser::*)(const std::string& verb, const std::vector<std::string>& a);
    static const std::map<std::string, Parse> commands = {
        {"launch", &LineParser::bare},     {"relaunch", &LineParser::bare}, {"mark", &LineParser::bare},
        {"wait", &LineParser::wait},       {"speed", &LineParser::speed},   {"capture", &LineParser::capture},
        {"tap", &LineParser::pointer},     {"press", &LineParser::pointer}, {"move", &LineParser::pointer},
        {"release", &LineParser::pointer}, {"drag", &LineParser::drag},     {"wheel", &LineParser::wheel},
        {"key", &LineParser::key},         {"type", &LineParser::text},     {"answer", &LineParser::text},
        {"shot", &LineParser::shot},       {"dump", &LineParser::dump},     {"expect", &LineParser::expect},
        {"zoom", &LineParser::zoom},       {"pan", &LineParser::pan},       {"set", &LineParser::set},
    };
    auto found = commands.find(args[0]);
    if (found == commands.end()) {
      problem = "unknown command \"" + args[0] + "\"";
      return std::nullopt;
    }
    if (!(this->*found->second)(args[0], std::vector<std::string>(args.begin() + 1, args.end()))) {
      problem = problem_;
      return std::nullopt;
    }
    return command_;
  }

 private:
  // Returns false so that a caller can set the message and leave in one statement.
  bool usage(const std::string& form, const std::string& detail = {}) {
    problem_ = "expected \"" + form + "\"" + (detail.empty() ? "" : " " + detail);
    return false;
  }
  bool fail(std::string problem) {
    problem_ = std::move(problem);
    return false;
  }

  bool bare(const std::string& verb, const std::vector<std::string>& a) {
    if (!a.empty()) return usage(verb);
    command_.kind = verb == "launch" ? Kind::Launch : verb == "relaunch" ? Kind::Relaunch : Kind::Mark;
    return true;
  }

  bool wait(const std::string&, const std::vector<std::string>& a) {
    command_.kind = Kind::Wait;
    // The count is tested before a[0] is read, and toWhole leaves ms untouched unless the number
    // is accepted.
    if (a.size() != 1 || !toWhole(a[0], 0, Scenario::kLongestWaitMs, command_.ms)) {
      return usage("wait MS", "(a whole number of milliseconds from 0 to " + std::to_string(Scenario::kLongestWaitMs) +
                                  ", one day)");
    }
    return true;
  }

  bool speed(const std::string&, const std::vector<std::string>& a) {
    command_.kind = Kind::Speed;
    double value = 0;
    // NaN compares false with both limits and would pass them, so the finite test is needed beside
    // the range.
    if (a.size() != 1 || !toNumber(a[0], value) || !std::isfinite(value) || value < Mixer::kSlowestSpeed ||
        value > Mixer::kFastestSpeed) {
      std::ostringstream range;
      range << "(a playback speed from " << Mixer::kSlowestSpeed << " to " << Mixer::kFastestSpeed
            << ", 1 as recorded)";
      return usage("speed FACTOR", range.str());
    }
    command_.speed = value;
    return true;
  }

  // capture none | capture fails | capture noise | capture FILE [from MS to MS] [slower FACTOR]
  bool capture(const std::string&, const std::vector<std::string>& a) {
    command_.kind = Kind::Capture;
    const std::string form = "capture none|fails|noise|FILE [from MS to MS] [slower FACTOR]";
    if (a.empty()) return usage(form);
    command_.capture = a[0] == "none" || a[0] == "fails" || a[0] == "noise" ? a[0] : "file";
    if (command_.capture != "file") return a.size() == 1 || usage(form);
    command_.text = a[0];
    size_t i = 1;
    if (i < a.size() && a[i] == "from") {
      if (a.size() < i + 4) return usage(form);
      if (a[i + 2] != "to" || !toWhole(a[i + 1], 0, Scenario::kLongestWaitMs, command_.ms) ||
          !toWhole(a[i + 3], command_.ms + 1, Scenario::kLongestWaitMs, command_.toMs)) {
        return usage(form, "(from a time to a later one, in milliseconds)");
      }
      i += 4;
    }
    if (i < a.size() && a[i] == "slower") {
      if (i + 1 >= a.size() || !toNumber(a[i + 1], command_.slower) || !std::isfinite(command_.slower) ||
          command_.slower < 0.5 || command_.slower > 4) {
        return usage(form, "(slower by a factor from 0.5 to 4)");
      }
      i += 2;
    }
    return i == a.size() || usage(form);
  }

  bool set(const std::string&, const std::vector<std::string>& a) {
    command_.kind = Kind::Set;
    if (a.size() != 2) return usage("set NAME VALUE");
    command_.text = a[1];
    if (command_.text.empty()) return usage("set NAME VALUE", "(a value that is not empty)");
    return name(a[0], command_.name);
  }

  bool pointer(const std::string& verb, const std::vector<std::string>& a) {
    command_.kind = verb == "tap"     ? Kind::Tap
                    : verb == "press" ? Kind::Press
                    : verb == "move"  ? Kind::Move
                                      : Kind::Release;
    double x, y;
    // Two numbers make a stage point: "tap 120 80" sets atPoint with x 120 and y 80, while "tap
    // /menu/play" is kept as a path.
    if (a.size() == 2 && toNumber(a[0], x) && toNumber(a[1], y)) {
      command_.atPoint = true;
      return coordinate(a[0], x, command_.point.x) && coordinate(a[1], y, command_.point.y);
    }
    // A lone number is a stage point missing its y, not an instance name.
    if (a.size() != 1 || toNumber(a[0], x)) return usage(verb + " PATH | " + verb + " X Y");
    return path(a[0]);
  }

  bool drag(const std::string&, const std::vector<std::string>& a) {
    command_.kind = Kind::Drag;
    const char* form = "drag PATH DX DY [STEPS] | drag X Y DX DY [STEPS]";
    double x, y;
    size_t rest;
    // Four arguments fit both forms, and the first two decide. "drag 10 20 5 0" is a point moved
    // by 5, 0; "drag /a 5 0 20" is a path moved by 5, 0 in 20 steps. The variable rest is the
    // index where the distance begins, 2 or 1.
    if ((a.size() == 4 || a.size() == 5) && toNumber(a[0], x) && toNumber(a[1], y)) {
      command_.atPoint = true;
      if (!coordinate(a[0], x, command_.point.x) || !coordinate(a[1], y, command_.point.y)) return false;
      rest = 2;
    } else if (a.size() == 3 || a.size() == 4) {
      if (!path(a[0])) return false;
      rest = 1;
    } else {
      return usage(form);
    }
    double dx, dy;
    if (!toNumber(a[rest], dx) || !toNumber(a[rest + 1], dy)) return usage(form, "with numbers");
    if (!coordinate(a[rest], dx, command_.dx) || !coordinate(a[rest + 1], dy, command_.dy)) return false;
    // Starts from the command's default of 10, which stays when STEPS is left out. The upper limit
    // of 10000 keeps the later cast to int exact.
    int64_t steps = command_.steps;
    if (a.size() > rest + 2 && !toWhole(a[rest + 2], 1, Scenario::kMostDragSteps, steps)) {
      return usage(form, "with STEPS from 1 to " + std::to_string(Scenario::kMostDragSteps));
    }
    command_.steps = static_cast<int>(steps);
    return true;
  }

  bool wheel(const std::string&, const std::vector<std::string>& a) {
    command_.kind = Kind::Wheel;
    const char* form = "wheel X Y DY | wheel PATH DY";
    double x, y, dy;
    if (a.size() == 3 && toNumber(a[0], x) && toNumber(a[1], y)) {
      command_.atPoint = true;
      if (!coordinate(a[0], x, command_.point.x) || !coordinate(a[1], y, command_.point.y)) return false;
    } else if (a.size() == 2 && !toNumber(a[0], x)) {
      if (!path(a[0])) return false;
    } else {
      return usage(form);
    }
    // DY is the last argument in both forms, so one check serves them.
    if (!toNumber(a.back(), dy)) return usage(form, "with DY a number");
    return coordinate(a.back(), dy, command_.dy);
  }

  bool zoom(const std::string&, const std::vector<std::string>& a) {
    command_.kind = Kind::Zoom;
    const char* form = "zoom in|out [X Y] | zoom reset | zoom wheel X Y NOTCHES";
    if (a.empty()) return usage(form);
    command_.zoom = a[0];
    double x, y, notches;
    if (a[0] == "reset") return a.size() == 1 || usage(form);
    if (a[0] == "in" || a[0] == "out") {
      if (a.size() == 1) return true;
      if (a.size() != 3 || !toNumber(a[1], x) || !toNumber(a[2], y)) return usage(form);
    } else if (a[0] == "wheel") {
      if (a.size() != 4 || !toNumber(a[1], x) || !toNumber(a[2], y) || !toNumber(a[3], notches)) return usage(form);
      if (!std::isfinite(notches) || std::fabs(notches) > 100) return usage(form, "(NOTCHES from -100 to 100)");
      command_.dy = notches;
    } else {
      return usage(form);
    }
    command_.atPoint = true;
    return coordinate(a[1], x, command_.point.x) && coordinate(a[2], y, command_.point.y);
  }

  bool pan(const std::string&, const std::vector<std::string>& a) {
    command_.kind = Kind::Pan;
    double dx, dy;
    if (a.size() != 2 || !toNumber(a[0], dx) || !toNumber(a[1], dy)) return usage("pan DX DY");
    return coordinate(a[0], dx, command_.dx) && coordinate(a[1], dy, command_.dy);
  }

  bool key(const std::string&, const std::vector<std::string>& a) {
    command_.kind = Kind::Key;
    static const std::map<std::string, Key> keys = {
        {"back", Key::Back},         {"menu", Key::Menu},   {"search", Key::Search},
        {"left", Key::Left},         {"right", Key::Right}, {"pageup", Key::PageUp},
        {"pagedown", Key::PageDown}, {"home", Key::Home},   {"space", Key::Space},
    };
    // A wrong number of arguments and an unknown key both end up as keys.end(), so one message
    // covers both.
    auto found = a.size() == 1 ? keys.find(a[0]) : keys.end();
    if (found == keys.end()) return usage("key back|menu|search|left|right|pageup|pagedown|home|space");
    command_.key = found->second;
    return true;
  }

  bool text(const std::string& verb, const std::vector<std::string>& a) {
    command_.kind = verb == "type" ? Kind::Type : Kind::Answer;
    // Only a missing argument is refused; a quoted "" is accepted as empty text. Quotes also keep
    // inner spacing: "a  b" keeps both spaces, while the same words unquoted are joined by one.
    if (a.empty()) return usage(verb == "type" ? "type TEXT" : "answer LABEL");
    // Unquoted words are taken as one text, joined by single spaces.
    for (size_t i = 0; i < a.size(); ++i) command_.text += (i ? " " : "") + a[i];
    return true;
  }

  bool shot(const std::string&, const std::vector<std::string>& a) {
    command_.kind = Kind::Shot;
    // At least five characters means one before the extension, and it also keeps the substr start
    // from going below zero. The extension must be in lower case.
    if (a.size() != 1 || a[0].size() < 5 || a[0].substr(a[0].size() - 4) != ".png") return usage("shot FILE.png");
    command_.text = a[0];
    return true;
  }

  bool dump(const std::string&, const std::vector<std::string>& a) {
    command_.kind = Kind::Dump;
    if (a.size() > 1) return usage("dump [PATH]");
    // Without an argument the dump starts at the root.
    return path(a.empty() ? "/" : a[0]);
  }

  bool expect(const std::string&, const std::vector<std::string>& a);
  bool expectFrame(const std::vector<std::string>& a);
  bool expectShown(const std::vector<std::string>& a);
  bool expectText(const std::vector<std::string>& a);
  bool expectStatic(const std::vector<std::string>& a);
  bool expectPlaying(const std::vector<std::string>& a);
  bool expectSilent(const std::vector<std::string>& a);
  bool expectEffect(const std::vector<std::string>& a);
  bool expectEffects(const std::vector<std::string>& a);
  bool expectShot(const std::vector<std::string>& a);
  bool expectZoom(const std::vector<std::string>& a);

  bool path(const std::string& p) {
    if (p.empty()) return fail("a path cannot be empty (the root is /)");
    command_.path = p;
    return true;
  }
  bool name(const std::string& n, std::string& into) {
    if (n.empty()) return fail("a name cannot be empty");
    into = n;
    return true;
  }
  /// A stage coordinate or distance: finite, and small enough that moving by it stays exact.
  bool coordinate(const std::string& written, double value, double& into) {
    // Tested before the distance because NaN would pass the comparison below. The message quotes
    // the number as the script wrote it.
    if (!std::isfinite(value)) return fail(written + " is not a finite number (points and distances must be)");
    // The limit itself is allowed: 1000000 passes and 1000000.5 does not. The cast to long prints
    // the limit without decimals.
    if (std::fabs(value) > Scenario::kFarthestStageUnits) {
      return fail(written + " is not within " + std::to_string(static_cast<long>(Scenario::kFarthestStageUnits)) +
                  " stage units of the origin");
    }
    into = value;
    return true;
  }

  ScenarioCommand command_;
  std::string problem_;
};

bool LineParser::expect(const std::string&, const std::vector<std::string>& args) {
  using Parse = bool (LineParser::*)(const std::vector<std::string>& a);
  static const std::map<std::string, Parse> kinds = {
      {"frame", &LineParser::expectFrame},     {"visible", &LineParser::expectShown},
      {"exists", &LineParser::expectShown},    {"text", &LineParser::expectText},
      {"static", &LineParser::expectStatic},   {"playing", &LineParser::expectPlaying},
      {"silent", &LineParser::expectSilent},   {"effect", &LineParser::expectEffect},
      {"effects", &LineParser::expectEffects}, {"shot", &LineParser::expectShot},
      {"zoom", &LineParser::expectZoom},
  };
  if (args.empty()) return usage("expect frame|visible|exists|text|static|playing|silent|effect|effects|shot|zoom ...");
  auto found = kinds.find(args[0]);
  if (found == kinds.end()) {
    return fail("unknown expectation \"" + args[0] +
                "\" (frame, visible, exists, text, static, playing, silent, effect, effects, shot, zoom)");
  }
  return (this->*found->second)(args);
}

bool LineParser::expectFrame(const std::vector<std::string>& a) {
  command_.kind = Kind::ExpectFrame;
  if (a.size() != 3) return usage("expect frame PATH N|LABEL");
  if (!path(a[1])) return false;
  int64_t n;
  // Whatever is written as a whole number is a frame number, quoted or not, as tokenize has
  // removed the quotes. So "12" is a frame, "intro" a label, and "-3" an error rather than a
  // label. With a label, frame stays 0.
  if (looksWhole(a[2])) {
    if (!toWhole(a[2], 1, INT_MAX, n)) return usage("expect frame PATH N|LABEL", "(N from 1 to 2147483647)");
    command_.frame = static_cast<int>(n);
    return true;
  }
  if (a[2].empty()) return fail("a label cannot be empty");
  command_.label = a[2];
  return true;
}

bool LineParser::expectShown(const std::vector<std::string>& a) {
  bool visible = a[0] == "visible";
  command_.kind = visible ? Kind::ExpectVisible : Kind::ExpectExists;
  if (a.size() != 3 || !toYesNo(a[2], command_.yes)) {
    return usage(visible ? "expect visible PATH yes|no" : "expect exists PATH yes|no");
  }
  return path(a[1]);
}

bool LineParser::expectText(const std::vector<std::string>& a) {
  command_.kind = Kind::ExpectText;
  if (a.size() != 3) return usage("expect text PATH \"TEXT\"");
  // May be empty, so a script can expect a field to hold no text.
  command_.text = a[2];
  return path(a[1]);
}

bool LineParser::expectStatic(const std::vector<std::string>& a) {
  command_.kind = Kind::ExpectStatic;
  if (a.size() != 3) return usage("expect static NAME \"VALUE\"");
  command_.text = a[2];
  // The name must not be empty, though the value may be.
  return name(a[1], command_.name);
}

bool LineParser::expectPlaying(const std::vector<std::string>& a) {
  command_.kind = Kind::ExpectPlaying;
  if (a.size() != 2) return usage("expect playing NAME");
  // The asset name goes into text, not into the command's name field.
  return name(a[1], command_.text);
}

bool LineParser::expectZoom(const std::vector<std::string>& a) {
  command_.kind = Kind::ExpectZoom;
  const char* form = "expect zoom PERCENT [X Y]";
  if ((a.size() != 2 && a.size() != 4) || !toWhole(a[1], 100, 250, command_.percent100))
    return usage(form, "(PERCENT a whole number from 100 to 250)");
  if (a.size() == 2) return true;
  double x, y;
  if (!toNumber(a[2], x) || !toNumber(a[3], y)) return usage(form);
  command_.atPoint = true;
  return coordinate(a[2], x, command_.point.x) && coordinate(a[3], y, command_.point.y);
}

bool LineParser::expectSilent(const std::vector<std::string>& a) {
  command_.kind = Kind::ExpectSilent;
  // usage() returns false, so the result is true only when nothing follows the kind.
  return a.size() == 1 || usage("expect silent");
}

bool LineParser::expectEffect(const std::vector<std::string>& a) {
  command_.kind = Kind::ExpectEffect;
  if (a.size() != 2 || a[1].empty()) return usage("expect effect \"TEXT\"");
  command_.text = a[1];
  return true;
}

bool LineParser::expectEffects(const std::vector<std::string>& a) {
  command_.kind = Kind::ExpectEffects;
  // Starts after the kind. With no further arguments the list stays empty and the command is still
  // accepted.
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i].empty()) return fail("an effect line cannot be empty");
    command_.lines.push_back(a[i]);
  }
  return true;
}

bool LineParser::expectShot(const std::vector<std::string>& a) {
  command_.kind = Kind::ExpectShot;
  const char* form = "expect shot FILE.png [PERCENT]";
  if (a.size() < 2 || a.size() > 3 || a[1].empty()) return usage(form);
  command_.text = a[1];
  if (a.size() == 3) {
    double percent = 0;
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!toNumber(a[2], percent) || !(percent >= 0 && percent <= 100)) return usage(form, "(PERCENT from 0 to 100)");
    command_.percent = percent;
  }
  return true;
}

}  // namespace

std::optional<Scenario> Scenario::parse(const std::string& text, ScenarioParseError* error) {
  Scenario scenario;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Captures the line number by reference, so it reports the line reached when it is called. A
  // null error pointer is allowed and the message is then dropped.
  auto fail = [&](std::string message) {
    if (error) *error = {number, std::move(message)};
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    // Counted before blank lines are skipped, so the numbers match the file.
    ++number;
    std::vector<std::string> args;
    std::string source, problem;
    if (!tokenize(line, args, source, problem)) return fail(problem);
    // Blank lines and lines with only a comment give no command.
    if (args.empty()) continue;
    LineParser parser(number, std::move(source));
    auto command = parser.parse(args, problem);
    if (!command) return fail(problem);
    scenario.commands_.push_back(std::move(*command));
  }
  // Text without any command is a valid scenario with an empty list.
  return scenario;
}

}  // namespace rt
