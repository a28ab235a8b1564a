// The root clip and everything around the book: the start screen, the main
// screen's navigation bar and page jump dialog, the bookmark clip, the credits
// screen, the more-apps strip with its data file, and the donation page.
#include <stdexcept>

#include "Generator.h"
#include "OggFile.h"
#include "Theme.h"
#include "Widgets.h"
#include "catalogue/ChapterCatalogue.h"
#include "catalogue/PlaybackSpeeds.h"

namespace vt::gen {

namespace {

using namespace theme;

// Reads a caption that must be there. A missing key or a value that is not a string stops the
// generator with the key's name, where a default would leave a blank on the screen. An empty
// string passes.
std::string txt(const Json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_string())
    throw std::runtime_error(std::string("screens.json: \"") + key + "\" missing");
  return j[key].get<std::string>();
}

/// A text field sized to its text.
Json label(Generator& gen, TextSpec t, double width = 0) {
  // The width wraps the text only when it is multiline; a single line is measured unwrapped, and a
  // given width then serves as the field to align in. With no width the field is the measured one
  // plus 4, so a text 100 wide gets a field of 104.
  Box m = gen.measure(t, t.multiline ? width : 0);
  t.width = width > 0 ? width : m.w + 4;
  t.height = m.h;
  return text(t);
}

// Measures by the same rule as label, so a height used to place what follows agrees with the field
// that label makes from the same text and width.
Box sizeOf(Generator& gen, TextSpec t, double width = 0) { return gen.measure(t, t.multiline ? width : 0); }

}  // namespace

std::string Generator::bookmarkClip() {
  const Json& s = tables_.screens.at("bookmarks");
  // The mark: frame 1 "gray" (not marked), frame 2 "red" (marked); the code stops each.
  Json mark = clip({place("", bitmap("images/bookmark_gray.png", 42, 56), At{0, 0, 1, 1}),
                    place("", bitmap("images/bookmark_red.png", 42, 56), At{0, 0, 2, 2})},
                   2);
  mark["labels"] = {{"gray", 1}, {"red", 2}};
  addSymbol("mcBookMark", mark, "bookmarks");

  // Captions in several languages; the code picks the frame of the app's language.
  auto caption = [&](const std::string& symbol, const Json& texts, double size, const std::string& colour, bool bold) {
    std::vector<Json> frames;
    Json labels = Json::object();
    int f = 0;
    for (const auto& [lang, value] : texts.items()) {
      ++f;
      TextSpec t = hindiText(value.get<std::string>(), size, colour);
      if (lang == "en") t.font = kLatinFont;
      if (lang == "ur") {
        t.font = kArabicFont;
        t.size = size * kArabicFaceScale;
        t.direction = "rtl";
      }
      t.bold = bold;
      frames.push_back(place("", label(*this, t), At{0, 0, f, f}));
      labels[lang] = f;
    }
    Json c = clip(frames, f);
    c["labels"] = labels;
    addSymbol(symbol, c, "bookmarks");
  };
  caption("bookmarkTopBorder_46", s.at("title"), 32, kWhite, true);
  caption("lblBookmarkThisPage_43", s.at("markThis"), 26, kInk, false);

  const double winW = kStageW, winH = 162 + 610;
  auto pill = [&](const std::string& words, const Look& look, double w) {
    return faceButton(*this, look, hindiText(words, 24, look.edge.empty() ? kWhite : kInk), w, 58);
  };
  Look remove = headingLook();
  remove.radius = 29;
  // The shade dims the book behind the list, from the top of the stage down to
  // the navigation bar as the page dialog's does, and a tap on it closes the
  // list. Part of the window, it shows and hides with it wherever that is done.
  Json listShade = clip({place("", shape({rectItem(0, 0, kStageW, kNavTop, "#1b2b3aa6")}))});
  Json window = clip({place("mcListShade", listShade, {0, -kHeaderH}),
                      place("", shape({rectItem(0, 8, winW, winH, "#00000033"), rectItem(0, 0, winW, winH, kCard),
                                       rectItem(0, 0, winW, 76, kHeaderDark)})),
                      place("", "bookmarkTopBorder_46", {30, 16}), place("", "lblBookmarkThisPage_43", {30, 100}),
                      place("btnAddBookMark", pill(txt(s, "add"), pillLook(), 190), {530, 92}),
                      place("btnRemoveBookmark", pill(txt(s, "remove"), remove, 190), At{530, 92, 0, 0, false}),
                      place("btnCloseBookMarkWin", iconButton("images/close.png", 56, kHeadFace, kHeadDown), {676, 10}),
                      place("mcListMask", shape({rectItem(0, 162, winW, 610, kCard)})),
                      place("mcCon", clip({}), At{0, 0, 0, 0, true, "mcListMask"})});
  addSymbol("mcWinBookList", window, "bookmarks");

  // A row of the list, made by code for every marked page.
  TextSpec num = hindiText("12", 30, kInk);
  num.font = kLatinFont;
  num.bold = true;
  num.width = 120;
  num.height = sizeOf(*this, num).h;
  TextSpec page = hindiText(txt(s, "page"), 26, kInkSoft);
  Json row =
      clip({place("", shape({rectItem(0, 0, winW, 84, "#ffffff00"),
                             rectItem(kMarginX, 6, kContentW, 72, "#f3f7f5", 18, kWordEdge, 2)})),
            place("", label(*this, page), {kMarginX + 24, 24}), place("txtPageNumber", text(num), {kMarginX + 110, 20}),
            place("btnOpen", pill(txt(s, "open"), pillLook(), 150), {420, 13}),
            place("btnDeleteBook", pill(txt(s, "delete"), remove, 130), {586, 13})});
  addSymbol("BarBgBookRow", row, "bookmarks");

  Json me = clip({place("mcBookMark", "mcBookMark", {612, 26}),
                  place("btnBookmarks", iconButton("images/list.png", 62, kHeaderDark, "#0f3f35"), {672, 22}),
                  place("mcWinBookList", "mcWinBookList", At{0, kHeaderH, 0, 0, false})});
  addSymbol("mcBookMe_38", me, "bookmarks");
  return "mcBookMe_38";
}

void Generator::donationPage(const PageRow& row, std::vector<Json>& pageArt) {
  const Json& d = tables_.screens.at("donation");
  const int p = row.page;
  auto on = [&](double x, double y, bool visible = true) { return At{x, y, p, p, visible}; };
  double y = kContentTop + 6;
  TextSpec intro = hindiText(txt(d, "intro"), 26, kInkSoft);
  intro.multiline = true;
  intro.align = "center";
  Box mi = sizeOf(*this, intro, kContentW);
  pageArt.push_back(place("", label(*this, intro, kContentW), on(kMarginX, y)));
  y += mi.h + 24;

  // The two sibling apps, each with its download button.
  const Json& sib = tables_.screens.at("siblings");
  const char* classes[] = {"mcKesrin_514", "mcDownlo2_58"};
  const char* icons[] = {"images/sibling1.png", "images/sibling3.png"};
  for (int i = 0; i < 2; ++i) {
    const Json& s = sib.at(i);
    TextSpec name = hindiText(txt(s, "title"), 30, kInk);
    name.bold = true;
    TextSpec about = hindiText(txt(s, "text"), kMinBodySize, kInkSoft);
    about.multiline = true;
    double textW = kContentW - 200;
    Box ma = sizeOf(*this, about, textW);
    double h = std::max(200.0, 72 + ma.h + 100);
    Json c =
        clip({place("", card(kContentW, h)), place("", bitmap(icons[i], 140, 140), {24, 30}),
              place("", label(*this, name), {184, 24}), place("", label(*this, about, textW), {184, 72}),
              place("btnDownload", faceButton(*this, pillLook(), hindiText(txt(s, "download"), 24, kWhite), 260, 62),
                    {184, h - 84})});
    addSymbol(classes[i], c, "screens.json: siblings");
    pageArt.push_back(place(i == 0 ? "mcKesrin" : "mcDownlo2", classes[i], on(kMarginX, y)));
    y += h + 24;
  }

  // The donation buttons come last and carry their own words: the store build
  // hides them, and nothing below them is left standing apart.
  Look gold = pillLook();
  gold.face = "#a85a20";
  gold.down = "#8c4a19";
  pageArt.push_back(
      place("btnPaypal", faceButton(*this, gold, hindiText(txt(d, "paypal"), 26, kWhite), 330, 76), on(kMarginX, y)));
  pageArt.push_back(place("btnBankTransfer",
                          faceButton(*this, pillLook(), hindiText(txt(d, "bank"), 26, kWhite), 330, 76),
                          on(kMarginX + kContentW - 330, y)));

  // The donation form: six amounts, a submit and a close button.
  const double fw = kContentW, fh = 700, fx = kMarginX, fy = 220;
  std::vector<Json> form{place("", shape({rectItem(-fx, -fy, kStageW, kStageH, "#1b2b3a99")})),
                         place("", card(fw, fh))};
  TextSpec ft = hindiText(txt(d, "formTitle"), 32, kHeader);
  ft.bold = true;
  form.push_back(place("", label(*this, ft), {40, 34}));
  const Json& amounts = d.at("amounts");
  for (size_t i = 0; i < amounts.size() && i < 6; ++i) {
    Json r{{"kind", "radio"},
           {"label", amounts[i].get<std::string>()},
           {"value", amounts[i].get<std::string>()},
           {"selected", amounts[i].get<std::string>() == "10 USD"},
           {"font", kLatinFont},
           {"size", 30},
           {"color", kInk},
           {"diameter", 40}};
    form.push_back(place("rb" + std::to_string(i + 1), r, {60.0 + (i % 2) * 300, 120.0 + (i / 2) * 100}));
  }
  form.push_back(
      place("submit", faceButton(*this, gold, hindiText(txt(d, "submit"), 28, kWhite), 300, 80), {40, fh - 130}));
  Look closeLook = hindiLook();
  form.push_back(place("btnClose", faceButton(*this, closeLook, hindiText(txt(d, "close"), 26, kInk), 250, 80),
                       {fw - 290, fh - 130}));
  addSymbol("mcPaypal_541", clip(form), "screens.json: donation");
  pageArt.push_back(place("mcPopup", "mcPaypal_541", on(fx, fy, false)));

  TextSpec bt = hindiText(txt(d, "bankText"), 26, kInk);
  bt.multiline = true;
  Box mb = sizeOf(*this, bt, fw - 80);
  double bh = mb.h + 200;
  TextSpec btitle = hindiText(txt(d, "bankTitle"), 32, kHeader);
  btitle.bold = true;
  TextSpec hint = hindiText(txt(d, "bankHint"), kMinBodySize, kInkSoft);
  addSymbol("mcBankDetails_556",
            clip({place("", shape({rectItem(-fx, -fy, kStageW, kStageH, "#1b2b3a99")})), place("", card(fw, bh)),
                  place("", label(*this, btitle), {40, 34}), place("", label(*this, bt, fw - 80), {40, 100}),
                  place("", label(*this, hint), {40, bh - 56})}),
            "screens.json: donation");
  pageArt.push_back(place("mcPopup2", "mcBankDetails_556", on(fx, fy, false)));
}

namespace {

// The root's timeline: the start screen on frames 1 to 3, the main screen on its own frame.
constexpr int kStartFrame = 2, kMainFrame = 12;

// The labelled start frame, 2, lies inside this range, so the screen looks the same on frames 1, 2
// and 3. It is gone from frame 4 on.
At onStart(double x, double y) { return At{x, y, 1, 3}; }
// Pass false for what the code shows later, such as the page dialog.
At onMain(double x, double y, bool visible = true) { return At{x, y, kMainFrame, kMainFrame, visible}; }

}  // namespace

// The order of these calls is the stacking order, since a later placement lies over an earlier
// one: the scene under the apps strip, the bar under the page dialog, and the alphabet strip above
// them all. The last two calls add nothing to the root.
void Generator::buildScreens() {
  std::vector<Json> root;
  startScreen(root);
  moreAppsStrip(root);
  navigationBar(root);
  pageDialog(root);
  // The alphabet strip stands on every frame as one instance.
  root.push_back(place("mcAlifBaTaSnd", "mcAlifSnd_16", At{0, 0, 1, kMainFrame}));

  // The clip must reach as far as the main frame. Frames 4 to 11 hold nothing but the alphabet
  // strip and serve as a gap between the two screens.
  Json rootClip = clip(root, kMainFrame);
  rootClip["labels"] = {{"start", kStartFrame}, {"main", kMainFrame}};
  addSymbol("VelmiTorvel", rootClip, "root");

  creditsScreen();
  moreAppsFile();
}

void Generator::startScreen(std::vector<Json>& root) {
  const Json& s = tables_.screens;
  root.push_back(place("", bitmap("images/start_scene.png", kStageW, kStageH), onStart(0, 0)));
  TextSpec title = hindiText(txt(s, "appTitle"), 64, kWhite);
  title.bold = true;
  title.align = "center";
  title.width = kStageW;
  title.height = sizeOf(*this, title).h;
  root.push_back(place("", text(title), onStart(0, 150)));
  TextSpec sub = hindiText(txt(s, "startSubtitle"), 28, "#f4d58d");
  sub.align = "center";
  sub.multiline = true;
  root.push_back(place("", label(*this, sub, kStageW - 80), onStart(40, 150 + title.height + 10)));
  TextSpec basmala = arabicText("بِسْمِ اللّٰهِ الرَّحْمٰنِ الرَّحِيْمِ", 40);
  basmala.color = "#f9e8b5";
  root.push_back(place("", label(*this, basmala, kStageW), onStart(0, 60)));

  // The big play button, with its caption under it.
  TextSpec playText = hindiText(txt(s, "play"), 34, kWhite);
  playText.bold = true;
  playText.align = "center";
  Box pm = sizeOf(*this, playText);
  playText.width = 300;
  playText.height = pm.h;
  Json playClip = clip(
      {place("", shape({ellipseItem(40, 10, 220, 220, "#00000033"), ellipseItem(40, 0, 220, 220, "#e76f51"),
                        ellipseItem(58, 18, 184, 184, "#f08a6c")})),
       place("", bitmap("images/play.png", 110, 110), {104, 55}),
       place("", shape({rectItem(30, 240, 240, pm.h + 20, "#1b2b3a88", 24)})), place("", text(playText), {0, 250})});
  addSymbol("mcPlay_10", playClip, "start screen");
  root.push_back(place("mcPlay", "mcPlay_10", onStart(225, 790)));

  addSymbol("CloseClip_12",
            clip({place("", shape({ellipseItem(0, 0, 76, 76, "#00000040"), ellipseItem(4, 4, 68, 68, "#c0392b")})),
                  place("", bitmap("images/close.png", 40, 40), {18, 18})}),
            "start screen");
  root.push_back(place("btnClose", "CloseClip_12", onStart(652, 26)));

  TextSpec q = hindiText("?", 44, kWhite);
  q.font = kLatinFont;
  q.bold = true;
  q.align = "center";
  q.width = 68;
  q.height = sizeOf(*this, q).h;
  Json helpUp = clip({place("", shape({ellipseItem(0, 0, 76, 76, "#00000040"), ellipseItem(4, 4, 68, 68, kPillFace)})),
                      place("", text(q), {4, 4 + (68 - q.height) / 2})});
  addSymbol("mcHelp_558", clip({place("btnHelp", button(helpUp, helpUp))}), "start screen");
  root.push_back(place("mcHelp", "mcHelp_558", onStart(22, 26)));

  // The strip's caption: a flat band across the screen on top of the strip,
  // its words at the left as a title is set, so nothing about it says "tap".
  TextSpec more = hindiText(txt(s, "moreApps"), kMinBodySize, kWhite);
  more.height = sizeOf(*this, more).h;
  const double bandH = 46;
  addSymbol("hamaregames_5",
            clip({place("", shape({rectItem(0, 0, kStageW, bandH, "#0b3a46b3")})),
                  place("", label(*this, more), {kMarginX, (bandH - more.height) / 2})}),
            "start screen");
  root.push_back(place("mcMoreAppsHead", "hamaregames_5", onStart(0, 1168 - bandH)));
}

void Generator::moreAppsStrip(std::vector<Json>& root) {
  // The container is empty here and is filled at run time with one AppIcon per app.
  addSymbol("mcApps_8",
            clip({place("mcBg", shape({rectItem(0, 0, kStageW, 158, "#ffffffd9")})),
                  place("app_container", clip({}), {14, 0})}),
            "more-apps strip");
  // The mask belongs to this outer clip and not to mcApps. Moving mcApps thus slides the icons
  // while the edge that cuts them stays still.
  addSymbol("mcAppWithMask_6",
            clip({place("mcMask", shape({rectItem(0, 0, kStageW, 158, "#ffffff")})),
                  place("mcApps", "mcApps_8", At{0, 0, 0, 0, true, "mcMask"})}),
            "more-apps strip");
  root.push_back(place("mcMoreApps", "mcAppWithMask_6", onStart(0, 1168)));

  // An entry of the strip, made by code per app: icon holder, caption, background.
  addSymbol("mcIcon_607",
            clip({place("", shape({rectItem(0, 0, 120, 120, "#e9ecef", 24)})),
                  place("pic", Json{{"kind", "loader"}, {"width", 120}, {"height", 120}})}),
            "more-apps strip");
  // An empty caption has nothing to measure, so its field is fixed. It runs from 126 to 156 and
  // fits between the icon's end at 124 and the entry's end at 158.
  TextSpec cap = hindiText("", 18, kInk);
  cap.align = "center";
  cap.width = 120;
  cap.height = 30;
  // The clear background gives each entry the same size whatever its icon and caption hold, and
  // its height equals that of the strip.
  addSymbol("AppIcon",
            clip({place("mcBg", shape({rectItem(0, 0, 120, 158, "#ffffff00")})), place("mcIcons", "mcIcon_607", {0, 4}),
                  place("txtLabel", text(cap), {0, 126})}),
            "more-apps strip");
}

void Generator::navigationBar(std::vector<Json>& root) {
  root.push_back(place("mcCon", "mcCon_18", onMain(0, 0)));
  speedControl(root);
  root.push_back(place(
      "",
      shape({rectItem(0, kNavTop, kStageW, kStageH - kNavTop, kHeader), rectItem(0, kNavTop, kStageW, 5, kHeaderDark)}),
      onMain(0, 0)));
  const double d = 96, ny = kNavTop + (kStageH - kNavTop - d) / 2 + 2;
  auto navButton = [&](const std::string& icon) { return iconButton("images/" + icon + ".png", d, kWhite, "#d8f0e4"); };
  root.push_back(place("btnBack", navButton("home"), onMain(24, ny)));
  root.push_back(place("btnPrev", navButton("prev"), onMain(134, ny)));
  // The page number lies on the box and the button over both, clear: a text
  // field takes no taps of its own, so a tap on the number must find the button.
  root.push_back(
      place("", shape({rectItem(0, 3, 150, d, "#00000030", 20), rectItem(0, 0, 150, d, "#fffdf8", 20, kHighlight, 4)}),
            onMain(245, ny)));
  TextSpec pageNo = hindiText("01", 44, kInk);
  pageNo.font = kLatinFont;
  pageNo.bold = true;
  pageNo.align = "center";
  pageNo.width = 150;
  pageNo.height = sizeOf(*this, pageNo).h;
  root.push_back(place("txtPage", text(pageNo), onMain(245, ny + (d - pageNo.height) / 2)));
  Json clear = clip({place("", shape({rectItem(0, 0, 150, d, "#ffffff00", 20)}))});
  Json pressed = clip({place("", shape({rectItem(0, 0, 150, d, "#1f6f5c22", 20)}))});
  root.push_back(place("btnPage", button(clear, pressed), onMain(245, ny)));
  root.push_back(place("btnNext", navButton("next"), onMain(410, ny)));
  Json pauseArt = clip({place("", shape({ellipseItem(0, 3, d, d, "#00000030"), ellipseItem(0, 0, d, d, kWhite)})),
                        place("", bitmap("images/pause.png", d * 0.6, d * 0.6), {d * 0.2, d * 0.2})});
  addSymbol("PauseButton", pauseArt, "main screen");
  root.push_back(place("btnPause", "PauseButton", onMain(520, ny)));
  // The loop toggle is a smaller disc with its word under it, within the bar.
  TextSpec loopWord = hindiText(txt(tables_.screens.at("controls"), "loop"), kMinBodySize, kWhite);
  loopWord.align = "center";
  loopWord.width = 110;
  loopWord.height = sizeOf(*this, loopWord).h;
  const double ld = 72, lx = (loopWord.width - ld) / 2, ly = kNavTop + (kStageH - kNavTop - ld - loopWord.height) / 2;
  Json loopClip =
      clip({place("", shape({rectItem(0, 0, loopWord.width, ld + loopWord.height, "#ffffff00")})),
            place("", shape({ellipseItem(lx, 3, ld, ld, "#00000030"), ellipseItem(lx, 0, ld, ld, kWhite)})),
            place("", bitmap("images/loop_on.png", ld * 0.64, ld * 0.64), At{lx + ld * 0.18, ld * 0.18, 1, 1}),
            place("", bitmap("images/loop_off.png", ld * 0.64, ld * 0.64), At{lx + ld * 0.18, ld * 0.18, 2, 2}),
            place("", text(loopWord), {0, ld})},
           2);
  addSymbol("mcLoop_563", loopClip, "main screen");
  root.push_back(place("mcLoop", "mcLoop_563", onMain(626, ly)));
}

void Generator::speedControl(std::vector<Json>& root) {
  // In the left end of every page's title band, which the titles leave free;
  // above the book and below the page jump dialog's shade. One frame per speed:
  // the recorded speed quiet on the band, a slower one lit so it is not forgotten.
  // A dial and a word over the speed say what the pill changes.
  const std::string word = txt(tables_.screens.at("controls"), "speed");
  const double w = 124, h = 90, icon = 26, gap = 4;
  std::vector<Json> frames;
  Json labels = Json::object();
  int frame = 0;
  for (const PlaybackSpeed& speed : playbackSpeeds()) {
    ++frame;
    const bool recorded = frame == 1;
    const std::string& ink = recorded ? kWhite : kInk;
    TextSpec name = hindiText(word, kMinBodySize, ink);
    Box nm = sizeOf(*this, name);
    name.width = nm.w;
    name.height = nm.h;
    TextSpec caption = hindiText(std::string(speed.caption), 28, ink);
    caption.font = kLatinFont;
    caption.bold = true;
    caption.align = "center";
    caption.width = w;
    caption.height = sizeOf(*this, caption).h;
    const double top = (h - nm.h - caption.height) / 2 + 2, left = (w - icon - gap - nm.w) / 2;
    Json box = recorded ? shape({rectItem(0, 0, w, h, "#ffffff1f", 22, "#ffffffa0", 3)})
                        : shape({rectItem(0, 2, w, h, "#00000030", 22), rectItem(0, 0, w, h, kHighlight, 22)});
    frames.push_back(place("", box, At{0, 0, frame, frame}));
    frames.push_back(place("", bitmap(recorded ? "images/speed.png" : "images/speed_dark.png", icon, icon),
                           At{left, top + (nm.h - icon) / 2, frame, frame}));
    frames.push_back(place("", text(name), At{left + icon + gap, top, frame, frame}));
    frames.push_back(place("", text(caption), At{0, top + nm.h, frame, frame}));
    labels[std::string(speed.label)] = frame;
  }
  Json control = clip(frames, frame);
  control["labels"] = labels;
  addSymbol(names::kSpeedControlSymbol, control, "main screen");
  root.push_back(place(names::kSpeedControl, names::kSpeedControlSymbol, onMain(14, (kHeaderH - 6 - h) / 2)));
}

void Generator::pageDialog(std::vector<Json>& root) {
  // Hidden until the page button shows it.
  const Json& pd = tables_.screens.at("pageDialog");
  const double dw = 520, dh = 440, dx = (kStageW - dw) / 2, dy = 380;
  TextSpec dt = hindiText(txt(pd, "title"), 34, kHeader);
  dt.bold = true;
  dt.align = "center";
  dt.width = dw;
  dt.height = sizeOf(*this, dt).h;
  TextSpec entry = hindiText("", 48, kInk);
  entry.font = kLatinFont;
  entry.bold = true;
  entry.align = "center";
  entry.width = 170;
  entry.height = 70;
  entry.input = true;
  entry.restrict = "0-9";
  // Room for a page written with leading zeros, such as "007".
  entry.maxChars = 3;
  TextSpec of = hindiText("/", 44, kInkSoft);
  of.font = kLatinFont;
  TextSpec max = hindiText(std::to_string(kBookPageCount), 44, kInkSoft);
  max.font = kLatinFont;
  max.width = 100;
  max.height = sizeOf(*this, max).h;
  TextSpec hint = hindiText(txt(pd, "hint"), kMinBodySize, kInkSoft);
  hint.align = "center";
  hint.width = dw;
  hint.height = sizeOf(*this, hint).h;
  // Empty until an entry names no page of the book; the code then says there
  // which pages exist.
  TextSpec message = hindiText("", kMinBodySize, kMessageInk);
  message.align = "center";
  message.width = dw;
  message.height = hint.height;
  // The shade stops at the navigation bar, so the page button still closes the
  // dialog. It is a clip around its shape: a bare shape takes no taps, and a tap
  // on the shade must reach it to close the dialog.
  Json shade = clip({place("", shape({rectItem(0, 0, kStageW, kNavTop, "#1b2b3aa6")}))});
  Json dialog =
      clip({place("mcPopBg", shade), place("", card(dw, dh), {dx, dy}), place("", text(dt), {dx, dy + 30}),
            place("", shape({rectItem(0, 0, 190, 84, "#f1f4f2", 16, kWordEdge, 3)}), {dx + 90, dy + 110}),
            place("txtPage", text(entry), {dx + 100, dy + 118}), place("", label(*this, of), {dx + 300, dy + 120}),
            place("txtMax", text(max), {dx + 340, dy + 120}), place("", text(hint), {dx, dy + 210}),
            place("txtMessage", text(message), {dx, dy + 210 + hint.height + 8}),
            place("btnGo", faceButton(*this, pillLook(), hindiText(txt(pd, "go"), 30, kWhite), 280, 80),
                  {dx + (dw - 280) / 2, dy + dh - 110})});
  addSymbol("mcPageDialog_568", dialog, "main screen");
  root.push_back(place("mcPageDialog", "mcPageDialog_568", onMain(0, 0, false)));
}

void Generator::creditsScreen() {
  // Made by code on demand, so it stands nowhere in the root.
  const Json& s = tables_.screens;
  const Json& c = s.at("credits");
  TextSpec head = hindiText(txt(s, "appTitle"), 46, kWhite);
  head.bold = true;
  head.align = "center";
  head.width = kStageW;
  head.height = sizeOf(*this, head).h;
  TextSpec headSub = hindiText(txt(c, "heading"), 28, kBandSubtitle);
  headSub.align = "center";
  headSub.width = kStageW;
  headSub.height = sizeOf(*this, headSub).h;
  addSymbol("CreditsHead",
            clip({place("", shape({rectItem(0, 0, kStageW, 210, kHeader)})), place("", text(head), {0, 50}),
                  place("", text(headSub), {0, 60 + head.height})}),
            "credits");
  TextSpec about = hindiText(txt(c, "about"), 26, kInk);
  about.multiline = true;
  about.align = "center";
  TextSpec debug = hindiText("", 18, kInkSoft);
  debug.font = kLatinFont;
  debug.multiline = true;
  debug.width = kContentW;
  debug.height = 120;
  auto creditButton = [&](const std::string& words, const Look& look) {
    return faceButton(*this, look, hindiText(words, 28, kWhite), 560, 84);
  };
  Look blue = pillLook();
  blue.face = "#2a6ad0";
  blue.down = "#2358ad";
  Look orange = pillLook();
  orange.face = kHeadFace;
  orange.down = kHeadDown;
  Look dark = pillLook();
  dark.face = "#264653";
  dark.down = "#1b343d";
  TextSpec closeHint = hindiText(txt(c, "closeHint"), kMinBodySize, kInkSoft);
  closeHint.align = "center";
  closeHint.width = kStageW;
  closeHint.height = sizeOf(*this, closeHint).h;
  // What share and rate did, one frame each, shown by code and faded out again.
  const double nw = 560, nh = 76;
  std::vector<Json> noticeFrames;
  Json noticeLabels = Json::object();
  int noticeFrame = 0;
  for (const char* what : {"shared", "rated"}) {
    ++noticeFrame;
    TextSpec words = hindiText(txt(c, what), 28, kWhite);
    words.align = "center";
    words.width = nw;
    words.height = sizeOf(*this, words).h;
    noticeFrames.push_back(
        place("", shape({rectItem(0, 3, nw, nh, "#00000030", nh / 2), rectItem(0, 0, nw, nh, kInk, nh / 2)}),
              At{0, 0, noticeFrame, noticeFrame}));
    noticeFrames.push_back(place("", text(words), At{0, (nh - words.height) / 2, noticeFrame, noticeFrame}));
    noticeLabels[what] = noticeFrame;
  }
  Json notice = clip(noticeFrames, noticeFrame);
  notice["labels"] = noticeLabels;
  addSymbol("CreditsNotice", notice, "credits");
  // The colours switch: a row with a crescent and its word, and a switch at
  // the right end whose knob says whether the dark colours are on (frame
  // "dark") or off (frame "light").
  const double tw = 560, th = 84, trackW = 96, trackH = 52, knob = 44;
  TextSpec themeWord = hindiText(txt(c, "theme"), 28, kInk);
  themeWord.height = sizeOf(*this, themeWord).h;
  const double trackX = tw - 24 - trackW, trackY = (th - trackH) / 2;
  auto switchArt = [&](bool on, int frame) {
    return place("",
                 shape({rectItem(trackX, trackY, trackW, trackH, on ? kPillFace : "#c9ced6", trackH / 2),
                        ellipseItem(on ? trackX + trackW - 4 - knob : trackX + 4, trackY + 4, knob, knob, kWhite)}),
                 At{0, 0, frame, frame});
  };
  Json themeSwitch = clip(
      {place("", card(tw, th, th / 2)), place("", bitmap("images/moon.png", 44, 44), {28, (th - 44) / 2}),
       place("", label(*this, themeWord), {88, (th - themeWord.height) / 2}), switchArt(false, 1), switchArt(true, 2)},
      2);
  themeSwitch["labels"] = Json{{"light", 1}, {"dark", 2}};
  addSymbol("CreditsThemeSwitch", themeSwitch, "credits");
  addSymbol(
      "CreditsScreen",
      clip({place("mcBg", shape({rectItem(0, 0, kStageW, kStageH, kPaper)})), place("mcHead", "CreditsHead"),
            place("pic1", bitmap("images/app_icon.png", 170, 170), {180, 250}),
            place("pic2", bitmap("images/maker.png", 170, 170), {400, 250}),
            place("", label(*this, about, kContentW), {kMarginX, 450}),
            place("btnShareToFriends", creditButton(txt(c, "share"), pillLook()), {95, 640}),
            place("btnRateUs", creditButton(txt(c, "rate"), orange), {95, 750}),
            place("btnSendFeedback", creditButton(txt(c, "feedback"), blue), {95, 860}),
            place("btnOurWork", creditButton(txt(c, "ourWork"), dark), {95, 970}),
            place("mcTheme", "CreditsThemeSwitch", {95, 1080}), place("", text(closeHint), {0, 1190}),
            place("txtDebug", text(debug), At{kMarginX, 1240, 0, 0, false}),
            place("mcNotice", "CreditsNotice", At{(kStageW - nw) / 2, 1240, 0, 0, false}),
            // Over the heading's top corner, as the bookmark list's close button stands.
            place("btnClose", iconButton("images/close.png", 64, kHeadFace, kHeadDown), {kStageW - 64 - 20, 20})}),
      "credits");
}

namespace {

// Escapes the three characters that may not stand raw in an attribute set in double quotes. Going
// byte by byte is enough for UTF-8, where no byte of a longer character equals one of them. The
// value must come in plain, since an entity already in it would have its ampersand escaped again.
std::string xmlAttribute(const std::string& value) {
  std::string out;
  for (char ch : value) {
    if (ch == '&')
      out += "&amp;";
    else if (ch == '"')
      out += "&quot;";
    else if (ch == '<')
      out += "&lt;";
    else
      out += ch;
  }
  return out;
}

}  // namespace

void Generator::moreAppsFile() {
  const Json& apps = tables_.apps.at("apps");
  // The count is tied to buildPictures, which writes logos 1 to 9. A tenth app would point at a
  // picture that is not in the pack.
  if (apps.size() != 9)
    throw std::runtime_error("apps.json: lists " + std::to_string(apps.size()) + " apps (expected 9)");
  std::string xml = "\xEF\xBB\xBF<root>\n";
  int n = 0;
  for (const auto& a : apps) {
    // The logo goes by position and not by title: the fifth app gets 5.png. Reordering the list
    // therefore gives the apps other pictures unless appLogo is changed too.
    ++n;
    std::string url = txt(a, "url");
    // The address goes into a CDATA section, where an ampersand in a query needs no escaping, but
    // the section ends at the first such mark and the rest would be read as markup.
    if (url.find("]]>") != std::string::npos) throw std::runtime_error("apps.json: an address may not hold \"]]>\"");
    xml += "  <app title=\"" + xmlAttribute(txt(a, "title")) + "\" type=\"free\" logo=\"self_advert/logo/" +
           std::to_string(n) + ".png\">\n    <app_url><![CDATA[" + url + "]]></app_url>\n  </app>\n";
  }
  xml += "</root>\n";
  addFile("self_advert/app_list.xml", std::vector<uint8_t>(xml.begin(), xml.end()));
}

}  // namespace vt::gen
