#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "OutreachServices.h"
#include "outreach/MoreApps.h"
#include "platform/display/Controls.h"
#include "platform/storage/Files.h"
#include "shared/Const.h"

using testing_support::clipSymbol;
using testing_support::OutreachFixture;
using testing_support::place;
using testing_support::shapeSymbol;

namespace {

// The UTF-8 byte-order mark. writeApps() puts it before the root element, so the ordinary tests
// read a marked file too.
const std::string kBom = "\xEF\xBB\xBF";

/// Measures each text as the width the test chose for it.
class ChosenWidths : public rt::TextEngine {
 public:
  std::map<std::string, double> widths;
  rt::Rect measure(const rt::TextStyle&, const std::string& text, double) override {
    // A text with no chosen width measures 0, so tests that set no widths get entries of the
    // minimum width, 120.
    auto it = widths.find(text);
    return {0, 0, it == widths.end() ? 0.0 : it->second, 20};
  }
  bool hasFont(const std::string&) override { return true; }
};

// Title and logo go into their attributes unescaped, so callers must pass text without quotes,
// ampersands or angle brackets. The address sits in CDATA, where the & of a query may stand as it
// is.
std::string appElement(const std::string& title, const std::string& url,
                       const std::string& logo = "self_advert/logo/a.png") {
  return "<app title=\"" + title + "\" type=\"free\" logo=\"" + logo + "\">\n  <app_url><![CDATA[" + url +
         "]]></app_url>\n</app>\n";
}

/// UTF-16LE with its byte-order mark, from UTF-8 (the texts here stay in the basic plane).
std::string utf16le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (size_t i = 0; i < utf8.size();) {
    // Unsigned on purpose: where char is signed, lead bytes from 0x80 up would be negative and
    // pass the one-byte test below.
    unsigned char c = utf8[i];
    char32_t cp;
    int n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if (c < 0xE0) {
      cp = c & 0x1F;
      n = 2;
    } else if (c < 0xF0) {
      cp = c & 0x0F;
      n = 3;
    } else {
      cp = c & 0x07;
      n = 4;
    }
    // Each continuation byte adds its low six bits. For E0 A4 AA the lead byte gives 0, then 0x24,
    // then 0x24 << 6 | 0x2A = 0x092A, written below as 2A 09. The input must be well-formed, since
    // the bytes that follow are read without a length check.
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += n;
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
  }
  return out;
}

/// The start screen carries the strip and its heading; the strip's entries are
/// built from app_list.xml in the fixture's folder.
class MoreApps : public OutreachFixture {
 protected:
  // The symbols have to be in the library before launch() builds the start screen from them, so
  // the whole strip is put together here and not in the tests.
  void SetUp() override {
    OutreachFixture::SetUp();
    rt::Files::setAppDirectory(dir_);
    std::filesystem::create_directories(dir_ / "self_advert/logo");
    // Not real image data, yet the icon test expects content from it: what counts here is that the
    // file exists and can be read.
    std::ofstream(dir_ / "self_advert/logo/a.png") << "picture";

    rt::SymbolDef loader;
    loader.name = "iconLoader";
    loader.kind = rt::SymbolDef::Kind::Loader;
    // The authored box is 100 square while icons are expected at 120, so the icon test can tell a
    // size set by the app from the one in the symbol.
    loader.boxWidth = 100;
    loader.boxHeight = 100;
    library_.addSymbol(loader);
    library_.addSymbol(clipSymbol("mcIcon_607", 1, {place("pic", "iconLoader", 1, 1)}));
    // 60 is narrower than the least entry width of 120, so the widths the tests expect can only
    // come from the app resizing this background.
    library_.addSymbol(shapeSymbol("entryBg", 60, 150, 0x99ccff));
    library_.addSymbol(clipSymbol("AppIcon", 1,
                                  {place("mcBg", "entryBg", 1, 1), place("mcIcons", "mcIcon_607", 1, 1),
                                   place("txtLabel", "plainText", 1, 1, 0, 125)}));
    library_.addSymbol(clipSymbol("containerArt", 1));
    library_.addSymbol(shapeSymbol("stripBg", 100, 158, 0xcccccc));
    // The container starts 15 to the right of the strip's own edge; the expected background width
    // includes that offset.
    library_.addSymbol(clipSymbol(
        "mcApps_8", 1, {place("mcBg", "stripBg", 1, 1), place("app_container", "containerArt", 1, 1, 15, 4)}));
    // The mask is the 750-wide window through which the strip is seen. The scrolling tests take
    // this number as the visible width.
    library_.addSymbol(shapeSymbol("maskArt", 750, 158));
    rt::Placement apps = place("mcApps", "mcApps_8", 1, 1);
    apps.mask = "mcMask";
    library_.addSymbol(clipSymbol("mcAppWithMask_6", 1, {apps, place("mcMask", "maskArt", 1, 1)}));
    library_.addSymbol(clipSymbol("hamaregames_5", 1, {place("", "box", 1, 1)}));
    // The strip stands at kStripY, which over() and the drag test use again for their touch
    // points, so placement and touches stay in step.
    addPlacements("VelmiTorvel", {place("mcMoreAppsHead", "hamaregames_5", 1, 3, 0, 900),
                                  place("mcMoreApps", "mcAppWithMask_6", 1, 3, 0, kStripY)});
  }
  void TearDown() override {
    // The runtime goes first, so that no load is under way when the application directory is put
    // back and the base class tears down.
    shutDown();
    rt::Files::setAppDirectory(".");
    OutreachFixture::TearDown();
  }
  void shutDown() {
    // Loads are finished before the runtime their completions are meant for is destroyed. A second
    // call finds the pointer already empty, so TearDown() may follow a test that has shut down
    // itself.
    rt::Files::waitForLoads();
    runtime_.reset();
  }

  void writeList(const std::string& bytes) {
    // Binary mode keeps the bytes as given, which the UTF-16 list needs. The temporary stream
    // closes at the end of the statement, so the file is complete before start() reads it.
    std::ofstream(dir_ / "self_advert/app_list.xml", std::ios::binary) << bytes;
  }
  void writeApps(const std::string& elements) { writeList(kBom + "<root>\n" + elements + "</root>\n"); }
  /// Launches on the start screen and lets the data file and then the icons
  /// load. The strip is then shown, whatever the build, so it takes input.
  void start(bool reveal = true) {
    launch();
    // Set before the first runPosted(), which delivers the loaded list: the entries are built
    // there and must be measured with the chosen widths.
    runtime_->setTextEngine(&text_);
    // One round is not enough: the list's completion, run by runPosted(), is what starts the icon
    // loads, and those need a wait and a delivery of their own.
    for (int i = 0; i < 3; ++i) {
      rt::Files::waitForLoads();
      runtime_->runPosted();
    }
    if (reveal) strip()->visible = true;
  }

  // The pointers from here on lead into the live display tree and are good only until shutDown(),
  // so tests with several launches fetch them again in each round.
  vt::mcAppWithMask_6* strip() const { return root_->child<vt::mcAppWithMask_6>("mcMoreApps"); }
  vt::mcApps_8* apps() const { return strip()->child<vt::mcApps_8>("mcApps"); }
  rt::Container* container() const { return apps()->child<rt::Container>("app_container"); }
  std::vector<vt::AppIcon*> entries() const {
    std::vector<vt::AppIcon*> out;
    // Children of other types are passed over. The order is that of the container, which the tests
    // expect to match the order in the file.
    for (const auto& c : container()->children())
      if (auto* e = dynamic_cast<vt::AppIcon*>(c.get())) out.push_back(e);
    return out;
  }
  /// A stage point over an entry, `dx` from its left edge.
  rt::Point over(const vt::AppIcon* entry, double dx) const {
    // Only the horizontal position comes from the entry's stage bounds; the height is fixed at 60
    // below the strip's top, inside its 158 units.
    rt::Rect r = entry->boundsIn(nullptr);
    return {r.x + dx, kStripY + 60};
  }

  static constexpr double kStripY = 1000;
  ChosenWidths text_;
};

TEST_F(MoreApps, EntriesStandSideBySideAndTheBackgroundSpansThem) {
  // Entries are the text plus 5, at least 120: 80 gives 120 and 200 gives 205. With gaps of 10
  // they start at 0, 120 + 10 = 130 and 130 + 205 + 10 = 345, and the last ends at 465.
  text_.widths = {{"पहला", 80}, {"दूसरा", 200}, {"तीसरा", 80}};
  writeApps(appElement("पहला", "https://example.org/1") + appElement("दूसरा", "https://example.org/2") +
            appElement("तीसरा", "https://example.org/3"));
  start();
  auto list = entries();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(apps()->totalObjects, 3);
  const double xs[] = {0, 130, 345};
  const double widths[] = {120, 205, 120};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(list[i]->x, xs[i]);
    EXPECT_NEAR(list[i]->getChildByName("mcBg")->width(), widths[i], 1e-9);
  }
  rt::DisplayObject* background = apps()->getChildByName("mcBg");
  // 15 + 465 = 480: no gap is counted after the last entry.
  EXPECT_NEAR(background->width(), container()->x + 465, 1e-9) << "the container's x position plus the entries' span";
}

TEST_F(MoreApps, LabelsAreTheirTextPlusFiveAndAtLeast120Wide) {
  struct Case {
    const char* title;
    double text;
    double entry;
  };
  // 115 and 116 stand on either side of the minimum: 115 + 5 is exactly 120, and 116 + 5 = 121 is
  // the first width to exceed it. The 0 stands for a text that takes no room.
  const Case cases[] = {{"a", 80, 120}, {"b", 115, 120}, {"c", 116, 121}, {"d", 200, 205}, {"e", 0, 120}};
  std::string elements;
  for (const Case& c : cases) {
    text_.widths[c.title] = c.text;
    elements += appElement(c.title, std::string("https://example.org/") + c.title);
  }
  writeApps(elements);
  start();
  auto list = entries();
  ASSERT_EQ(list.size(), std::size(cases));
  double x = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.title);
    auto* label = list[i]->child<rt::TextField>("txtLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), c.title);
    EXPECT_DOUBLE_EQ(label->boxWidth, c.entry);
    EXPECT_DOUBLE_EQ(label->x, 0) << "centred on a background just as wide";
    EXPECT_NEAR(list[i]->getChildByName("mcBg")->width(), c.entry, 1e-9);
    // The icon is 120 wide, so it sits at 0 in a minimum entry and at (205 - 120) / 2 = 42.5 in
    // the widest one.
    EXPECT_DOUBLE_EQ(list[i]->getChildByName("mcIcons")->x, (c.entry - 120) / 2) << "the icon is centred";
    EXPECT_DOUBLE_EQ(list[i]->x, x);
    x += c.entry + 10;
  }
}

TEST_F(MoreApps, ReadsTheFileWithItsByteOrderMarkAndCdataAddresses) {
  // The & would not be well-formed in plain element text, so this address also shows that CDATA is
  // taken literally.
  const std::string url = "https://play.google.com/store/apps/details?id=org.example.one&hl=hi";
  // The first address has line breaks and spaces around its CDATA section, and the test expects
  // them to be gone from app_url.
  const std::string elements =
      "<app title=\"उर्दू सीखें\" type=\"free\" logo=\"self_advert/logo/a.png\">\n"
      "  <app_url>\n    <![CDATA[" +
      url + "]]>\n  </app_url>\n</app>\n" + appElement("दूसरा", "https://example.org/all");
  struct Case {
    const char* encoding;
    std::string bytes;
  };
  // The UTF-16 list gets no kBom, because utf16le() writes its own mark.
  const Case cases[] = {
      {"UTF-8", kBom + "<root>\n" + elements + "</root>\n"},
      {"UTF-16LE", utf16le("<root>\n" + elements + "</root>\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    writeList(c.bytes);
    start();
    auto list = entries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->app_url, url);
    EXPECT_EQ(list[0]->app_type, "free");
    EXPECT_EQ(list[0]->child<rt::TextField>("txtLabel")->text(), "उर्दू सीखें");
    EXPECT_EQ(list[1]->app_url, "https://example.org/all");
    shutDown();
  }
}

TEST_F(MoreApps, MissingAttributesAndAddressReadAsEmptyText) {
  // An element with nothing in it still becomes an entry of the minimum width, so the next one
  // starts at 120 + 10 = 130.
  writeApps("<app/>\n" + appElement("b", "https://example.org/b"));
  start();
  auto list = entries();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->app_url, "");
  EXPECT_EQ(list[0]->app_type, "");
  EXPECT_EQ(list[0]->child<rt::TextField>("txtLabel")->text(), "");
  EXPECT_NEAR(list[0]->getChildByName("mcBg")->width(), 120, 1e-9);
  EXPECT_DOUBLE_EQ(list[1]->x, 130);
}

TEST_F(MoreApps, FilesWithoutEntriesOrThatDoNotParseLeaveTheStripEmpty) {
  struct Case {
    const char* what;
    std::string bytes;
    // Separates well-formed files that merely offer no entry, such as an app under a root of
    // another name, from those the parser rejects. The first kind must leave no log line.
    bool parses;
  };
  const Case cases[] = {
      {"no app elements", kBom + "<root>\n</root>\n", true},
      {"other elements only", kBom + "<root><game title=\"x\"/></root>", true},
      {"another root element", kBom + "<list><app title=\"x\"/></list>", true},
      {"unclosed", kBom + "<root><app title=\"a\" type=\"free\">", false},
      {"not XML", kBom + "apps: one, two", false},
      {"empty file", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeList(c.bytes);
    // Cleared before start(), not after, because the log line is written while the list loads.
    mark();
    start();
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(apps()->totalObjects, 0);
    // Neither load error is reported: the file was read. One that does not
    // parse leaves a single line for the debug log, with the parser's reason.
    if (c.parses) {
      EXPECT_EQ(svc_.effects, Lines{});
    } else {
      ASSERT_EQ(svc_.effects.size(), 1u) << ::testing::PrintToString(svc_.effects);
      // rfind() with position 0 tests for a prefix. The rest is the parser's own wording and is
      // left open.
      EXPECT_EQ(svc_.effects[0].rfind("log app list does not parse: ", 0), 0u) << svc_.effects[0];
    }
    shutDown();
  }
}

TEST_F(MoreApps, LoadErrorsGoOnlyToTheDebugLog) {
  // A valid list beside the application folder. The link to it can thus be refused only for where
  // it leads, not for a missing or broken target.
  std::filesystem::path outside = dir_.parent_path() / (dir_.filename().string() + "-outside.xml");
  std::ofstream(outside) << kBom << "<root>" << appElement("x", "https://example.org/x") << "</root>";
  struct Case {
    const char* what;
    std::function<void()> prepare;
    const char* line;
  };
  const Case cases[] = {
      {"missing file", [] {}, "IO Error: Unable to load xml file."},
      {"a folder in its place", [this] { std::filesystem::create_directories(dir_ / "self_advert/app_list.xml"); },
       "IO Error: Unable to load xml file."},
      {"a link that leads out of the application folder",
       [this, outside] { std::filesystem::create_symlink(outside, dir_ / "self_advert/app_list.xml"); },
       "Security Error: Unable to load xml file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left, be it a folder or a link. A link is removed without
    // touching its target, so the outside list survives.
    std::filesystem::remove_all(dir_ / "self_advert/app_list.xml");
    c.prepare();
    mark();
    start();
    EXPECT_EQ(svc_.effects, Lines{std::string("log ") + c.line}) << "logged once, and nothing is shown";
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(apps()->totalObjects, 0);
    shutDown();
  }
  std::filesystem::remove(outside);
}

TEST_F(MoreApps, FileLoadsRefusePathsThatLeaveTheApplicationFolder) {
  // Only the runtime is needed here, to deliver the completions; the strip and its list play no
  // part.
  launch();
  std::vector<rt::TextLoadResult::Status> seen;
  // Three ways out: straight up, up again after entering a subfolder, and an absolute path.
  for (const char* path : {"../app_list.xml", "self_advert/../../app_list.xml", "/etc/hostname"}) {
    rt::Files::loadText(path, [&seen](rt::TextLoadResult r) { seen.push_back(r.status); });
  }
  EXPECT_TRUE(seen.empty()) << "completions never run inside the call";
  rt::Files::waitForLoads();
  runtime_->runPosted();
  EXPECT_EQ(seen, std::vector<rt::TextLoadResult::Status>(3, rt::TextLoadResult::Status::SecurityError));
}

TEST_F(MoreApps, AReleaseWithinHundredOfThePressOpensTheEntry) {
  // 300 + 5 makes the entry 305 wide, so every press and release below falls on it and only the
  // distance decides.
  text_.widths = {{"wide", 300}};
  writeApps(appElement("wide", "https://example.org/wide") + appElement("next", "https://example.org/next"));
  struct Case {
    double press, release, dy;
    bool opens;
  };
  // The limit of 100 is inclusive and holds both ways. From 20.6 to 120.9 is 100.3 and opens
  // nothing, although both ends cut to whole numbers would be 100 apart. Only the horizontal
  // distance counts: 100 across and 40 down is about 108 in a straight line and still opens.
  const Case cases[] = {
      {20, 120, 0, true},      {120, 20, 0, true},     {20, 121, 0, false}, {121, 20, 0, false},
      {20.6, 120.9, 0, false}, {20.5, 120.5, 0, true}, {20, 120, 40, true}, {50, 50, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.press << " -> " << c.release << " dy " << c.dy);
    start();
    auto list = entries();
    ASSERT_EQ(list.size(), 2u);
    rt::Point from = over(list[0], c.press);
    rt::Point to{from.x + (c.release - c.press), from.y + c.dy};
    mark();
    drag(from, to, 4);
    EXPECT_EQ(svc_.effects, c.opens ? Lines{"open https://example.org/wide _blank"} : Lines{});
    shutDown();
  }
}

TEST_F(MoreApps, TheEntryUnderTheReleaseIsTheOneOpened) {
  writeApps(appElement("one", "https://example.org/one") + appElement("two", "https://example.org/two"));
  start();
  auto list = entries();
  ASSERT_EQ(list.size(), 2u);
  mark();
  // The second entry is tapped because a handler that simply took the first would pass with
  // list[0].
  tap(list[1]);
  EXPECT_EQ(svc_.effects, Lines{"open https://example.org/two _blank"});
}

TEST_F(MoreApps, AddressesTheCheckRefusesAreNamedOnceAndNeverReachTheOpener) {
  struct Case {
    std::string url;
    const char* refusal;  ///< the end of the entry's line, or null for an address that opens
  };
  const Case cases[] = {
      {"https://play.google.com/store/apps/dev?id=123", nullptr},
      {"market://details?id=a.b", nullptr},
      {"mailto:a@example.org?body=line%0D%0Abreak", nullptr},
      {"https://example.org/\u0916\u094B\u091C?q=%E0%A4%96", nullptr},
      {"javascript:alert(1)", "\"javascript:alert(1)\" is not a web, mail or store address"},
      {"file:///etc/passwd", "\"file:///etc/passwd\" is not a web, mail or store address"},
      {"https://example.org/\x01x", "\"https://example.org/\\x01x\" holds a control character (byte 20)"},
      {"https://example.org/\u009B2J", "\"https://example.org/\\xC2\\x9B2J\" holds a control character (byte 20)"},
      {"https://example.org/\xFF\xFE", "\"https://example.org/\\xFF\\xFE\" holds a byte that is not UTF-8 (byte 20)"},
      {"https://example.org/\xC0\xAF", "\"https://example.org/\\xC0\\xAF\" holds a byte that is not UTF-8 (byte 20)"},
  };
  std::string elements;
  for (size_t i = 0; i < std::size(cases); ++i)
    elements += appElement(std::string("t").append(std::to_string(i)), cases[i].url);
  writeApps(elements);
  mark();
  start();
  Lines told, opened;
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].refusal)
      told.push_back("log app list: entry " + std::to_string(i + 1) + " \"t" + std::to_string(i) +
                     "\" opens nothing: its address " + cases[i].refusal);
    else
      opened.push_back("open " + cases[i].url + " _blank");
  }
  EXPECT_EQ(svc_.effects, told) << "one line for each refused entry, when the list is read";
  auto list = entries();
  ASSERT_EQ(list.size(), std::size(cases));
  mark();
  for (vt::AppIcon* entry : list) tap(entry);
  EXPECT_EQ(svc_.effects, opened) << "the others go to the services as written; a refused one does nothing more";
}

TEST_F(MoreApps, IconsFillInAt120AndAFailedOneLeavesTheEntryUsable) {
  writeApps(appElement("one", "https://example.org/one") +
            appElement("two", "https://example.org/two", "self_advert/logo/missing.png") +
            appElement("three", "https://example.org/three", "../outside.png"));
  start();
  auto list = entries();
  ASSERT_EQ(list.size(), 3u);
  auto pic = [](vt::AppIcon* e) { return e->child<rt::Container>("mcIcons")->child<rt::ImageLoader>("pic"); };
  ASSERT_NE(pic(list[0])->content(), nullptr);
  EXPECT_EQ(pic(list[0])->content()->boxWidth, 120);
  EXPECT_EQ(pic(list[0])->content()->boxHeight, 120);
  EXPECT_NEAR(pic(list[0])->boundsIn(list[0]).width, 120, 1e-9);
  // A missing file and a path out of the folder end alike: the loader stays without content and
  // the entry remains in the list.
  EXPECT_EQ(pic(list[1])->content(), nullptr);
  EXPECT_EQ(pic(list[2])->content(), nullptr);
  mark();
  tap(list[1]);
  EXPECT_EQ(svc_.effects, Lines{"open https://example.org/two _blank"});
}

TEST_F(MoreApps, StripAndHeadingFollowTheStoreBuildWhileEntriesAreBuiltAnyway) {
  writeApps(appElement("one", "https://example.org/one"));
  // Without the reveal, visibility stays as the app set it. Comparing with the constant lets the
  // test hold for either kind of build.
  start(false);
  EXPECT_EQ(strip()->visible, vt::Const::isGooglePlayStore);
  EXPECT_EQ(root_->getChildByName("mcMoreAppsHead")->visible, vt::Const::isGooglePlayStore);
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(MoreApps, DragsScrollTheStripAndLaterEntriesDoNotMoveIt) {
  std::string elements;
  // Nine entries of 205 with eight gaps span 1925, and with the container's offset the background
  // is 1940 wide, far more than the window.
  for (int i = 0; i < 9; ++i) {
    std::string title = "app" + std::to_string(i);
    text_.widths[title] = 200;
    elements += appElement(title, "https://example.org/" + title);
  }
  writeApps(elements);
  start();
  // Outlasts the opening movement, which the last test finds still running at 250 and finished by
  // 550.
  wait(600);
  rt::DisplayObject* content = apps();
  EXPECT_EQ(content->x, 0) << "entries that arrive after the set-up do not move the strip";
  ASSERT_GT(content->width(), 750);
  mark();

  // Past the start the content follows at half the finger's travel and springs back.
  runtime_->pointerDown({100, kStripY + 60});
  wait(20);
  runtime_->pointerMove({310, kStripY + 60});
  // The finger went from 100 to 310, so half of 210 is 105.
  EXPECT_NEAR(content->x, 105, 1e-9);
  wait(20);
  runtime_->pointerUp({310, kStripY + 60});
  EXPECT_FALSE(strip()->_mouseOver);
  wait(1000);
  EXPECT_NEAR(content->x, 0, 1e-6);

  runtime_->pointerDown({600, kStripY + 60});
  EXPECT_TRUE(strip()->_mouseOver);
  // Six steps of 50 to the left add up to 300, followed in full since no end is passed. The finger
  // also rises 120 a step, so the first move already takes it above the strip's top.
  for (int i = 1; i <= 6; ++i) {
    wait(20);
    runtime_->pointerMove({600.0 - 50 * i, kStripY + 60 - 120.0 * i});
  }
  EXPECT_NEAR(content->x, -300, 1e-9) << "moves keep feeding the drag when the finger drifts off the strip";
  runtime_->pointerUp({300, 300});
  EXPECT_FALSE(strip()->_mouseOver) << "a release anywhere ends the drag";
  EXPECT_EQ(svc_.effects, Lines{}) << "a drag opens nothing";
  wait(3000);
  EXPECT_LT(content->x, -300) << "the glide carries on in the drag's direction";
  // The glide may not go beyond the point where the content's right edge meets the window's:
  // -(1940 - 750) = -1190.
  EXPECT_GE(content->x, -(content->width() - 750) - 1e-6);
}

TEST_F(MoreApps, ContentWiderThanTheWindowAtSetUpStartsAQuarterIn) {
  // Takes the place of the background from SetUp() under the same name. 1750 - 750 leaves 1000 of
  // overflow, hence the resting place at -250.
  library_.addSymbol(shapeSymbol("stripBg", 1750, 158, 0xcccccc));
  start();  // no data file: the authored background keeps its width
  rt::DisplayObject* content = apps();
  wait(250);
  // Part of the way at 250 shows that the strip slides to its start and does not jump there.
  EXPECT_LT(content->x, 0);
  EXPECT_GT(content->x, -250);
  wait(300);
  EXPECT_NEAR(content->x, -250, 1e-6) << "a quarter of the 1000 units of overflow lies left of the window";
}

}  // namespace
