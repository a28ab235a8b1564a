#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "platform/sound/Mixer.h"

namespace rt {
class Clip;
class Shape;
}  // namespace rt

namespace vt {

/// Lights the button whose recording is being heard, with a glow drawn by the
/// app under the button, so every page that plays segments shows the word
/// being heard without drawings of its own. The glow is a sibling of the
/// button, just below it, so it moves with the words when the content scrolls.
///
/// A segment button is lit while its strip plays the segment that begins at
/// its label (label "_12" for button "btn12") and the strip's recording is
/// audible; a button that started a standalone recording is lit while that
/// recording's channel plays. Either goes out when the segment ends, the strip
/// is reset, or everything is stopped.
class HeardHighlight {
 public:
  /// The glow's instance name beside `button` (for `btn12`, `btn12Glow`).
  static std::string glowName(const std::string& button);

  /// `button` lights while the page strip `strip` plays the segment that begins at `label`.
  void addSegment(rt::DisplayObject& button, std::string strip, std::string label);
  /// `button` lights while `channel` plays; replaces the recording noted before.
  void heard(rt::DisplayObject& button, rt::Channel channel);
  /// Lights and puts out the glows for the present moment. `book` holds the
  /// page strips; `mixer` may be null (nothing is audible then).
  void update(const rt::Container* book, const rt::Mixer* mixer);
  /// Puts every glow out at once.
  void clear();

 private:
  struct Segment {
    std::weak_ptr<rt::DisplayObject> button;
    std::string strip, label;
  };
  struct Glow {
    std::weak_ptr<rt::DisplayObject> button;
    std::weak_ptr<rt::Shape> shape;
  };
  static bool playsSegment(const rt::Clip& strip, const std::string& label);
  void show(rt::DisplayObject& button, bool lit);

  std::vector<Segment> segments_;
  std::weak_ptr<rt::DisplayObject> heardButton_;
  rt::Channel heardChannel_;
  std::vector<Glow> glows_;
};

}  // namespace vt
