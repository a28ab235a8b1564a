#include "platform/desktop/ZoomMemory.h"

#include <cmath>
#include <cstdio>

namespace rt {

namespace {

// Sizes a window can have; anything else is damage, not a size.
constexpr int kLargestSide = 100000;
// A factor outside what the zoom allows is damage too (the zoom clamps, but
// a kept 40 says the file is not ours to trust).
constexpr double kLeastFactor = 1;
constexpr double kMostFactor = 2.5;

bool parseSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x') return false;
  if (w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide) return false;
  width = w;
  height = h;
  return true;
}

bool readNumber(const nlohmann::json& object, const char* name, double& into) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_number()) return false;
  double value = it->get<double>();
  if (!std::isfinite(value)) return false;
  into = value;
  return true;
}

}  // namespace

void ZoomMemory::load(std::string* problem) {
  choices_.clear();
  changed_ = false;
  nlohmann::json document = file_.read(problem);
  int skipped = 0;
  for (auto it = document.begin(); it != document.end(); ++it) {
    int width = 0, height = 0;
    Choice choice;
    if (!it->is_object() || !parseSize(it.key(), width, height) || !readNumber(*it, "zoom", choice.factor) ||
        !readNumber(*it, "x", choice.origin.x) || !readNumber(*it, "y", choice.origin.y) ||
        choice.factor < kLeastFactor || choice.factor > kMostFactor) {
      ++skipped;
      continue;
    }
    choices_[key(width, height)] = choice;
  }
  if (skipped > 0 && problem && problem->empty())
    *problem = file_.file().string() + ": " + std::to_string(skipped) + " entr" + (skipped == 1 ? "y" : "ies") +
               " left out (a size as WIDTHxHEIGHT with zoom from 1 to 2.5, x and y)";
}

bool ZoomMemory::save(std::string* problem) {
  if (!changed_) return true;
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [size, choice] : choices_)
    document[size] = {{"zoom", choice.factor}, {"x", choice.origin.x}, {"y", choice.origin.y}};
  if (!file_.write(document, problem)) return false;
  changed_ = false;
  return true;
}

std::optional<ZoomMemory::Choice> ZoomMemory::at(int width, int height) const {
  auto it = choices_.find(key(width, height));
  if (it == choices_.end()) return std::nullopt;
  return it->second;
}

void ZoomMemory::remember(int width, int height, const Choice& choice) {
  if (width <= 0 || height <= 0) return;
  const std::string k = key(width, height);
  auto it = choices_.find(k);
  if (choice.factor <= kLeastFactor) {
    if (it == choices_.end()) return;
    choices_.erase(it);
    changed_ = true;
    return;
  }
  if (it != choices_.end() && it->second == choice) return;
  choices_[k] = choice;
  changed_ = true;
}

}  // namespace rt
