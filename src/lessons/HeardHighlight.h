#pragma once
#include <memory>
#include <optional>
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
///
/// Clips that draw a glow of their own (an indicator strip beside its sound
/// strip, a heading highlight beside a heading recording) stop on a frame that
/// still shows it: such a clip is hidden once it has left its idle frame and
/// its recording is no longer heard, and shown again when it is.
class HeardHighlight {
 public:
  /// The glow's instance name beside `button` (for `btn12`, `btn12Glow`).
  static std::string glowName(const std::string& button);

  /// `button` lights while the page strip `strip` plays the segment that begins at `label`.
  void addSegment(rt::DisplayObject& button, std::string strip, std::string label);
  /// `button` lights while `channel` plays; replaces the recording noted before.
  void heard(rt::DisplayObject& button, rt::Channel channel);
  /// `glow` (an indicator strip) shows while the page strip `strip` is heard.
  void addDrawn(rt::Clip& glow, std::string strip);
  /// `glow` (a heading highlight) shows while `channel` plays; replaces the
  /// recording noted before for it.
  void drawnHeard(rt::Clip& glow, rt::Channel channel);
  /// Lights and puts out the glows for the present moment. `book` holds the
  /// page strips; `mixer` may be null (nothing is audible then).
  void update(const rt::Container* book, const rt::Mixer* mixer);
  /// Puts every glow out at once.
  void clear();
  /// Where what is lit now stands in `space` (the glows and the clips drawing
  /// their own), all of it together; none when nothing is lit.
  std::optional<rt::Rect> litBounds(const rt::DisplayObject* space) const;

 private:
  struct Segment {
    std::weak_ptr<rt::DisplayObject> button;
    std::string strip, label;
  };
  struct Glow {
    std::weak_ptr<rt::DisplayObject> button;
    std::weak_ptr<rt::Shape> shape;
  };
  /// A clip that draws its own glow, heard through a page strip or a channel.
  struct Drawn {
    std::weak_ptr<rt::DisplayObject> clip;
    std::string strip;
    rt::Channel channel;
    bool hidden = false;  ///< hidden by this, so only this shows it again (authored hidden stays hidden)
  };
  static bool playsSegment(const rt::Clip& strip, const std::string& label);
  void show(rt::DisplayObject& button, bool lit);
  void showDrawn(Drawn& drawn, const rt::Container* book, const rt::Mixer* mixer);

  std::vector<Segment> segments_;
  std::weak_ptr<rt::DisplayObject> heardButton_;
  rt::Channel heardChannel_;
  std::vector<Glow> glows_;
  std::vector<Drawn> drawn_;
};

}  // namespace vt
