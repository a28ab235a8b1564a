#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/content/WordTimings.h"
#include "platform/sound/Mixer.h"

namespace rt {
class Clip;
class Container;
class DisplayObject;
class Library;
class Shape;
}  // namespace rt

namespace vt {

class mcCon_18;

/// Follows the voice word by word: while a recording that the pack gives word
/// timings plays, the printed word it is saying lights with the ring of a
/// heard tap, one word at a time, and goes out when the word is over. The time
/// is the voice's own position in its recording, so a slowed or hurried voice
/// keeps its words.
///
/// It reads the timings a recording files under the layout's own symbol, and
/// listens to two kinds of voice: the page strips (mcSound1 to mcSound3, no1,
/// chSnd) whenever their recording plays, and the last standalone recording the
/// layout started. A voice that stops (pause, stop-all, a new tap, a page turn)
/// puts its light out with it.
///
/// The lights are rings drawn over the words, in one container of the layout
/// (`wordLights`), so they scroll with it and never cover a word's letters.
/// On a scrolled page the layout keeps the lit word in view (HeardFollower),
/// from where litBounds() says it is.
class WordLights {
 public:
  /// The container of the lights within the layout.
  static constexpr std::string_view kLightsName = "wordLights";
  /// A light's instance name: the path of the word it surrounds, with '.' for
  /// '/' ("mcBtnCon/btn3/w2" gives "mcBtnCon.btn3.w2").
  static std::string lightName(std::string_view path);

  /// Follows the recordings heard on `layout`, whose page is `book` (may be null).
  void attach(rt::Clip& layout, mcCon_18* book);
  /// A tap on `tapped` started `asset` on `channel`: its words are followed,
  /// and the page may scroll to them again. The tapped button has a light of
  /// its own (HeardHighlight, or a heading's highlight clip), so a word that
  /// names it is not lit again; nor is a button whose glow is on.
  void heardAsset(std::string asset, rt::Channel channel, const rt::DisplayObject* tapped);
  /// A tap on `tapped` started a strip: as heardAsset().
  void heardStrip(const rt::DisplayObject* tapped);
  /// Lights the word being said now and puts out the one that is over.
  /// Called once a frame.
  void update();
  /// Where the lit word's ring stands in `space`'s coordinates, when one is lit.
  std::optional<rt::Rect> litBounds(const rt::DisplayObject* space) const;
  /// Puts the light out.
  void clear();
  /// The word lit now (its path), or "".
  const std::string& litPath() const { return litPath_; }

 private:
  struct Voice {
    std::string sound;
    rt::Channel channel;
  };
  /// The voice speaking now whose recording has timings for this layout.
  bool currentVoice(const rt::Mixer& mixer, const rt::Library& library, Voice& voice) const;
  void light(const std::string& path);
  std::shared_ptr<rt::Shape> lightFor(const std::string& path);

  std::weak_ptr<rt::DisplayObject> layout_;
  std::weak_ptr<rt::DisplayObject> book_;
  std::string symbol_;
  std::string asset_;
  std::weak_ptr<const rt::DisplayObject> tapped_;
  rt::Channel assetChannel_;
  std::string litPath_;
  std::weak_ptr<rt::Shape> lit_;
  std::weak_ptr<rt::Container> lights_;
};

}  // namespace vt
