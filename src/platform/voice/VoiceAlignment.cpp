#include "platform/voice/VoiceAlignment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

namespace {
float frameDistance(const float* a, const float* b) {
  float sum = 0.0f;
  for (int c = 1; c < VoiceFeatures::kCoefficients; ++c) {
    float d = a[c] - b[c];
    sum += d * d;
  }
  return std::sqrt(sum);
}
}  // namespace

VoiceAlignment alignVoices(const VoiceFeatures& reciter, const VoiceFeatures& attempt) {
  VoiceAlignment out;
  const int n = reciter.frames, m = attempt.frames;
  if (n <= 0 || m <= 0) return out;
  const size_t width = static_cast<size_t>(m);
  std::vector<float> local(static_cast<size_t>(n) * width);
  std::vector<float> total(local.size());
  constexpr float inf = std::numeric_limits<float>::infinity();
  for (int i = 0; i < n; ++i) {
    const float* r = reciter.frame(i);
    float* localRow = local.data() + static_cast<size_t>(i) * width;
    float* row = total.data() + static_cast<size_t>(i) * width;
    const float* above = i > 0 ? row - width : nullptr;
    for (int j = 0; j < m; ++j) {
      float d = frameDistance(r, attempt.frame(j));
      localRow[j] = d;
      float best;
      if (i == 0 && j == 0) {
        best = 0.0f;
      } else {
        best = inf;
        if (j > 0) best = std::min(best, row[j - 1]);
        if (above) {
          best = std::min(best, above[j]);
          if (j > 0) best = std::min(best, above[j - 1]);
        }
      }
      row[j] = best + d;
    }
  }
  int i = n - 1, j = m - 1;
  for (;;) {
    out.path.emplace_back(i, j);
    out.distance.push_back(local[static_cast<size_t>(i) * width + static_cast<size_t>(j)]);
    if (i == 0 && j == 0) break;
    auto at = [&](int a, int b) { return total[static_cast<size_t>(a) * width + static_cast<size_t>(b)]; };
    if (i == 0) {
      --j;
    } else if (j == 0) {
      --i;
    } else {
      float diagonal = at(i - 1, j - 1), up = at(i - 1, j), left = at(i, j - 1);
      if (diagonal <= up && diagonal <= left) {
        --i;
        --j;
      } else if (up <= left) {
        --i;
      } else {
        --j;
      }
    }
  }
  std::reverse(out.path.begin(), out.path.end());
  std::reverse(out.distance.begin(), out.distance.end());
  double sum = 0.0;
  for (float d : out.distance) sum += d;
  out.meanDistance = static_cast<float>(sum / static_cast<double>(out.distance.size()));
  return out;
}

}  // namespace rt
