#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "CoreFixture.h"
#include "platform/display/Controls.h"

using namespace rt;
using namespace core_fixture;

TEST(LibraryCoreTest, ContentErrorNamesFileSymbolAndField) {
  ContentError e("content/library.json", "mcCon_18", "children[3].symbol", "unknown symbol \"m25_57x\"");
  EXPECT_STREQ(e.what(),
               "content/library.json: symbol \"mcCon_18\", field \"children[3].symbol\": unknown symbol "
               "\"m25_57x\"");
  EXPECT_EQ(e.file, "content/library.json");
  EXPECT_EQ(e.symbol, "mcCon_18");
  EXPECT_EQ(e.field, "children[3].symbol");
  // An empty symbol or field drops its whole clause, label included, so the message never shows
  // empty quotes.
  ContentError noSymbol("content/library.json", "", "format", "must be 1");
  EXPECT_STREQ(noSymbol.what(), "content/library.json: field \"format\": must be 1");
  ContentError noField("content/library.json", "b11", "", "too large");
  EXPECT_STREQ(noField.what(), "content/library.json: symbol \"b11\": too large");
}

TEST(LibraryCoreTest, InstancesCarryTheirSymbolsFields) {
  Runtime runtime;
  Library library;
  runtime.setLibrary(&library);
  // No size has been set at this point, so 750 is a default.
  EXPECT_EQ(runtime.stage().stageWidth(), 750);

  SymbolDef text;
  text.name = "txtPage";
  text.kind = SymbolDef::Kind::Text;
  text.text = "01";
  text.boxWidth = 80;
  text.boxHeight = 40;
  text.input = true;
  text.restrict = "0-9";
  text.maxChars = 2;
  text.textStyle.size = 30;
  library.addSymbol(text);
  library.addSymbol(box("art", 20, 10));
  library.addSymbol(button("btn", "art"));
  SymbolDef bitmap;
  bitmap.name = "pic";
  bitmap.kind = SymbolDef::Kind::Bitmap;
  bitmap.file = "images/pic.png";
  bitmap.boxWidth = 64;
  bitmap.boxHeight = 32;
  library.addSymbol(bitmap);
  SymbolDef radio;
  radio.name = "rb";
  radio.kind = SymbolDef::Kind::Radio;
  radio.radioLabel = "10 $";
  radio.radioValue = "10 USD";
  radio.radioSelected = true;
  library.addSymbol(radio);

  auto field = library.create<TextField>("txtPage");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->className, "txtPage");
  EXPECT_EQ(field->text(), "01");
  EXPECT_TRUE(field->input);
  EXPECT_EQ(field->restrict(), "0-9");
  EXPECT_EQ(field->maxChars, 2);
  EXPECT_DOUBLE_EQ(field->style.size, 30);
  EXPECT_DOUBLE_EQ(field->boxWidth, 80);

  auto btn = library.create<Button>("btn");
  ASSERT_TRUE(btn);
  // The 20 is the width given to "art" above; the button definition only names that symbol, so its
  // size has to come from the art.
  EXPECT_DOUBLE_EQ(btn->width(), 20);
  EXPECT_EQ(btn->downState(), btn->upState()) << "down and hit default to the up art";

  auto pic = library.create<Bitmap>("pic");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->file, "images/pic.png");
  EXPECT_DOUBLE_EQ(pic->width(), 64);

  auto rb = library.create<RadioButton>("rb");
  ASSERT_TRUE(rb);
  EXPECT_EQ(rb->value, "10 USD");
  EXPECT_TRUE(rb->selected());
  // The symbol exists but is a button, so a request for a Clip yields null instead of an object of
  // the wrong type.
  EXPECT_EQ(library.create<Clip>("btn"), nullptr) << "typed creation of another kind gives null";
}

namespace {

struct PageClip : Clip {};
struct PressButton : Button {};
struct Caption : TextField {};
struct Panel : Container {};  // no symbol's kind

}  // namespace

TEST(LibraryCoreTest, AClassRegisteredForASymbolOfAnotherKindIsRefused) {
  // A class the symbol's kind cannot configure would be built bare: a button
  // without states, a text field without its text.
  Library library;
  library.addSymbol(box("art", 10, 10));
  library.addSymbol(clip("page", 1));
  library.addSymbol(button("go", "art"));
  SymbolDef text;
  text.name = "title";
  text.kind = SymbolDef::Kind::Text;
  library.addSymbol(text);

  struct Case {
    const char* what;
    const char* symbol;
    std::function<void(ClassRegistry&)> registers;
    const char* problem;  ///< null: accepted
  } cases[] = {
      {"a clip's class derived from Clip", "page",
       [](ClassRegistry& r) { r.add("page", [] { return std::make_shared<PageClip>(); }); }, nullptr},
      {"a button's class derived from Button", "go",
       [](ClassRegistry& r) { r.add("go", [] { return std::make_shared<PressButton>(); }); }, nullptr},
      {"a text field's class derived from TextField", "title",
       [](ClassRegistry& r) { r.add("title", [] { return std::make_shared<Caption>(); }); }, nullptr},
      {"a button given a clip's class", "go",
       [](ClassRegistry& r) { r.add("go", [] { return std::make_shared<PageClip>(); }); },
       R"(the pack makes "go" a "button" symbol, but the class registered for it is a "clip" class (derived from )"
       R"(Clip); a "button" symbol needs a class derived from Button)"},
      {"a text field given a clip's class", "title",
       [](ClassRegistry& r) { r.add("title", [] { return std::make_shared<Clip>(); }); },
       R"(the pack makes "title" a "text" symbol, but the class registered for it is a "clip" class)"},
      {"a clip given a text field's class", "page",
       [](ClassRegistry& r) { r.add("page", [] { return std::make_shared<Caption>(); }); },
       R"(the pack makes "page" a "clip" symbol, but the class registered for it is a "text" class (derived from )"
       R"(TextField); a "clip" symbol needs a class derived from Clip)"},
      {"a clip given a class of no kind", "page",
       [](ClassRegistry& r) { r.add("page", [] { return std::make_shared<Panel>(); }); },
       R"(the class registered for it is of no symbol kind)"},
      // A factory typed only as making a DisplayObject is not known until made.
      {"a factory that does not say", "go",
       [](ClassRegistry& r) { r.add("go", ClassRegistry::Factory([] { return std::make_shared<Clip>(); })); }, nullptr},
      {"a class for a symbol the library lacks", "missing",
       [](ClassRegistry& r) { r.add("missing", [] { return std::make_shared<Clip>(); }); }, nullptr},
  };
  for (const Case& c : cases) {
    ClassRegistry registry;
    c.registers(registry);
    try {
      library.checkClasses(registry);
      if (c.problem) ADD_FAILURE() << c.what << ": expected a content error";
    } catch (const ContentError& e) {
      if (!c.problem) {
        ADD_FAILURE() << c.what << ": " << e.what();
        continue;
      }
      EXPECT_EQ(e.file, "library.json") << c.what;
      EXPECT_EQ(e.symbol, c.symbol) << c.what;
      EXPECT_EQ(e.field, "kind") << c.what;
      EXPECT_NE(e.problem.find(c.problem), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(LibraryCoreTest, LoadingRefusesASymbolWhoseRegisteredClassIsOfAnotherKind) {
  // Refused at load, once every symbol is known, before the library loaded
  // earlier is given up, rather than built unconfigured when first shown.
  ClassRegistry::instance().add("kindCheckPlay", [] { return std::make_shared<PageClip>(); });
  const std::string asClip = R"({"format": 1, "root": "main", "symbols": {
    "main": {"kind": "clip", "children": [{"symbol": "kindCheckPlay"}]},
    "kindCheckPlay": {"kind": "clip"}}})";
  Library library;
  library.loadFromString(asClip);

  const std::string asButton = R"({"format": 1, "root": "main", "symbols": {
    "main": {"kind": "clip"},
    "kindCheckPlay": {"kind": "button", "up": "main"}}})";
  try {
    library.loadFromString(asButton);
    FAIL() << "expected a content error";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(),
                 R"(library.json: symbol "kindCheckPlay", field "kind": the pack makes "kindCheckPlay" a "button" )"
                 R"(symbol, but the class registered for it is a "clip" class (derived from Clip); a "button" symbol )"
                 R"(needs a class derived from Button)");
  }
  ASSERT_NE(library.symbol("kindCheckPlay"), nullptr);
  EXPECT_EQ(library.symbol("kindCheckPlay")->kind, SymbolDef::Kind::Clip) << "the library loaded before is kept";
}
