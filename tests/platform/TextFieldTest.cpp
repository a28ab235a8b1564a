/*
 * Drives TextField by direct calls, with no window or font, and checks the text, selection and
 * events that result. Typed text has to pass the restrict pattern and the length limit, and a
 * change event follows only if something got through. Text set by code raises no such event. Each
 * test builds its own fields, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/display/Container.h"
#include "platform/display/TextField.h"

using namespace rt;

TEST(TextFieldTest, RestrictSyntaxDecidesWhatMayBeTyped) {
  struct Case {
    const char* restrict;
    const char* typed;
    const char* kept;
  };
  // Each string goes in by a single typeText call, and refused characters drop out one by one
  // while the rest stay. In "A-Za-z" the dashes only form ranges, so "Ab1-z" loses both its digit
  // and its dash.
  const Case cases[] = {
      {"0-9", "a1b2c3", "123"},
      {"0-9", "٣4", "4"},  // only ASCII digits, not Arabic-Indic ones
      {"", "any thing", "any thing"},
      {"A-Za-z", "Ab1-z", "Abz"},
      {"0-9.", "1.5e", "1.5"},
      {"a\\-z", "a-bz", "a-z"},  // an escaped dash is a literal
      {"^0-9", "a1b2", "ab"},    // a leading caret excludes
      {"a-z^m", "amz", "az"},    // a later caret excludes from what came before
      {"अ-ह", "कa", "क"},        // ranges work beyond ASCII
  };
  for (const Case& c : cases) {
    TextField f;
    f.input = true;
    f.setRestrict(c.restrict);
    f.typeText(c.typed);
    EXPECT_EQ(f.text(), c.kept) << "restrict \"" << c.restrict << "\" typing \"" << c.typed << "\"";
  }
}

TEST(TextFieldTest, MaxCharsCountsCharactersNotBytesAndBackspaceRemovesOne) {
  TextField f;
  f.input = true;
  // The typed word has six code points. The first three fill the field and the rest are cut, yet
  // typeText returns true because part of it went in.
  f.maxChars = 3;
  EXPECT_TRUE(f.typeText("नमस्ते"));
  EXPECT_EQ(f.text(), "नमस") << "three code points, nine bytes";
  EXPECT_FALSE(f.typeText("x")) << "the field is full";
  f.deleteBackward();
  EXPECT_EQ(f.text(), "नम");
  // The deletion left room for one more character, so the limit cannot be what keeps these out.
  f.typeText("\n\x01");
  EXPECT_EQ(f.text(), "नम") << "control characters are refused in a one-line field";
  f.typeText("\xff");
  EXPECT_EQ(f.text(), "नम") << "malformed UTF-8 is refused";
}

TEST(TextFieldTest, ChangeIsDispatchedOnlyWhenTypingChangedTheText) {
  TextField f;
  f.input = true;
  f.setRestrict("0-9");
  int changes = 0;
  f.addEventListener(EventType::kChange, ListenerKey::tagged(&changes, 0), [&](Event&) { ++changes; });
  f.typeText("abc");
  EXPECT_EQ(changes, 0);
  f.typeText("7");
  EXPECT_EQ(changes, 1);
  f.setText("12");  // code sets text without a change event
  EXPECT_EQ(changes, 1);
  // Appending puts a line break between the old text and the new.
  f.appendText("34");
  EXPECT_EQ(f.text(), "12\n34");
}

TEST(TextFieldTest, ASelectedTextIsReplacedByTypingAndRemovedByEitherDelete) {
  struct Case {
    const char* name;
    void (*edit)(TextField&);
    const char* left;
    bool stillSelected;
  };
  const Case cases[] = {
      {"typing replaces", [](TextField& f) { f.typeText("7"); }, "7", false},
      {"a refused character keeps it", [](TextField& f) { f.typeText("x"); }, "64", true},
      {"backspace removes it", [](TextField& f) { f.deleteBackward(); }, "", false},
      {"delete removes it", [](TextField& f) { f.deleteForward(); }, "", false},
      {"set by code: no selection", [](TextField& f) { f.setText("12"); }, "12", false},
  };
  for (const Case& c : cases) {
    TextField f;
    f.input = true;
    f.setRestrict("0-9");
    // "64" fills the field, so "7" can only enter by taking the selection's place. "x" fails the
    // pattern and must leave the selection as it was.
    f.maxChars = 2;
    f.setText("64");
    f.selectAll();
    ASSERT_TRUE(f.allSelected()) << c.name;
    c.edit(f);
    EXPECT_EQ(f.text(), c.left) << c.name;
    EXPECT_EQ(f.allSelected(), c.stillSelected) << c.name;
  }

  TextField f;
  f.input = true;
  f.maxChars = 2;
  f.setText("64");
  f.selectAll();
  EXPECT_TRUE(f.typeText("12")) << "a full field takes a whole new entry over its selection";
  EXPECT_EQ(f.text(), "12");
  f.deleteForward();
  EXPECT_EQ(f.text(), "12") << "nothing follows the caret without a selection";
  f.deleteBackward();
  f.typeText("3");
  EXPECT_EQ(f.text(), "13") << "once the selection is gone typing appends";
  f.setText("");
  f.selectAll();
  EXPECT_FALSE(f.allSelected()) << "an empty text has nothing to select";
}

TEST(TextFieldTest, EnterBubblesFromTheField) {
  auto f = std::make_shared<TextField>();
  f->input = true;
  auto parent = std::make_shared<Container>();
  parent->addChild(f);
  int entered = 0;
  // The listener sits on the parent, so a count of 1 shows the event travelled up, while its
  // target must still be the field.
  parent->addEventListener(EventType::kEnter, ListenerKey::tagged(&entered, 0), [&](Event& e) {
    ++entered;
    EXPECT_EQ(e.targetObject(), f.get());
  });
  f->enter();
  EXPECT_EQ(entered, 1);
}
