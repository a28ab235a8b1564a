/*
 * Turns a tween's elapsed fraction into progress along the chosen curve, clamping it first so
 * times outside 0..1 give the end values.
 */
#include "platform/base/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt {

double applyEase(Ease ease, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::Default:
      // A gentle ease-out: quick start, soft landing.
      return 1.0 - (1.0 - t) * (1.0 - t);
    // At t = 1 the formula gives 1 - 2^-10, about 0.999, so the end is returned exactly.
    case Ease::ExponentialOut: return t >= 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t);
    case Ease::ElasticIn: {
      if (t <= 0.0) return 0.0;
      if (t >= 1.0) return 1.0;
      const double period = 0.3;
      // A quarter period puts the sine at -1 when u is 0, so the curve rises to meet 1.
      const double shift = period / 4.0;
      double u = t - 1.0;
      return -std::pow(2.0, 10.0 * u) * std::sin((u - shift) * (2.0 * std::numbers::pi) / period);
    }
  }
  return t;
}

}  // namespace rt
