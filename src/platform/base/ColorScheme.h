#pragma once
#include <cstdint>

namespace rt {

/// The look the whole stage is drawn in. Content is authored in the light
/// scheme; the dark one is worked out from it colour by colour, by what the
/// colour paints: art (fills, strokes, the stage under everything) or ink
/// (text and one-colour icons). Pictures of more than one colour are drawn
/// as they are in both.
enum class ColorScheme { Light, Dark };

/// The colour a fill or stroke authored as `rgb` (0xRRGGBB) is drawn in.
/// Dark: light surfaces become greys of the same hue, the lightest the
/// darkest (white a grey of about #212121, never black); a light colour with
/// much colour in it (a highlight) becomes a deep tone of its hue; colours
/// already dark or strong enough to carry light ink (a title band, a
/// button's face) stay.
uint32_t themedArt(uint32_t rgb, ColorScheme scheme);

/// The colour text authored as `rgb` is drawn in. Dark: dark ink becomes
/// light ink of the same hue, light enough to read on any surface
/// themedArt gives; light ink (on a strong face) stays.
uint32_t themedInk(uint32_t rgb, ColorScheme scheme);

/// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double relativeLuminance(uint32_t rgb);
/// The contrast ratio of two colours, 1 to 21 (lighter + 0.05 over darker + 0.05).
double contrastRatio(uint32_t a, uint32_t b);

}  // namespace rt
