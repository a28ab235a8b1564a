#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class Clip;
class Container;
class DisplayObject;
}  // namespace rt

namespace vt {

class LessonLayout;

/// Listen and find: a round of questions on a page whose words are buttons.
/// The page says one of its words, as a tap on it would (at the speed chosen,
/// never repeated by the loop), and waits for the learner to tap the tile they
/// heard: a right answer lights the tile green and the next question follows;
/// a wrong one lights the tapped tile red and the right one green, and says
/// the word again before moving on. A round asks ten words, or each word of a
/// short page once, drawn at random without repeats; then the score shows in
/// Hindi with "again" and "next page", and the best score of the page is kept.
///
/// While a round runs nothing else on the page plays: the layout hands every
/// tap to the round. The round belongs to its layout and ends with it.
class SelfTest {
 public:
  /// The round's score panel, a child of the root while it shows.
  static constexpr char kScorePanel[] = "mcTestScore";
  static constexpr char kScoreText[] = "txtScore";
  static constexpr char kAgainButton[] = "btnAgain";
  static constexpr char kNextPageButton[] = "btnNextPage";
  static constexpr int kQuestionsInARound = 10;

  /// A word of the page: its button and the container that starts it.
  struct Word {
    std::weak_ptr<rt::DisplayObject> button;
    size_t container = 0;
  };

  SelfTest(LessonLayout& layout, std::vector<Word> words);
  ~SelfTest();
  SelfTest(const SelfTest&) = delete;
  SelfTest& operator=(const SelfTest&) = delete;

  /// Starts a new round (the first, or "again").
  void start();
  /// A tap on `button` of the page while the round runs.
  void answer(rt::DisplayObject& button);
  /// Whether a question waits for its answer.
  bool asking() const { return asked_ < order_.size() && !answered_; }
  bool finished() const { return finished_; }
  /// The word asked now ("" between questions), and the score so far.
  std::string wordAsked() const;
  int right() const { return right_; }
  /// Questions answered so far.
  int answered() const { return static_cast<int>(asked_) + (answered_ && !finished_ ? 1 : 0); }
  int questions() const { return static_cast<int>(order_.size()); }

  /// Seeds the draw of every round from now on (scenarios); without a seed,
  /// each launch draws its own.
  static void seed(uint32_t value);
  /// The round running on the page now, or null.
  static SelfTest* current();

  /// The mark on a tile: "btn4Right" for the green, "btn4Wrong" for the red.
  static std::string markName(const std::string& button, bool right);

 private:
  void ask();
  void say(size_t index);
  void next();
  /// Runs `then` once the word said has been heard (its strip has stopped).
  void afterHeard(int64_t extraMs, void (SelfTest::*then)());
  void finish();
  void showScore();
  void clearMarks();
  void mark(rt::DisplayObject& button, bool right);
  rt::DisplayObject* buttonAt(size_t index) const;

  LessonLayout& layout_;
  std::vector<Word> words_;
  std::vector<size_t> order_;
  size_t asked_ = 0;
  bool answered_ = false;
  bool finished_ = false;
  int right_ = 0;
  uint64_t timer_ = 0;
  std::vector<std::weak_ptr<rt::DisplayObject>> marks_;
  std::weak_ptr<rt::DisplayObject> panel_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vt
