// The pack's pictures, drawn in code: the icons of the buttons, the start
// screen's scene, the more-apps logos and the credits pictures. Drawn at twice
// their size on the stage so they stay sharp on dense screens.
#include <cmath>

#include "Canvas.h"
#include "Generator.h"
#include "Theme.h"

namespace vt::gen {

namespace {

const Rgba kWhite = Rgba::hex(0xffffff);
const Rgba kGreen = Rgba::hex(0x1f6f5c);
const Rgba kDark = Rgba::hex(0x1b2b3a);

Canvas speaker(Rgba c) {
  Canvas k(128, 128);
  k.roundRect(14, 44, 28, 40, 6, c);
  k.polygon({{34, 46}, {70, 18}, {70, 110}, {34, 82}}, c);
  k.arc(70, 64, 30, 22, -50, 50, c);
  k.arc(70, 64, 50, 42, -50, 50, c);
  return k;
}

Canvas play(Rgba c) {
  Canvas k(128, 128);
  k.polygon({{36, 18}, {110, 64}, {36, 110}}, c);
  return k;
}

Canvas arrow(Rgba c, bool right) {
  Canvas k(128, 128);
  auto X = [&](double x) { return right ? x : 128 - x; };
  k.polygon({{X(20), 52}, {X(66), 52}, {X(66), 24}, {X(112), 64}, {X(66), 104}, {X(66), 76}, {X(20), 76}}, c);
  return k;
}

Canvas home(Rgba c) {
  Canvas k(128, 128);
  k.polygon({{64, 14}, {118, 62}, {102, 62}, {102, 112}, {26, 112}, {26, 62}, {10, 62}}, c);
  // The door is painted in the colour of the white disc the icon sits on.
  k.roundRect(52, 74, 24, 38, 4, kWhite);
  return k;
}

Canvas pause(Rgba c) {
  Canvas k(128, 128);
  k.roundRect(30, 22, 24, 84, 6, c);
  k.roundRect(74, 22, 24, 84, 6, c);
  return k;
}

Canvas loop(Rgba c, bool on) {
  Canvas k(128, 128);
  k.arc(64, 64, 46, 34, 200, 160, c);
  k.polygon({{96, 46}, {124, 46}, {110, 70}}, c);
  if (on) {
    k.circle(64, 64, 12, c);
  } else {
    k.line({22, 106}, {106, 22}, 12, Rgba::hex(0xc0392b));
  }
  return k;
}

// A dial with its needle turned towards slow: the speed control's sign.
Canvas gauge(Rgba c) {
  Canvas k(128, 128);
  k.arc(64, 76, 58, 44, 180, 360, c);
  k.line({64, 76}, {30, 46}, 14, c);
  k.circle(64, 76, 13, c);
  return k;
}

Canvas cross(Rgba c) {
  Canvas k(128, 128);
  k.line({30, 30}, {98, 98}, 18, c);
  k.line({98, 30}, {30, 98}, 18, c);
  return k;
}

Canvas ribbon(Rgba c) {
  Canvas k(96, 128);
  k.polygon({{14, 6}, {82, 6}, {82, 122}, {48, 92}, {14, 122}}, c);
  return k;
}

Canvas list(Rgba c) {
  Canvas k(128, 128);
  for (int i = 0; i < 3; ++i) {
    k.circle(28, 34 + i * 30, 9, c);
    k.roundRect(46, 27 + i * 30, 64, 14, 7, c);
  }
  return k;
}

// The cue at the foot of a page that scrolls: a soft shadow under the edge
// where the window cuts the last row, and a chevron pointing at what follows.
Canvas cutShadow() {
  Canvas k(8, 32);
  k.verticalGradient(0, 0, 8, 32, Rgba::hex(0x1b2b3a, 70), Rgba::hex(0x1b2b3a, 0));
  return k;
}

Canvas chevron(Rgba c) {
  Canvas k(128, 80);
  k.line({24, 20}, {64, 58}, 14, c);
  k.line({64, 58}, {104, 20}, 14, c);
  return k;
}

// The start screen: an evening sky over a mosque, and an open book on a stand.
Canvas scene() {
  Canvas k(750, 1334);
  k.verticalGradient(0, 0, 750, 1334, Rgba::hex(0x0f4c5c), Rgba::hex(0x2a9d8f));
  for (int i = 0; i < 40; ++i) {
    double x = std::fmod(i * 137.5, 750), y = 300 + std::fmod(i * 71.3, 240);
    k.circle(x, y, 1.5 + (i % 3), Rgba::hex(0xffffff, 150 + (i % 4) * 25));
  }
  k.crescent(600, 330, 44, 619, 318, 38, Rgba::hex(0xf9e8b5));
  Rgba wall = Rgba::hex(0x0b3a46);
  // Mosque: two minarets, a great dome and a hall.
  k.roundRect(150, 600, 450, 260, 6, wall);
  k.ellipse(375, 600, 150, 140, wall);
  k.roundRect(370, 430, 10, 40, 4, wall);
  k.circle(375, 425, 10, wall);
  for (double x : {90.0, 630.0}) {
    k.roundRect(x, 420, 36, 440, 8, wall);
    k.ellipse(x + 18, 420, 26, 34, wall);
    k.roundRect(x - 8, 520, 52, 14, 6, wall);
  }
  Rgba window = Rgba::hex(0xf4d58d);
  for (int i = 0; i < 5; ++i) {
    double x = 190 + i * 80;
    k.roundRect(x, 700, 40, 70, 20, window);
  }
  // Hills and ground.
  k.ellipse(150, 930, 420, 120, Rgba::hex(0x1f6f5c));
  k.ellipse(640, 950, 380, 130, Rgba::hex(0x247a66));
  k.roundRect(0, 900, 750, 434, 0, Rgba::hex(0x2a8a72));
  return k;
}

// The colours switch's sign: a crescent, in one colour like the other icons.
Canvas moon(Rgba c) {
  Canvas k(128, 128);
  k.crescent(60, 68, 46, 84, 48, 40, c);
  return k;
}

Canvas appLogo(int n) {
  static const uint32_t colours[] = {0xe76f51, 0x2a9d8f, 0x264653, 0xf4a261, 0x8e5572,
                                     0x3a86ff, 0x6a994e, 0xbc4749, 0x1f6f5c};
  Canvas k(240, 240);
  Rgba base = Rgba::hex(colours[(n - 1) % 9]);
  k.roundRect(0, 0, 240, 240, 48, base);
  Rgba light = Rgba::hex(0xffffff, 235);
  switch (n) {
    case 1:  // an open book
      k.polygon({{30, 70}, {118, 86}, {118, 190}, {30, 174}}, light);
      k.polygon({{210, 70}, {122, 86}, {122, 190}, {210, 174}}, light);
      break;
    case 2:  // crescent and star
      k.circle(110, 120, 70, light);
      k.circle(138, 104, 62, base);
      k.polygon({{178, 70},
                 {186, 94},
                 {210, 96},
                 {190, 110},
                 {198, 134},
                 {178, 120},
                 {158, 134},
                 {166, 110},
                 {146, 96},
                 {170, 94}},
                light);
      break;
    case 3:  // prayer beads
      for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        k.circle(120 + 70 * std::cos(a), 120 + 70 * std::sin(a), 14, light);
      }
      break;
    case 4:  // a lamp
      k.ellipse(120, 150, 70, 36, light);
      k.polygon({{120, 50}, {140, 100}, {120, 118}, {100, 100}}, light);
      break;
    case 5:  // a mosque dome
      k.ellipse(120, 130, 66, 62, light);
      k.roundRect(54, 130, 132, 70, 4, light);
      k.roundRect(114, 44, 12, 30, 4, light);
      break;
    case 6:  // a speech bubble
      k.roundRect(36, 50, 168, 110, 30, light);
      k.polygon({{70, 150}, {110, 150}, {60, 200}}, light);
      break;
    case 7:  // a star pattern
      k.polygon({{120, 30}, {145, 95}, {210, 120}, {145, 145}, {120, 210}, {95, 145}, {30, 120}, {95, 95}}, light);
      break;
    case 8:  // the sun over a horizon
      k.circle(120, 130, 50, light);
      k.roundRect(30, 160, 180, 16, 8, light);
      break;
    default:  // a grid of apps
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) k.roundRect(40 + c * 58, 40 + r * 58, 44, 44, 12, light);
      break;
  }
  return k;
}

Canvas siblingIcon(int part) {
  Canvas k(240, 240);
  k.roundRect(0, 0, 240, 240, 48, Rgba::hex(part == 1 ? 0x264653 : 0x8e5572));
  Rgba light = Rgba::hex(0xffffff, 235);
  k.polygon({{30, 70}, {118, 86}, {118, 190}, {30, 174}}, light);
  k.polygon({{210, 70}, {122, 86}, {122, 190}, {210, 174}}, light);
  for (int i = 0; i < part; ++i) k.circle(120 - (part - 1) * 18 + i * 36, 44, 14, Rgba::hex(0xf4d58d));
  return k;
}

}  // namespace

void Generator::buildPictures() {
  addImage("speaker", speaker(kWhite).png());
  addImage("speaker_dark", speaker(kGreen).png());
  addImage("play", play(kWhite).png());
  addImage("prev", arrow(kGreen, false).png());
  addImage("next", arrow(kGreen, true).png());
  addImage("home", home(kGreen).png());
  addImage("pause", pause(kGreen).png());
  addImage("loop_on", loop(kGreen, true).png());
  addImage("loop_off", loop(Rgba::hex(0x7a8793), false).png());
  addImage("speed", gauge(kWhite).png());
  addImage("speed_dark", gauge(Rgba::hex(0x1b2b3a)).png());
  addImage("close", cross(kWhite).png());
  addImage("close_dark", cross(kDark).png());
  addImage("bookmark_gray", ribbon(Rgba::hex(0xc9ced6)).png());
  addImage("bookmark_red", ribbon(Rgba::hex(0xe63946)).png());
  addImage("list", list(kWhite).png());
  addImage("moon", moon(kDark).png());
  addImage("start_scene", scene().png());
  addImage("app_icon", appLogo(1).png());
  addImage("maker", appLogo(9).png());
  addImage("sibling1", siblingIcon(1).png());
  addImage("sibling3", siblingIcon(3).png());
  addImage("cut", cutShadow().png());
  addImage("more", chevron(kGreen).png());
  // The strip shows its icons at 120 x 120, the size of the data file's logos.
  for (int n = 1; n <= 9; ++n) addFile("self_advert/logo/" + std::to_string(n) + ".png", appLogo(n).halved().png());
}

}  // namespace vt::gen
