#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shared/Const.h"
#include "outreach/Donations.h"
#include "platform/display/Controls.h"
#include "OutreachServices.h"

using testing_support::clipSymbol;
using testing_support::OutreachFixture;
using testing_support::place;
using testing_support::shapeSymbol;
using Outcome = testing_support::OutreachServices::OpenOutcome;

namespace {

const char* const kAmounts[] = {"5 USD", "10 USD", "20 USD", "50 USD", "100 USD", "200 USD"};

std::string percentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

struct Request {
  std::string address;
  std::string query;
  std::map<std::string, std::string> fields;
  int fieldCount = 0;
};

Request parse(const std::string& url) {
  Request r;
  size_t q = url.find('?');
  r.address = url.substr(0, q);
  if (q == std::string::npos) return r;
  r.query = url.substr(q + 1);
  size_t start = 0;
  while (start <= r.query.size()) {
    size_t end = r.query.find('&', start);
    if (end == std::string::npos) end = r.query.size();
    std::string pair = r.query.substr(start, end - start);
    size_t eq = pair.find('=');
    r.fields[percentDecode(pair.substr(0, eq))] = eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1));
    ++r.fieldCount;
    start = end + 1;
  }
  return r;
}

/// Page 64 of the code-built book carries the two donation panels and both download clips.
class Donations : public OutreachFixture {
 protected:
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
      rb.radioSelected = i == 1;
      library_.addSymbol(rb);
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

    rt::SymbolDef book = *library_.symbol("mcCon_18");
    for (auto& p : book.placements) {
      if (p.name == "mcPopup") p.symbol = "mcPaypal_541";
      if (p.name == "mcPopup2") p.symbol = "mcBankDetails_556";
    }
    book.placements.push_back(place("mcKesrin", "mcKesrin_514", 64, 64, 100, 1000));
    book.placements.push_back(place("mcDownlo2", "mcDownlo2_58", 64, 64, 400, 1000));
    library_.addSymbol(book);
  }

  void openLastPage() {
    openMainScreen();
    book()->gotoAndStop(64);
    root_->manageNP();
    wait(100);
    ASSERT_NE(paypal(), nullptr);
    ASSERT_NE(bank(), nullptr);
  }
  vt::mcPaypal_541* paypal() const { return book()->child<vt::mcPaypal_541>("mcPopup"); }
  vt::mcBankDetails_556* bank() const { return book()->child<vt::mcBankDetails_556>("mcPopup2"); }
  rt::DisplayObject* in(rt::Container* panel, const std::string& name) const { return panel->getChildByName(name); }
  void showPaypal() {
    paypal()->visible = true;
    bank()->visible = false;
  }
  Request sent(size_t i = 0) const { return parse(svc_.opened.at(i).url); }
};

TEST_F(Donations, SubmitWithoutChoosingSendsTenDollarsWithEveryField) {
  openLastPage();
  EXPECT_FALSE(paypal()->visible) << "the panels start hidden";
  EXPECT_FALSE(bank()->visible);
  showPaypal();
  tap(in(paypal(), "submit"));
  ASSERT_EQ(svc_.opened.size(), 1u);
  EXPECT_EQ(svc_.opened[0].target, "_top");
  Request r = sent();
  EXPECT_EQ(r.address, vt::Const::DONATE_URL);
  EXPECT_TRUE(r.address.ends_with("/cgi-bin/webscr")) << r.address;
  EXPECT_EQ(r.fieldCount, 5) << r.query;
  EXPECT_EQ(r.fields["cmd"], "_s-xclick");
  EXPECT_EQ(r.fields["hosted_button_id"], vt::Const::DONATE_BUTTON_ID);
  EXPECT_FALSE(vt::Const::DONATE_BUTTON_ID.empty());
  EXPECT_EQ(r.fields["on0"], "Donate amount");
  EXPECT_EQ(r.fields["os0"], "10 USD");
  EXPECT_EQ(r.fields["currency_code"], "USD");
  EXPECT_NE(r.query.find("os0=10%20USD"), std::string::npos) << "blanks are encoded: " << r.query;
  EXPECT_NE(r.query.find("on0=Donate%20amount"), std::string::npos) << r.query;
  EXPECT_FALSE(paypal()->visible) << "a request that opened hides the panel";
}

TEST_F(Donations, TheChosenAmountIsSentAndKeptWhileThePageStays) {
  openLastPage();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(kAmounts[i]);
    showPaypal();
    tap(in(paypal(), "rb" + std::to_string(i + 1)));
    EXPECT_EQ(paypal()->strDonate, kAmounts[i]);
    tap(in(paypal(), "submit"));
    ASSERT_EQ(svc_.opened.size(), static_cast<size_t>(i + 1));
    EXPECT_EQ(sent(i).fields["os0"], kAmounts[i]);
  }
  // Closing and showing again keeps the choice: the panel is only hidden.
  showPaypal();
  tap(in(paypal(), "rb4"));
  tap(in(paypal(), "btnClose"));
  showPaypal();
  tap(in(paypal(), "submit"));
  EXPECT_EQ(sent(6).fields["os0"], "50 USD");

  // A new visit to the page makes a new panel, back at the default amount.
  book()->gotoAndStop(63);
  root_->manageNP();
  book()->gotoAndStop(64);
  root_->manageNP();
  wait(50);
  showPaypal();
  tap(in(paypal(), "submit"));
  EXPECT_EQ(sent(7).fields["os0"], "10 USD");
}

TEST_F(Donations, CloseHidesThePanelAndSendsNothing) {
  openLastPage();
  showPaypal();
  tap(in(paypal(), "rb3"));
  tap(in(paypal(), "btnClose"));
  EXPECT_FALSE(paypal()->visible);
  EXPECT_TRUE(svc_.opened.empty());
  EXPECT_EQ(svc_.count("open"), 0);
}

TEST_F(Donations, AFailedOpeningLeavesThePanelShown) {
  openLastPage();
  for (Outcome outcome : {Outcome::Refuses, Outcome::Throws}) {
    SCOPED_TRACE(outcome == Outcome::Refuses ? "refused" : "threw");
    svc_.openOutcome = outcome;
    showPaypal();
    tap(in(paypal(), "submit"));
    EXPECT_TRUE(paypal()->visible);
    EXPECT_EQ(svc_.count("dialog"), 0) << "nothing is reported";
  }
  EXPECT_EQ(svc_.opened.size(), 2u);
  svc_.openOutcome = Outcome::Opens;
  tap(in(paypal(), "submit"));
  EXPECT_FALSE(paypal()->visible);
}

TEST_F(Donations, ATapAnywhereOnTheBankPanelHidesIt) {
  openLastPage();
  struct Case { const char* what; rt::Point at; };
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
  tapAt(bank()->localToGlobal({20, 100}));
  EXPECT_TRUE(bank()->visible) << "a tap beside the panel leaves it";
  EXPECT_GE(svc_.touchPointModes, 1);
}

TEST_F(Donations, DownloadClipsOpenTheirSiblingAppsInANewWindow) {
  openLastPage();
  struct Case { const char* clip; std::string address; };
  const Case cases[] = {{"mcKesrin", vt::Const::SIBLING_APP1_URL}, {"mcDownlo2", vt::Const::SIBLING_APP2_URL}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].clip);
    auto* clip = book()->child<vt::DownloadClip>(cases[i].clip);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->strTorvel2, cases[i].address);
    EXPECT_FALSE(cases[i].address.empty());
    tap(clip->getChildByName("btnDownload"));
    ASSERT_EQ(svc_.opened.size(), i + 1);
    EXPECT_EQ(svc_.opened[i].url, cases[i].address);
    EXPECT_EQ(svc_.opened[i].target, "_blank");
  }
  EXPECT_NE(vt::Const::SIBLING_APP1_URL, vt::Const::SIBLING_APP2_URL);
}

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
