#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OutreachServices.h"
#include "outreach/CreditsScreen.h"
#include "platform/base/Tween.h"
#include "platform/services/Snapshot.h"
#include "shared/Const.h"

using testing_support::clipSymbol;
using testing_support::OutreachFixture;
using testing_support::place;
using testing_support::shapeSymbol;

namespace {

// One entry for each call of the snapshot function, with the size that was asked for.
struct SnapshotCall {
  const rt::DisplayObject* root;
  int width, height;
  // It is -1 if creditWindow was still empty at that moment, so a recorded 0 also shows that the
  // screen was stored before the picture was taken.
  double screenAlpha;  // the credits screen's alpha when the picture was taken
};

// Matches do not overlap, as the search resumes after the whole match: "aa" is found twice in
// "aaaa". `part` must not be empty, because the search position would then never advance.
size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

/// The credits screen with all its authored children. The background and the
/// pictures are plain art (a shape and bitmaps), the heading a clip: the close
/// targets must work whatever kind of art they are.
class Credits : public OutreachFixture {
 protected:
  void SetUp() override {
    OutreachFixture::SetUp();
    rt::SymbolDef picture;
    picture.name = "creditPicture";
    picture.kind = rt::SymbolDef::Kind::Bitmap;
    picture.file = "pictures/none.png";
    picture.boxWidth = 200;
    picture.boxHeight = 150;
    library_.addSymbol(picture);
    library_.addSymbol(clipSymbol("headArt", 1, {place("", "box", 1, 1)}));
    library_.addSymbol(clipSymbol("noticeArt", 2, {place("", "box", 1, 2)}, {{"shared", 1}, {"rated", 2}}));
    std::vector<rt::Placement> parts = {place("mcBg", "fullWindow", 1, 1),
                                        place("mcHead", "headArt", 1, 1, 300, 40),
                                        place("pic1", "creditPicture", 1, 1, 50, 200),
                                        place("pic2", "creditPicture", 1, 1, 450, 200),
                                        place("btnShareToFriends", "plainButton", 1, 1, 100, 500),
                                        place("btnRateUs", "plainButton", 1, 1, 300, 500),
                                        place("btnSendFeedback", "plainButton", 1, 1, 500, 500),
                                        place("btnOurWork", "plainButton", 1, 1, 300, 700),
                                        place("txtDebug", "plainText", 1, 1, 50, 1000),
                                        place("btnClose", "plainButton", 1, 1, 640, 20),
                                        place("mcNotice", "noticeArt", 1, 1, 100, 1150)};
    parts.back().visible = false;
    library_.addSymbol(clipSymbol("CreditsScreen", 1, parts));
    rt::setSnapshotFunction([this](const rt::DisplayObject& root, int w, int h) {
      auto* open = vt::VelmiTorvel::creditWindow.get();
      snapshots_.push_back({&root, w, h, open ? open->alpha : -1});
      rt::Image image;
      image.width = w;
      image.height = h;
      image.rgba.assign(static_cast<size_t>(w) * h * 4, 7);
      return image;
    });
  }
  void TearDown() override {
    shutDown();
    rt::setSnapshotFunction({});
    OutreachFixture::TearDown();
  }
  /// Ends this run of the app, so the next launch starts a fresh one.
  void shutDown() {
    vt::VelmiTorvel::creditWindow.reset();
    runtime_.reset();
  }

  /// Asks the root for the credits screen the way the help button does.
  void requestCredits() {
    rt::Event request(vt::Const::GO_TO_CREDITS, true, true);
    root_->dispatchEvent(request);
    runtime_->flushCreated();  // as after any handler: the new screen's first frame runs
  }
  vt::CreditsScreen* screen() const { return dynamic_cast<vt::CreditsScreen*>(vt::VelmiTorvel::creditWindow.get()); }
  rt::DisplayObject* part(const std::string& name) const { return screen()->getChildByName(name); }
  rt::Clip* notice() const { return screen()->child<rt::Clip>("mcNotice"); }
  bool onRoot(const rt::DisplayObject* o) const { return o && root_->contains(o); }
  /// Opens the screen on the start screen and waits until its buttons are wired.
  void openWired() {
    launch();
    requestCredits();
    ASSERT_NE(screen(), nullptr);
    wait(250);
  }
  void tapButtons() {
    for (const char* b : {"btnShareToFriends", "btnRateUs", "btnSendFeedback", "btnOurWork"}) tap(part(b));
  }
  // The effect line of each button.
  static std::string shareLine() {
    return "share Velmi Torvel भाग 2 - A timepass game on android play store!|" + vt::Const::strDescription +
           ", Play 'Velmi Torvel भाग 2' on android at " + vt::Const::strApplicationURL + "|750x1334";
  }
  static std::string mailLine() { return "mail " + vt::Const::FEEDBACK_EMAIL + "|Velmi Torvel भाग 2|"; }
  static std::string ourWorkLine() { return "open " + vt::Const::FB_APPS_URL + " _blank"; }

  std::vector<SnapshotCall> snapshots_;
};

TEST_F(Credits, OpensOnTopWithASnapshotOfTheScreenBeneath) {
  launch();
  requestCredits();
  ASSERT_NE(screen(), nullptr);
  EXPECT_EQ(root_->getChildAt(root_->numChildren() - 1), screen()) << "the screen is the root's top-most child";
  EXPECT_EQ(screen()->rootClip, vt::VelmiTorvel::ROOT);
  ASSERT_EQ(snapshots_.size(), 1u);
  EXPECT_EQ(snapshots_[0].root, vt::VelmiTorvel::ROOT) << "the whole root is drawn";
  EXPECT_EQ(snapshots_[0].width, 750);
  EXPECT_EQ(snapshots_[0].height, 1334);
  EXPECT_EQ(snapshots_[0].screenAlpha, 0) << "taken as the fade-in begins, so the screen itself is not in the picture";
  EXPECT_EQ(screen()->myBitmapData.width, 750);
  EXPECT_EQ(screen()->myBitmapData.height, 1334);
  EXPECT_GE(svc_.settingCount("setTouchPointMode"), 1);

  auto* first = screen();
  requestCredits();
  EXPECT_EQ(screen(), first) << "a second request while one is open changes nothing";
  EXPECT_EQ(snapshots_.size(), 1u);
  int screens = 0;
  // Adds 1 for each child that is a credits screen, so a second screen would show up even if
  // creditWindow still pointed to the first.
  for (const auto& c : root_->children()) screens += dynamic_cast<vt::CreditsScreen*>(c.get()) != nullptr;
  EXPECT_EQ(screens, 1);
}

TEST_F(Credits, FadesInFromZeroToItsAlphaWithElasticEaseOverHalfASecond) {
  launch();
  requestCredits();
  ASSERT_NE(screen(), nullptr);
  const int64_t start = runtime_->now();
  EXPECT_EQ(screen()->alpha, 0);
  int samples = 0;
  while (runtime_->now() - start < 600) {
    double before = screen()->alpha;
    wait(1);
    int64_t elapsed = runtime_->now() - start;
    if (screen()->alpha == before) continue;
    ++samples;
    double expected = elapsed >= 500 ? 1.0 : rt::applyEase(rt::Ease::ElasticIn, elapsed / 500.0);
    EXPECT_NEAR(screen()->alpha, expected, 1e-9) << "at " << elapsed << " ms";
  }
  EXPECT_GT(samples, 5);
  EXPECT_EQ(screen()->alpha, 1);
}

TEST_F(Credits, ButtonsWaitTwoHundredMillisecondsButTheCloseTargetsDoNot) {
  launch();
  requestCredits();
  wait(190);
  mark();
  tapButtons();
  EXPECT_EQ(svc_.effects, Lines{}) << "the buttons are not wired yet";
  EXPECT_NE(screen(), nullptr);
  wait(20);
  mark();  // the start-up reminder is due by now
  tapButtons();
  EXPECT_EQ(svc_.effects, (Lines{shareLine(), "rate launch", "rate prompt", mailLine(), ourWorkLine()}));
  EXPECT_NE(screen(), nullptr) << "the buttons do not close the screen";

  // Each close target, clicked at once after opening, starts the fade-out.
  runtime_->keyDown(rt::Key::Back);
  wait(600);
  ASSERT_EQ(screen(), nullptr);
  for (const char* target : {"btnClose", "mcHead", "pic1", "pic2", "mcBg"}) {
    SCOPED_TRACE(target);
    requestCredits();
    ASSERT_NE(screen(), nullptr);
    auto opened = vt::VelmiTorvel::creditWindow;
    wait(10);
    tap(part(target));
    wait(490);
    EXPECT_TRUE(onRoot(opened.get())) << "still fading out";
    wait(50);  // the fade ends on the first frame tick after its half second
    EXPECT_FALSE(onRoot(opened.get())) << "removed when the fade-out ends";
    EXPECT_EQ(vt::VelmiTorvel::creditWindow, nullptr);
  }
}

TEST_F(Credits, FadeOutEndsInRemovalAndTheNextRequestOpensAFreshScreen) {
  launch();
  requestCredits();
  wait(600);
  auto first = vt::VelmiTorvel::creditWindow;
  ASSERT_NE(first, nullptr);
  const int children = root_->numChildren();
  const int64_t closedAt = runtime_->now();
  tap(part("mcBg"));
  wait(100);
  tap(part("pic1"));                 // a second close while fading out
  runtime_->keyDown(rt::Key::Back);  // and a third, by the back key
  double lastAlpha = first->alpha;
  while (vt::VelmiTorvel::creditWindow && runtime_->now() - closedAt < 1000) {
    wait(1);
    if (first->alpha != lastAlpha && vt::VelmiTorvel::creditWindow) {
      int64_t elapsed = runtime_->now() - closedAt;
      EXPECT_NEAR(first->alpha, 1 - rt::applyEase(rt::Ease::ElasticIn, elapsed / 500.0), 1e-9)
          << "the later closes do not restart the fade, at " << elapsed << " ms";
      lastAlpha = first->alpha;
    }
  }
  EXPECT_LE(runtime_->now() - closedAt, 500 + 1000 / 24 + 1) << "removed when the first fade-out ends";
  EXPECT_EQ(vt::VelmiTorvel::creditWindow, nullptr);
  EXPECT_FALSE(onRoot(first.get()));
  EXPECT_EQ(root_->numChildren(), children - 1) << "removed once";

  requestCredits();
  ASSERT_NE(screen(), nullptr);
  EXPECT_NE(screen(), first.get()) << "a screen is never reused";
  EXPECT_EQ(snapshots_.size(), 2u) << "each opening takes a new snapshot";
  auto second = vt::VelmiTorvel::creditWindow;
  wait(1000);
  EXPECT_EQ(vt::VelmiTorvel::creditWindow, second) << "nothing left of the first screen closes the second";
  EXPECT_TRUE(onRoot(second.get()));
  EXPECT_EQ(second->alpha, 1);
}

// Starts from page 5 of the book, where a back key that reached the book would change the page.
// The last lines press the key once more without the screen to show that it does so.
TEST_F(Credits, BackKeyOnlyFadesTheScreenOut) {
  openMainScreen();
  book()->gotoAndStop(5);
  root_->manageNP();
  wait(100);
  requestCredits();
  auto opened = vt::VelmiTorvel::creditWindow;
  ASSERT_NE(opened, nullptr);
  wait(300);
  mark();
  runtime_->keyDown(rt::Key::Back);
  wait(100);
  EXPECT_TRUE(onRoot(opened.get())) << "fading out, not gone at once";
  EXPECT_LT(opened->alpha, 1);
  runtime_->keyDown(rt::Key::Back);  // while fading out: asks it to close again, nothing else
  // With the 100 ms above this makes 550 ms since the first key press. A fade restarted by the
  // second press would end at 600 ms or later, and the screen would still be there.
  wait(450);
  EXPECT_EQ(vt::VelmiTorvel::creditWindow, nullptr);
  EXPECT_FALSE(onRoot(opened.get()));
  EXPECT_EQ(page(), 5) << "no page turned";
  EXPECT_EQ(root_->currentLabel(), "main");
  EXPECT_EQ(svc_.effects, Lines{}) << "no exit confirmation, no exit";
  runtime_->keyDown(rt::Key::Back);
  EXPECT_EQ(page(), 1) << "with the screen gone, back turns pages again";
}

TEST_F(Credits, ShareSendsTheTitleTheDescriptionTwiceTheAddressAndTheSnapshot) {
  openWired();
  mark();
  tap(part("btnShareToFriends"));
  EXPECT_EQ(svc_.effects, Lines{shareLine()}) << "the picture is the whole screen, 750 x 1334";
  const std::string url = vt::Const::strApplicationURL;
  // An empty address would satisfy the ends_with check whatever the description said, and
  // occurrences() could not count it.
  ASSERT_FALSE(url.empty());
  EXPECT_TRUE(vt::Const::strDescription.ends_with("Get it at " + url));
  ASSERT_EQ(svc_.effects.size(), 1u);
  EXPECT_EQ(occurrences(svc_.effects[0], url), 2u) << svc_.effects[0];
  EXPECT_EQ(svc_.lastShareSheet.width, 800);
  EXPECT_EQ(svc_.lastShareSheet.height, 800);
}

TEST_F(Credits, ShareAndRateSayWhatTheyDidInANoticeThatFadesAway) {
  openWired();
  ASSERT_NE(notice(), nullptr);
  EXPECT_FALSE(notice()->visible);
  tap(part("btnShareToFriends"));
  EXPECT_TRUE(notice()->visible);
  EXPECT_EQ(notice()->currentLabel(), "shared");
  wait(1000);
  EXPECT_EQ(notice()->alpha, 1) << "held while it is read";
  wait(2000);
  EXPECT_FALSE(notice()->visible) << "faded out and hidden";
  EXPECT_EQ(notice()->alpha, 0);

  tap(part("btnRateUs"));
  EXPECT_EQ(notice()->currentLabel(), "rated");
  wait(2000);
  const double fading = notice()->alpha;
  EXPECT_GT(fading, 0);
  EXPECT_LT(fading, 1) << "on its way out";
  // A new notice during the fade-out takes over and is held for as long again.
  tap(part("btnShareToFriends"));
  EXPECT_EQ(notice()->currentLabel(), "shared");
  wait(1500);
  EXPECT_TRUE(notice()->visible);
  EXPECT_EQ(notice()->alpha, 1) << "the first notice's wait no longer counts";
  wait(1500);
  ASSERT_NE(screen(), nullptr) << "the notice leaves the screen open";
  EXPECT_FALSE(notice()->visible);
}

TEST_F(Credits, MailGoesToTheFeedbackAddressWithTheTitleAndAnEmptyBody) {
  openWired();
  mark();
  tap(part("btnSendFeedback"));
  EXPECT_EQ(svc_.effects, Lines{mailLine()});
  EXPECT_FALSE(vt::Const::FEEDBACK_EMAIL.empty());
  tap(part("btnOurWork"));
  tap(part("btnRateUs"));
  EXPECT_EQ(svc_.effects, (Lines{mailLine(), ourWorkLine(), "rate launch", "rate prompt"}));
}

TEST_F(Credits, MailOutcomesAreAppendedToTheHiddenDebugField) {
  openWired();
  auto* debug = screen()->child<rt::TextField>("txtDebug");
  ASSERT_NE(debug, nullptr);
  EXPECT_FALSE(debug->visible);
  struct Case {
    rt::MailResult result;
    const char* line;
  };
  const Case cases[] = {{rt::MailResult::Sent, "Mail sent!"},
                        {rt::MailResult::Saved, "Mail saved."},
                        {rt::MailResult::Cancelled, "Mail canceled."},
                        {rt::MailResult::Failed, "Failed sending mail."}};
  // Outcomes are added to whatever the field already holds, so the expectation grows from its
  // present text by a line break and a message per case.
  std::string expected = debug->text();
  mark();
  for (const Case& c : cases) {
    tap(part("btnSendFeedback"));
    ASSERT_TRUE(svc_.mailResult) << c.line;
    // The service keeps the callback it was handed with the mail, and the test calls it itself to
    // play each outcome in turn.
    auto report = std::move(svc_.mailResult);
    report(c.result);
    expected += std::string("\n") + c.line;
    EXPECT_EQ(debug->text(), expected) << c.line;
  }
  EXPECT_FALSE(debug->visible);
  // The parentheses build a list of equal lines, one mail for each case.
  EXPECT_EQ(svc_.effects, Lines(std::size(cases), mailLine())) << "the outcome is written nowhere else";
}

TEST_F(Credits, UnsupportedFacilitiesLeaveTheirButtonsInert) {
  struct Case {
    const char* what;
    bool share, generic, mail, rate;
    bool shares, rates, mails;
  };
  const Case cases[] = {
      {"no share facility", false, true, true, true, false, true, false},
      {"no generic share", true, false, true, true, false, true, true},
      {"no e-mail", true, true, false, true, true, true, false},
      {"no rate prompt", true, true, true, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    svc_.shareOk = c.share;
    svc_.genericShare = c.generic;
    svc_.mailOk = c.mail;
    svc_.rateOk = c.rate;
    openWired();
    mark();
    tapButtons();
    Lines expected;
    if (c.shares) expected.push_back(shareLine());
    if (c.rates) {
      expected.push_back("rate launch");
      expected.push_back("rate prompt");
    }
    if (c.mails) expected.push_back(mailLine());
    expected.push_back(ourWorkLine());  // the makers' page needs no facility
    EXPECT_EQ(svc_.effects, expected);
    EXPECT_EQ(notice()->visible, c.shares || c.rates) << "a notice only for what was done";
    if (notice()->visible) {
      EXPECT_EQ(notice()->currentLabel(), c.rates ? "rated" : "shared");
    }
    shutDown();
  }
}

}  // namespace
