/*
 * Operates the two donation panels and the two download clips on page 64 of a code-built book and
 * checks which address each tap opens. SetUp builds the panels and puts them in the book,
 * openLastPage() goes to that page and calls mark(), and the tests then tap parts and compare the
 * effect lines in svc_ with lines put together from the same constants. Panels are hidden and
 * shown rather than rebuilt while the page stays, so a chosen amount lasts until the page is left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutreachServices.h"
#include "outreach/Donations.h"
#include "platform/display/Controls.h"
#include "platform/services/Services.h"
#include "shared/Const.h"

using testing_support::clipSymbol;
using testing_support::OutreachFixture;
using testing_support::place;
using testing_support::shapeSymbol;
using Outcome = testing_support::OutreachServices::OpenOutcome;

namespace {

// In the order of the radio buttons rb1 to rb6. The same strings are the buttons' values and the
// amounts expected in the request.
const char* const kAmounts[] = {"5 USD", "10 USD", "20 USD", "50 USD", "100 USD", "200 USD"};

/// The effect of a donation request for `amount`: every field in its place,
/// blanks encoded.
std::string donationLine(std::string amount) {
  // Each search resumes where the last blank was; a percent sign stands there now, so the loop
  // moves on. "10 USD" becomes "10%20USD".
  for (size_t at = amount.find(' '); at != std::string::npos; at = amount.find(' ', at)) amount.replace(at, 1, "%20");
  return "open " + vt::Const::DONATE_URL +
         "?cmd=_s-xclick&hosted_button_id=" + rt::percentEncode(vt::Const::DONATE_BUTTON_ID) +
         "&on0=Donate%20amount&os0=" + amount + "&currency_code=USD _top";
}

/// Page 64 of the code-built book carries the two donation panels and both download clips.
class Donations : public OutreachFixture {
 protected:
  // The base set-up comes first because the book symbol changed at the end is taken from the
  // library it leaves behind.
  void SetUp() override {
    OutreachFixture::SetUp();
    library_.addSymbol(shapeSymbol("panelBg", 650, 700, 0xffffee));
    std::vector<rt::Placement> paypal = {place("", "panelBg", 1, 1, 50, 200)};
    for (int i = 0; i < 6; ++i) {
      rt::SymbolDef rb;
      rb.name = std::string("amount") + std::to_string(i + 1);
      rb.kind = rt::SymbolDef::Kind::Radio;
      rb.radioLabel = std::string("$") + kAmounts[i];
      rb.radioValue = kAmounts[i];
      // Selects the second button, "10 USD", which makes it the amount sent when nobody chooses.
      rb.radioSelected = i == 1;
      library_.addSymbol(rb);
      // Rows 70 units apart, from 250 for rb1 to 600 for rb6, which stay above the submit and
      // close buttons at 750.
      paypal.push_back(place("rb" + std::to_string(i + 1), rb.name, 1, 1, 100, 250 + 70.0 * i));
    }
    paypal.push_back(place("submit", "plainButton", 1, 1, 100, 750));
    paypal.push_back(place("btnClose", "plainButton", 1, 1, 500, 750));
    library_.addSymbol(clipSymbol("mcPaypal_541", 1, paypal));

    rt::SymbolDef details = testing_support::textSymbol("bankText", false);
    details.text = "Account 0000 1111 2222";
    details.boxWidth = 400;
    details.boxHeight = 200;
    library_.addSymbol(details);
    library_.addSymbol(clipSymbol("bankLogo", 1, {place("", "box", 1, 1)}));
    library_.addSymbol(clipSymbol("mcBankDetails_556", 1,
                                  {place("", "panelBg", 1, 1, 50, 200), place("txtDetails", "bankText", 1, 1, 100, 300),
                                   place("mcLogo", "bankLogo", 1, 1, 500, 600)}));

    library_.addSymbol(clipSymbol("mcKesrin_514", 1, {place("btnDownload", "plainButton", 1, 1)}));
    library_.addSymbol(clipSymbol("mcDownlo2_58", 1, {place("btnDownload", "plainButton", 1, 1)}));

    // Works on a copy of the book and adds it again under the same name. The popup placements keep
    // their names and all other settings, such as starting hidden; just their symbols are
    // exchanged.
    rt::SymbolDef book = *library_.symbol("mcCon_18");
    for (auto& p : book.placements) {
      if (p.name == "mcPopup") p.symbol = "mcPaypal_541";
      if (p.name == "mcPopup2") p.symbol = "mcBankDetails_556";
    }
    book.placements.push_back(place("mcKesrin", "mcKesrin_514", 64, 64, 100, 1000));
    book.placements.push_back(place("mcDownlo2", "mcDownlo2_58", 64, 64, 400, 1000));
    library_.addSymbol(book);
  }

  // The tests call this first. It checks that both panels exist under their expected types, since
  // the helpers below use them without a check.
  void openLastPage() {
    openMainScreen();
    book()->gotoAndStop(64);
    root_->manageNP();
    wait(100);
    ASSERT_NE(paypal(), nullptr);
    ASSERT_NE(bank(), nullptr);
    wait(100);  // past the start-up reminder: what follows is the page's alone
    mark();
  }
  // Looked up again on each call, because a new visit to the page makes a new panel and a stored
  // pointer would refer to the old one.
  vt::mcPaypal_541* paypal() const { return book()->child<vt::mcPaypal_541>("mcPopup"); }
  vt::mcBankDetails_556* bank() const { return book()->child<vt::mcBankDetails_556>("mcPopup2"); }
  rt::DisplayObject* in(rt::Container* panel, const std::string& name) const { return panel->getChildByName(name); }
  // Sets the flags directly rather than tapping the page's buttons, which are hidden when
  // isGooglePlayStore is set. The bank panel is hidden because its background lies at the same
  // position and could take the taps.
  void showPaypal() {
    paypal()->visible = true;
    bank()->visible = false;
  }
};

TEST_F(Donations, SubmitWithoutChoosingSendsTenDollarsWithEveryField) {
  openLastPage();
  EXPECT_FALSE(paypal()->visible) << "the panels start hidden";
  EXPECT_FALSE(bank()->visible);
  showPaypal();
  tap(in(paypal(), "submit"));
  EXPECT_EQ(svc_.effects, Lines{donationLine("10 USD")});
  EXPECT_TRUE(vt::Const::DONATE_URL.ends_with("/cgi-bin/webscr")) << vt::Const::DONATE_URL;
  EXPECT_FALSE(vt::Const::DONATE_BUTTON_ID.empty());
  EXPECT_FALSE(paypal()->visible) << "a request that opened hides the panel";
}

TEST_F(Donations, TheChosenAmountIsSentAndKeptWhileThePageStays) {
  openLastPage();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(kAmounts[i]);
    mark();
    // Needed in each round, since a request that opens hides the panel again.
    showPaypal();
    tap(in(paypal(), "rb" + std::to_string(i + 1)));
    EXPECT_EQ(paypal()->strDonate, kAmounts[i]);
    tap(in(paypal(), "submit"));
    EXPECT_EQ(svc_.effects, Lines{donationLine(kAmounts[i])});
  }
  // Closing and showing again keeps the choice: the panel is only hidden.
  mark();
  showPaypal();
  tap(in(paypal(), "rb4"));
  tap(in(paypal(), "btnClose"));
  showPaypal();
  tap(in(paypal(), "submit"));
  EXPECT_EQ(svc_.effects, Lines{donationLine("50 USD")});

  // A new visit to the page makes a new panel, back at the default amount.
  book()->gotoAndStop(63);
  root_->manageNP();
  book()->gotoAndStop(64);
  root_->manageNP();
  wait(50);
  mark();
  showPaypal();
  tap(in(paypal(), "submit"));
  EXPECT_EQ(svc_.effects, Lines{donationLine("10 USD")});
}

TEST_F(Donations, CloseHidesThePanelAndSendsNothing) {
  openLastPage();
  showPaypal();
  tap(in(paypal(), "rb3"));
  tap(in(paypal(), "btnClose"));
  EXPECT_FALSE(paypal()->visible);
  EXPECT_EQ(svc_.effects, Lines{});
}

// Covers an opening that is refused and one that throws; in both cases the exception or refusal
// must not reach the user or trigger a second try.
TEST_F(Donations, AFailedOpeningLeavesThePanelShown) {
  openLastPage();
  for (Outcome outcome : {Outcome::Refuses, Outcome::Throws}) {
    SCOPED_TRACE(outcome == Outcome::Refuses ? "refused" : "threw");
    svc_.openOutcome = outcome;
    mark();
    showPaypal();
    tap(in(paypal(), "submit"));
    EXPECT_TRUE(paypal()->visible);
    EXPECT_EQ(svc_.effects, Lines{donationLine("10 USD")}) << "tried once, and nothing is reported";
  }
  // The panel is still shown from the failed tries, so the same panel can be submitted again and
  // is hidden once the opening succeeds.
  svc_.openOutcome = Outcome::Opens;
  tap(in(paypal(), "submit"));
  EXPECT_FALSE(paypal()->visible);
}

TEST_F(Donations, ATapAnywhereOnTheBankPanelHidesIt) {
  openLastPage();
  struct Case {
    const char* what;
    rt::Point at;
  };
  const Case cases[] = {
      {"its text", centre(in(bank(), "txtDetails"))},
      {"a picture on it", centre(in(bank(), "mcLogo"))},
      {"a bare corner", bank()->localToGlobal({55, 205})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bank()->visible = true;
    tapAt(c.at);
    EXPECT_FALSE(bank()->visible);
  }
  bank()->visible = true;
  // Left of and above the background's corner at (50, 200), so the tap misses the panel.
  tapAt(bank()->localToGlobal({20, 100}));
  EXPECT_TRUE(bank()->visible) << "a tap beside the panel leaves it";
  EXPECT_GE(svc_.settingCount("setTouchPointMode"), 1);
}

TEST_F(Donations, DownloadClipsOpenTheirSiblingAppsInANewWindow) {
  openLastPage();
  struct Case {
    const char* clip;
    std::string address;
  };
  const Case cases[] = {{"mcKesrin", vt::Const::SIBLING_APP1_URL}, {"mcDownlo2", vt::Const::SIBLING_APP2_URL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    auto* clip = book()->child<vt::DownloadClip>(c.clip);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->strTorvel2, c.address);
    EXPECT_FALSE(c.address.empty());
    mark();
    tap(clip->getChildByName("btnDownload"));
    EXPECT_EQ(svc_.effects, Lines{"open " + c.address + " _blank"});
  }
  // If both addresses were equal, the checks above could not tell whether the two clips had been
  // swapped.
  EXPECT_NE(vt::Const::SIBLING_APP1_URL, vt::Const::SIBLING_APP2_URL);
}

// Both entry buttons must follow isGooglePlayStore. In a store build the test ends after that
// check, as there are no visible buttons to tap; otherwise each button has to show its own panel.
TEST_F(Donations, TheStoreBuildOffersNeitherPanel) {
  openLastPage();
  EXPECT_EQ(book()->getChildByName("btnPaypal")->visible, !vt::Const::isGooglePlayStore);
  EXPECT_EQ(book()->getChildByName("btnBankTransfer")->visible, !vt::Const::isGooglePlayStore);
  if (vt::Const::isGooglePlayStore) return;
  tap(book()->getChildByName("btnPaypal"));
  EXPECT_TRUE(paypal()->visible);
  paypal()->visible = false;
  tap(book()->getChildByName("btnBankTransfer"));
  EXPECT_TRUE(bank()->visible);
}

}  // namespace
