/*
 * Checks the text that ContentError builds and the way a Library turns symbol definitions into
 * display objects. The second test fills a Library by hand with addSymbol(), then asks create()
 * for symbols by name and compares the objects' fields with the definitions.
 */
#include <gtest/gtest.h>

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
