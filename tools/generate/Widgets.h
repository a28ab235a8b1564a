#pragma once
// The pack's recurring pieces of art: button faces in the few looks the book
// uses, cards, and icon buttons. Each returns a symbol (inline JSON) that a
// placement can carry.
#include <string>

#include "Generator.h"
#include "PackJson.h"

namespace vt::gen {

/// Colours of a button: face when up and when pressed, and its edge.
struct Look {
  std::string face, down, edge;
  double radius = 20;
  double edgeWidth = 3;
};

/// A word button: an Arabic segment of a strip.
Look wordLook();
/// A sound button: a recording in Hindi (explanations, translations, questions and answers).
Look soundLook();
/// A heading: a lesson's or a section's spoken title.
Look headingLook();
/// The pill of the screens around the book (start, credits, dialogs).
Look pillLook();
Look hindiLook();

/// A button `w` x `h` whose face carries `label` centred (the label's box is
/// measured by `gen`): Arabic by where its marks reach (markExtent), or by
/// `sharedMarks` when given, so the words of a row of buttons share a
/// baseline. `iconFile`, when given, is drawn at the left end.
Json faceButton(Generator& gen, const Look& look, TextSpec label, double w, double h, const std::string& iconFile = "",
                double iconSize = 0, const Box* sharedMarks = nullptr);

/// The face art alone (a clip), for clips that take taps like buttons.
Json faceArt(Generator& gen, const Look& look, TextSpec label, double w, double h, bool pressed,
             const std::string& iconFile = "", double iconSize = 0, const Box* sharedMarks = nullptr);

/// A round icon button: a disc with a picture in the middle.
Json iconButton(const std::string& iconFile, double size, const std::string& disc, const std::string& discDown);

/// A white card with a soft edge and shadow.
Json card(double w, double h, double radius = 24);

/// Where the marks of a line of `spec` reach, from the top of the tallest
/// stack over any of its words to the foot of the deepest under one: y from
/// the top of the line's box (marks may stand above it, so y may be
/// negative), h the room a line of the text needs.
Box markBand(Generator& gen, const TextSpec& spec);

/// Where a text's marks may lie, from its box's top: its first line's band
/// down to its last line's, widened to its own ink where that reaches further.
/// Text in another script: its box.
Box markExtent(Generator& gen, const TextSpec& spec, double wrapWidth = 0);

/// Text styles used across the pack. An Arabic `size` is the size the letters
/// read at (theme::kArabicFaceScale).
TextSpec arabicText(const std::string& s, double size);
/// Arabic that wraps: each line a whole mark band under the one above it, so
/// the marks under one line and over the next cannot meet.
TextSpec arabicLines(Generator& gen, const std::string& s, double size);
TextSpec hindiText(const std::string& s, double size, const std::string& colour);

}  // namespace vt::gen
