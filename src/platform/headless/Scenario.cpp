#include "platform/headless/Scenario.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace rt {

namespace {

using Kind = ScenarioCommand::Kind;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

/// Splits a line into arguments; a comment ends it. Returns false with a reason on an unclosed quote.
bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& source, std::string& problem) {
  size_t i = 0, end = line.size();
  size_t lastChar = 0;
  bool any = false;
  while (i < end) {
    while (i < end && isSpace(line[i])) ++i;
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
      if (i < end && !isSpace(line[i]) && line[i] != '#') {
        problem = "a quoted argument must be followed by a space";
        return false;
      }
    } else {
      while (i < end && !isSpace(line[i])) token += line[i++];
    }
    any = true;
    lastChar = i;
    out.push_back(std::move(token));
  }
  size_t first = 0;
  while (first < line.size() && isSpace(line[first])) ++first;
  source = any ? line.substr(first, lastChar - first) : std::string();
  return true;
}

bool toNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  char* stop = nullptr;
  errno = 0;
  value = std::strtod(begin, &stop);
  return errno == 0 && stop == begin + text.size();
}

bool toInteger(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  char* stop = nullptr;
  errno = 0;
  long long v = std::strtoll(begin, &stop, 10);
  if (errno != 0 || stop != begin + text.size()) return false;
  value = v;
  return true;
}

bool toYesNo(const std::string& text, bool& value) {
  if (text == "yes") return value = true, true;
  if (text == "no") return value = false, true;
  return false;
}

class LineParser {
 public:
  LineParser(int line, std::vector<std::string> args, std::string source) : args_(std::move(args)) {
    command_.line = line;
    command_.source = std::move(source);
  }

  std::optional<ScenarioCommand> parse(std::string& problem) {
    const std::string& verb = args_[0];
    std::vector<std::string> a(args_.begin() + 1, args_.end());
    ScenarioCommand& c = command_;
    auto usage = [&](const char* form) {
      problem = std::string("expected \"") + form + "\"";
      return std::nullopt;
    };
    if (verb == "launch" || verb == "relaunch" || verb == "mark") {
      if (!a.empty()) return usage(verb == "mark" ? "mark" : verb == "launch" ? "launch" : "relaunch");
      c.kind = verb == "launch" ? Kind::Launch : verb == "relaunch" ? Kind::Relaunch : Kind::Mark;
      return c;
    }
    if (verb == "wait") {
      c.kind = Kind::Wait;
      if (a.size() != 1 || !toInteger(a[0], c.ms) || c.ms < 0) return usage("wait MS (a whole number of milliseconds)");
      return c;
    }
    if (verb == "tap" || verb == "press" || verb == "move" || verb == "release") {
      c.kind = verb == "tap" ? Kind::Tap : verb == "press" ? Kind::Press : verb == "move" ? Kind::Move : Kind::Release;
      if (!target(a, 0, a.size())) return usage((verb + " PATH | " + verb + " X Y").c_str());
      return c;
    }
    if (verb == "drag") {
      c.kind = Kind::Drag;
      double x, y;
      size_t rest;
      if ((a.size() == 4 || a.size() == 5) && toNumber(a[0], x) && toNumber(a[1], y)) {
        c.atPoint = true;
        c.point = {x, y};
        rest = 2;
      } else if (a.size() == 3 || a.size() == 4) {
        c.path = a[0];
        rest = 1;
      } else {
        return usage("drag PATH DX DY [STEPS] | drag X Y DX DY [STEPS]");
      }
      int64_t steps = c.steps;
      if (!toNumber(a[rest], c.dx) || !toNumber(a[rest + 1], c.dy) ||
          (a.size() > rest + 2 && (!toInteger(a[rest + 2], steps) || steps < 1))) {
        return usage("drag PATH DX DY [STEPS] with numbers, STEPS at least 1");
      }
      c.steps = static_cast<int>(steps);
      return c;
    }
    if (verb == "key") {
      c.kind = Kind::Key;
      if (a.size() != 1) return usage("key back|menu|search");
      if (a[0] == "back") c.key = Key::Back;
      else if (a[0] == "menu") c.key = Key::Menu;
      else if (a[0] == "search") c.key = Key::Search;
      else return usage("key back|menu|search");
      return c;
    }
    if (verb == "type" || verb == "answer") {
      c.kind = verb == "type" ? Kind::Type : Kind::Answer;
      if (a.empty()) return usage(verb == "type" ? "type TEXT" : "answer LABEL");
      // Unquoted words are taken as one text, joined by single spaces.
      for (size_t i = 0; i < a.size(); ++i) c.text += (i ? " " : "") + a[i];
      return c;
    }
    if (verb == "shot") {
      c.kind = Kind::Shot;
      if (a.size() != 1 || a[0].size() < 5 || a[0].substr(a[0].size() - 4) != ".png") return usage("shot FILE.png");
      c.text = a[0];
      return c;
    }
    if (verb == "dump") {
      c.kind = Kind::Dump;
      if (a.size() > 1) return usage("dump [PATH]");
      c.path = a.empty() ? "/" : a[0];
      return c;
    }
    if (verb == "expect") return parseExpect(a, problem);
    problem = "unknown command \"" + verb + "\"";
    return std::nullopt;
  }

 private:
  std::optional<ScenarioCommand> parseExpect(const std::vector<std::string>& a, std::string& problem) {
    ScenarioCommand& c = command_;
    auto usage = [&](const char* form) {
      problem = std::string("expected \"") + form + "\"";
      return std::nullopt;
    };
    if (a.empty()) return usage("expect frame|visible|exists|text|static|playing|silent|effect ...");
    const std::string& what = a[0];
    if (what == "frame") {
      c.kind = Kind::ExpectFrame;
      if (a.size() != 3) return usage("expect frame PATH N|LABEL");
      c.path = a[1];
      int64_t n;
      if (toInteger(a[2], n)) {
        if (n < 1) return usage("expect frame PATH N|LABEL (frames count from 1)");
        c.frame = static_cast<int>(n);
      } else {
        c.label = a[2];
      }
      return c;
    }
    if (what == "visible" || what == "exists") {
      c.kind = what == "visible" ? Kind::ExpectVisible : Kind::ExpectExists;
      if (a.size() != 3 || !toYesNo(a[2], c.yes)) {
        return usage(what == "visible" ? "expect visible PATH yes|no" : "expect exists PATH yes|no");
      }
      c.path = a[1];
      return c;
    }
    if (what == "text") {
      c.kind = Kind::ExpectText;
      if (a.size() != 3) return usage("expect text PATH \"TEXT\"");
      c.path = a[1];
      c.text = a[2];
      return c;
    }
    if (what == "static") {
      c.kind = Kind::ExpectStatic;
      if (a.size() != 3) return usage("expect static NAME \"VALUE\"");
      c.name = a[1];
      c.text = a[2];
      return c;
    }
    if (what == "playing") {
      c.kind = Kind::ExpectPlaying;
      if (a.size() != 2) return usage("expect playing NAME");
      c.text = a[1];
      return c;
    }
    if (what == "silent") {
      c.kind = Kind::ExpectSilent;
      if (a.size() != 1) return usage("expect silent");
      return c;
    }
    if (what == "effect") {
      c.kind = Kind::ExpectEffect;
      if (a.size() != 2 || a[1].empty()) return usage("expect effect \"TEXT\"");
      c.text = a[1];
      return c;
    }
    problem = "unknown expectation \"" + what + "\" (frame, visible, exists, text, static, playing, silent, effect)";
    return std::nullopt;
  }

  /// A path, or two numbers for a stage point.
  bool target(const std::vector<std::string>& a, size_t from, size_t to) {
    size_t n = to - from;
    double x, y;
    if (n == 1) {
      // A lone number is a stage point missing its y, not an instance name.
      command_.path = a[from];
      return !command_.path.empty() && !toNumber(command_.path, x);
    }
    if (n == 2 && toNumber(a[from], x) && toNumber(a[from + 1], y)) {
      command_.atPoint = true;
      command_.point = {x, y};
      return true;
    }
    return false;
  }

  std::vector<std::string> args_;
  ScenarioCommand command_;
};

}  // namespace

std::optional<Scenario> Scenario::parse(const std::string& text, ScenarioParseError* error) {
  Scenario scenario;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](std::string message) {
    if (error) *error = {number, std::move(message)};
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++number;
    std::vector<std::string> args;
    std::string source, problem;
    if (!tokenize(line, args, source, problem)) return fail(problem);
    if (args.empty()) continue;
    LineParser parser(number, std::move(args), std::move(source));
    auto command = parser.parse(problem);
    if (!command) return fail(problem);
    scenario.commands_.push_back(std::move(*command));
  }
  return scenario;
}

}  // namespace rt
