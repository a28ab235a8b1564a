#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace rt {

class DisplayObject;

/// Easing curves: t in 0..1 to progress.
enum class Ease { Linear, Default, ExponentialOut, ElasticIn };
double applyEase(Ease ease, double t);

using TweenId = uint64_t;

}  // namespace rt
