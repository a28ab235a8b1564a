#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/display/Art.h"
#include "platform/display/TextField.h"

namespace rt {

/// A child instance placed on a span of a clip's frames.
struct Placement {
  std::string name;    ///< instance name ("" for anonymous art)
  std::string symbol;  ///< symbol to instantiate
  int firstFrame = 1;
  int lastFrame = 1;  ///< inclusive
  Transform transform;
  double alpha = 1;
  bool visible = true;
  std::string mask;  ///< instance name of a sibling on the same frames that masks this one
};

/// One symbol of the library: what the loader read, before instantiation.
struct SymbolDef {
  enum class Kind { Clip, Button, Text, Shape, Bitmap, Radio, Loader };
  std::string name;
  Kind kind = Kind::Clip;

  // Clip
  int frames = 1;
  std::vector<std::pair<std::string, int>> labels;  ///< label, frame; in file order
  std::vector<Placement> placements;                ///< drawing order: earlier is lower
  std::string recording;                            ///< sound asset laid along the frames ("" for none)
  int recordingFirstFrame = 1;
  std::vector<int> scriptFrames;  ///< frames marked to carry code scripts (end frames)

  // Button: the symbols of each state's art ("" for none; hit defaults to up)
  std::string upState, downState, hitState;

  // Text
  TextStyle textStyle;
  std::string text;
  double boxWidth = 0, boxHeight = 0;
  bool input = false;
  std::string restrict;
  int maxChars = 0;

  // Shape
  std::vector<ShapeItem> shapeItems;

  // Bitmap: file relative to the pack; boxWidth/boxHeight give its drawn size
  std::string file;

  // Radio
  std::string radioLabel, radioValue;
  bool radioSelected = false;
  double radioDiameter = 36;
};

}  // namespace rt
