// Child rules matched against the symbols they name: the engine the root and
// book rules share, and the rules of the classes that stand anywhere.
#include "checker/Checker.h"

#include <regex>
#include <string>
#include <vector>

namespace vt::checker {

namespace {

// Classes the code creates or gives behaviour to wherever they stand.
std::vector<Rule> classRules() {
  std::vector<Rule> paypal;
  for (std::string_view rb : {"rb1", "rb2", "rb3", "rb4", "rb5", "rb6"}) paypal.push_back(Rule{rb, {}, Need::Radio});
  paypal.push_back(tapped(child("submit")));
  paypal.push_back(tapped(child("btnClose")));
  Rule mark = tapped(Rule{"mcBookMark"});
  mark.labels = {"gray", "red"};
  Rule top{"bookmarkTopBorder_46"};
  top.labels = {"hi"};
  Rule caption{"lblBookmarkThisPage_43"};
  caption.labels = {"hi"};
  return {
      child("soochi_mc_20", {}, {child("mcChaptersBtn", "mcChaptersBtn_30")}),
      child("mcPaypal_541", {}, paypal),
      tapped(child("mcBankDetails_556")),
      tapped(child("CreditsScreen", {},
                   {child("mcHead"), child("pic1"), child("pic2"), child("mcBg"), tapped(child("btnShareToFriends")),
                    tapped(child("btnRateUs")), tapped(child("btnSendFeedback")), tapped(child("btnOurWork")),
                    text("txtDebug")})),
      child("BarBgBookRow", {}, {text("txtPageNumber"), tapped(child("btnOpen")), tapped(child("btnDeleteBook"))}),
      tapped(child("AppIcon", {},
                   {child("mcIcons", "mcIcon_607", {Rule{"pic", {}, Need::Loader}}), text("txtLabel"), child("mcBg")})),
      child("mcBookMe_38", {},
            {mark, tapped(child("btnBookmarks")),
             child("mcWinBookList", {},
                   {tapped(child("btnAddBookMark")), tapped(child("btnRemoveBookmark")),
                    tapped(child("btnCloseBookMarkWin")), tapped(child("mcListShade")), child("mcCon")})}),
      top,
      caption,
      child("mcKesrin_514", {}, {tapped(child("btnDownload"))}),
      child("mcDownlo2_58", {}, {tapped(child("btnDownload"))}),
      tapped(child(kPanelClass)),
  };
}

}  // namespace

/// Checks `d` (the symbol `symbol`) against the labels, frames and children of `rule`.
void Checker::checkShape(std::string_view symbol, const SymbolDef& d, const Rule& rule, int frame,
                         const std::string& where) {
  for (auto label : rule.labels)
    if (!labelFrame(d, label)) problem(symbol, where + "label " + inQuotes(label) + " missing");
  if (rule.frames > 0 && d.frames != rule.frames)
    problem(symbol, where + "has " + std::to_string(d.frames) + " frames (expected exactly " +
                        std::to_string(rule.frames) + ")");
  for (const auto& c : rule.children) checkChild(symbol, d, c, frame, where);
}

/// Checks that `parent` holds the child `rule` (on `frame`, 0 for any) as the rule says.
void Checker::checkChild(std::string_view parentName, const SymbolDef& parent, const Rule& rule, int frame,
                         const std::string& where) {
  const Placement* p = find(parent, rule.name, frame);
  std::string ofClass = rule.cls.empty() ? "" : "of class " + std::string(rule.cls);
  if (!p) {
    std::string expected = frame == 0 ? (ofClass.empty() ? "a child of that name" : ofClass)
                                      : "on frame " + std::to_string(frame) + (ofClass.empty() ? "" : ", " + ofClass);
    problem(parentName, where + "child " + inQuotes(rule.name) + " missing (expected " + expected + ")");
    return;
  }
  if (!rule.cls.empty() && p->symbol != rule.cls) {
    // Its children belong to another class; checking them would only repeat this line.
    problem(parentName, where + "child " + inQuotes(rule.name) + " is " + p->symbol + " (expected " + ofClass + ")");
    return;
  }
  if (rule.hidden && p->visible)
    problem(parentName, where + "child " + inQuotes(rule.name) + " is visible (expected hidden)");
  const SymbolDef* d = def(p->symbol);
  if (!d) {
    problem(parentName, where + "child " + inQuotes(rule.name) + ": symbol " + inQuotes(p->symbol) + " missing");
    return;
  }
  checkNeed(parentName, rule, *d, where);
  if (rule.taps) expectTaps(parentName, where + "child " + inQuotes(rule.name), *d);
  checkShape(p->symbol, *d, rule, 0, "");
}

void Checker::checkNeed(std::string_view parentName, const Rule& rule, const SymbolDef& d, const std::string& where) {
  auto wrong = [&](const std::string& expected) {
    problem(parentName,
            where + "child " + inQuotes(rule.name) + " is a " + kindName(d.kind) + " (expected " + expected + ")");
  };
  switch (rule.need) {
    case Need::Any: break;
    case Need::Clip:
      if (d.kind != Kind::Clip) wrong("a clip");
      break;
    case Need::Text:
      if (d.kind != Kind::Text) wrong("a text field");
      break;
    case Need::Loader:
      if (d.kind != Kind::Loader) wrong("an image loader");
      break;
    case Need::InputDigits:
      if (d.kind != Kind::Text)
        wrong("an input text field");
      else if (!d.input || d.restrict != "0-9")
        problem(parentName, where + "child " + inQuotes(rule.name) +
                                " is not an input field restricted to digits (expected input, "
                                "restrict \"0-9\")");
      else if (d.maxChars != 0 && d.maxChars < kPageEntryChars)
        problem(parentName, where + "child " + inQuotes(rule.name) + " holds at most " + std::to_string(d.maxChars) +
                                " characters (expected room for at least " + std::to_string(kPageEntryChars) +
                                ", as in \"007\")");
      break;
    case Need::Radio: {
      if (d.kind != Kind::Radio) {
        wrong("a radio button");
        break;
      }
      static const std::regex amount(R"([0-9]+(\.[0-9]+)? USD)");
      if (!std::regex_match(d.radioValue, amount))
        problem(parentName, where + "radio button " + inQuotes(rule.name) + " has the value " + inQuotes(d.radioValue) +
                                " (expected an amount such as \"10 USD\")");
      break;
    }
  }
}

void Checker::checkClassRules() {
  for (const auto& rule : classRules()) {
    const SymbolDef* d = def(rule.name);
    if (!d) {
      problem(rule.name, "symbol missing (expected a clip the code gives behaviour to)");
      continue;
    }
    if (rule.taps) expectTaps(rule.name, "", *d);
    checkShape(rule.name, *d, rule, 0, "");
  }
  if (const SymbolDef* box = def("mcChaptersBtn_30")) checkChapterButtons(*box);
}

}  // namespace vt::checker
