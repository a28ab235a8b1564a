#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/runtime/Runtime.h"
#include "platform/storage/JsonFile.h"
#include "platform/storage/SharedStorage.h"
#include "support/FakeServices.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using rt::SharedStorage;
using rt::StoredValue;

// Binary mode keeps every byte as stored. A file that cannot be opened also gives an empty string,
// so this cannot tell a missing file from an empty one.
std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// when this returns. An existing file is replaced, but a missing folder is not created.
void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

class SharedStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SharedStorage::setDataDirectory(dir_);
    SharedStorage::resetCache();
  }
  void TearDown() override {
    SharedStorage::resetCache();
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
  }
  std::vector<std::string> filesInDir() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  /// The record as a fresh start would read it.
  std::shared_ptr<SharedStorage> reopen(const std::string& name) {
    SharedStorage::resetCache();
    return SharedStorage::getLocal(name);
  }
  testing_support::TempDir scratch_{"storage"};
  fs::path dir_ = scratch_.path();
};

TEST_F(SharedStorageTest, ValuesSurviveAFlushAndAFreshRead) {
  auto record = SharedStorage::getLocal("Pelarix_");
  EXPECT_TRUE(record->data().empty()) << "a record never written starts empty";
  EXPECT_EQ(SharedStorage::getLocal("Pelarix_"), record) << "records are cached per name";

  // The last of the 65 marks is set, so a shortened or shifted array would not compare equal.
  StoredValue::Array marks(65, StoredValue(false));
  marks[3] = true;
  marks[64] = true;
  StoredValue::Array nested = {StoredValue(1.5), StoredValue(StoredValue::Array{true, "x", StoredValue::Array{}}),
                               StoredValue("नमस्ते \"quoted\"\n")};
  record->set("arrBookMe", marks);
  record->set("nested", nested);
  record->set("flag", false);
  record->set("count", 42);
  // -0.125 is -1/8, which binary floating point holds exactly, so the equality check does not
  // depend on rounding.
  record->set("fraction", -0.125);
  record->set("empty", StoredValue::Array{});
  record->set("title", "");
  ASSERT_TRUE(record->flush());

  auto again = reopen("Pelarix_");
  // Shows that the cache was really dropped; otherwise the next check would compare the record
  // with itself.
  ASSERT_NE(again, record);
  EXPECT_EQ(again->data(), record->data());
  EXPECT_EQ(again->get("arrBookMe"), StoredValue(marks));
  EXPECT_FALSE(again->get("missing").has_value());
  // Written whole and atomically: the record's file and nothing else, no temporary left over.
  EXPECT_EQ(filesInDir(), std::vector<std::string>{"Pelarix_.json"});
}

TEST_F(SharedStorageTest, ARewriteReplacesTheWholeRecord) {
  auto record = SharedStorage::getLocal("r");
  record->set("a", 1);
  record->set("b", 2);
  ASSERT_TRUE(record->flush());
  // Erased straight from the map. A flush that merged into the old file would bring "a" back.
  record->data().erase("a");
  ASSERT_TRUE(record->flush());
  auto again = reopen("r");
  EXPECT_FALSE(again->get("a").has_value());
  EXPECT_EQ(again->get("b"), StoredValue(2));
  EXPECT_EQ(filesInDir(), std::vector<std::string>{"r.json"});
}

// Bytes that may not stand in a file name become "%" and two hex digits: "/" is 2F, so "a/b"
// becomes "a%2Fb". The percent sign is escaped too, as %25, so a name that contains "%2F" cannot
// share a file with one that contains "/". Dots are kept, except in the name "..", which is
// escaped whole.
TEST_F(SharedStorageTest, NamesNeverLeaveTheDataFolder) {
  struct Case {
    std::string name, file;
  } cases[] = {
      {"Pelarix_", "Pelarix_.json"},
      {"v1.2-beta", "v1.2-beta.json"},
      {"../escape", "..%2Fescape.json"},
      {"a/b", "a%2Fb.json"},
      {"..", "%2E%2E.json"},
      {"50%", "50%25.json"},
      {"पन्ना", "%E0%A4%AA%E0%A4%A8%E0%A5%8D%E0%A4%A8%E0%A4%BE.json"},
      {"with space", "with%20space.json"},
  };
  for (const Case& c : cases) {
    auto record = SharedStorage::getLocal(c.name);
    EXPECT_EQ(record->file(), dir_ / c.file) << c.name;
    record->set("k", c.name);
    ASSERT_TRUE(record->flush()) << c.name;
    EXPECT_TRUE(fs::exists(dir_ / c.file)) << c.name;
    EXPECT_EQ(reopen(c.name)->get("k"), StoredValue(c.name)) << c.name;
  }
  // Unescaped, "../escape" would have landed here, one level above the data folder.
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape.json"));
}

TEST_F(SharedStorageTest, BrokenRecordsAreSetAsideIntactAndReadAsEmpty) {
  const char* broken[] = {
      "{\"arrBookMe\": [true, fal",  // cut off mid-write
      "",                            // empty file
      "[true, false]",               // not an object of keys
      "\xff\xfe garbage",
  };
  for (const char* bytes : broken) {
    SCOPED_TRACE(bytes);
    // Each case starts with an empty folder, so the single file counted below can only come from
    // this case.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    writeBytes(dir_ / "rec.json", bytes);

    // The services are declared before the runtime that keeps a pointer to them, so they are
    // destroyed after it. Both must be in place before reopen(), since reading the record is what
    // writes the log line.
    testing_support::FakeServices services;
    rt::Runtime runtime;
    runtime.setServices(&services);
    auto record = reopen("rec");
    EXPECT_TRUE(record->data().empty());

    std::vector<std::string> files = filesInDir();
    // One file means the broken record was moved rather than copied, and that reading alone wrote
    // no new rec.json.
    ASSERT_EQ(files.size(), 1u);
    const std::string& aside = files[0];
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(aside.rfind("rec.corrupt-", 0), 0u) << aside;
    EXPECT_EQ(aside.substr(aside.size() - 5), ".json") << aside;
    EXPECT_EQ(readBytes(dir_ / aside), bytes) << "the broken bytes are kept as they were";
    ASSERT_EQ(services.effects.size(), 1u);
    EXPECT_EQ(services.effects[0].rfind("log ", 0), 0u) << services.effects[0];
    EXPECT_NE(services.effects[0].find(aside), std::string::npos)
        << "the log names where it went: " << services.effects[0];

    // The next write starts a fresh record beside the one set aside.
    record->set("arrBookMe", StoredValue::Array{false});
    ASSERT_TRUE(record->flush());
    EXPECT_EQ(reopen("rec")->get("arrBookMe"), StoredValue(StoredValue::Array{false}));
    EXPECT_EQ(readBytes(dir_ / aside), bytes);
  }
}

// Both records are set aside one right after the other under the same record name, so the names
// they get must still differ. The contents are sorted because the order of those names is not
// known here.
TEST_F(SharedStorageTest, ASecondBrokenRecordDoesNotOverwriteTheFirst) {
  writeBytes(dir_ / "rec.json", "first broken");
  reopen("rec");
  writeBytes(dir_ / "rec.json", "second broken");
  reopen("rec");
  std::vector<std::string> contents;
  for (const std::string& name : filesInDir()) contents.push_back(readBytes(dir_ / name));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first broken", "second broken"}));
}

/// A record that holds the marks and, under another key, arrays nested `depth` deep.
std::string markedRecordNested(int depth) {
  // A depth of 2 gives "junk": [[]]. The object around it adds one more level to the whole record.
  return "{\"arrBookMe\": [false, true, false], \"junk\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST_F(SharedStorageTest, ARecordNestedTooDeepIsSetAsideNotFollowedDown) {
  // 50,000 levels in 100 KB once overflowed the stack on every start.
  for (int depth : {50'000, rt::JsonFile::kMaxDepth}) {
    SCOPED_TRACE(depth);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // With kMaxDepth arrays inside the object the record is kMaxDepth + 1 levels deep, the
    // smallest nesting that is refused.
    const std::string bytes = markedRecordNested(depth);
    writeBytes(dir_ / "Pelarix_.json", bytes);
    auto record = reopen("Pelarix_");
    EXPECT_TRUE(record->data().empty());
    std::vector<std::string> files = filesInDir();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("Pelarix_.corrupt-", 0), 0u) << files[0];
    // Compared inside EXPECT_TRUE, so a failure does not print 100,000 brackets.
    EXPECT_TRUE(readBytes(dir_ / files[0]) == bytes) << "the record is kept as it was";
  }
  // The outer object is the first level: nesting up to the bound still reads.
  writeBytes(dir_ / "Pelarix_.json", markedRecordNested(rt::JsonFile::kMaxDepth - 1));
  EXPECT_EQ(reopen("Pelarix_")->get("arrBookMe"), StoredValue(StoredValue::Array{false, true, false}));
}

TEST_F(SharedStorageTest, KeyedGroupsAreKeptAndCostNoOtherValue) {
  const std::string bytes = R"({"arrBookMe": [false, true, {"x": 1}, true], "other": {"a": [1, {"b": null}]}})";
  writeBytes(dir_ / "Pelarix_.json", bytes);
  auto record = reopen("Pelarix_");
  EXPECT_EQ(filesInDir(), std::vector<std::string>{"Pelarix_.json"}) << "nothing was set aside";
  StoredValue group(StoredValue::Object{{"x", 1}});
  EXPECT_EQ(record->get("arrBookMe"), StoredValue(StoredValue::Array{false, true, group, true}));
  // Both the value and its object form are checked, because the next line dereferences both.
  ASSERT_TRUE(record->get("other") && record->get("other")->asObject());
  // A default StoredValue is what a JSON null reads as.
  EXPECT_EQ(record->get("other")->asObject()->at("a"),
            StoredValue(StoredValue::Array{1, StoredValue::Object{{"b", StoredValue()}}}));

  // A write gives back what was read, whether the app had a use for it or not.
  record->set("count", 2);
  ASSERT_TRUE(record->flush());
  auto again = reopen("Pelarix_");
  EXPECT_EQ(again->get("other"), record->get("other"));
  EXPECT_EQ(again->get("arrBookMe"), record->get("arrBookMe"));
}

/// The log lines a running app's services got.
class LoggedRun {
 public:
  LoggedRun() { runtime_.setServices(&services_); }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const std::string& e : services_.effects)
      if (e.rfind("log ", 0) == 0) out.push_back(e);
    return out;
  }

 private:
  testing_support::FakeServices services_;
  rt::Runtime runtime_;
};

TEST_F(SharedStorageTest, ANumberTooLargeForADoubleCostsOnlyItself) {
  // The JSON parser refuses a whole document for one such number.
  const std::string bytes = R"({"arrBookMe": [true, 1e400, false], "big": -1E+400, "text": "1e400", "tiny": 1e-400,)"
                            R"( "deep": {"x": [2.5e99999 , 1]}, "long": 1)" +
                            std::string(400, '0') + "}";
  writeBytes(dir_ / "Pelarix_.json", bytes);
  LoggedRun run;
  auto record = reopen("Pelarix_");
  EXPECT_EQ(record->get("arrBookMe"), StoredValue(StoredValue::Array{true, StoredValue(), false}));
  EXPECT_EQ(record->get("big"), StoredValue());
  EXPECT_EQ(record->get("text"), StoredValue("1e400")) << "text is never touched";
  EXPECT_EQ(record->get("tiny"), StoredValue(0.0)) << "the parser takes a number too small as 0";
  EXPECT_EQ(record->get("deep"), StoredValue(StoredValue::Object{{"x", StoredValue::Array{StoredValue(), 1}}}));
  EXPECT_EQ(record->get("long"), StoredValue());
  EXPECT_EQ(filesInDir(), std::vector<std::string>{"Pelarix_.json"}) << "reading alone moves nothing";
  EXPECT_TRUE(run.lines().empty());

  // The first write keeps the record as it was, and says so once.
  ASSERT_TRUE(record->flush());
  std::vector<std::string> files = filesInDir();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].rfind("Pelarix_.corrupt-", 0), 0u) << files[0];
  EXPECT_TRUE(readBytes(dir_ / files[0]) == bytes);
  ASSERT_EQ(run.lines().size(), 1u);
  const std::string line = run.lines()[0];
  EXPECT_EQ(line.rfind("log storage: " + (dir_ / "Pelarix_.json").string() +
                           " held 4 numbers too large to read, read as nothing (1e400, -1E+400, 2.5e99999, ...); "
                           "kept a copy as " +
                           (dir_ / files[0]).string() + " before rewriting it",
                       0),
            0u)
      << line;
  ASSERT_TRUE(record->flush());
  EXPECT_EQ(filesInDir().size(), 2u) << "kept aside once";
  EXPECT_EQ(run.lines().size(), 1u);
  EXPECT_EQ(reopen("Pelarix_")->get("arrBookMe"), StoredValue(StoredValue::Array{true, StoredValue(), false}));
}

TEST_F(SharedStorageTest, ANumberTooLargeInADocumentBrokenOtherwiseStillSetsItAside) {
  for (const char* bytes : {R"({"a": 1e400,})", R"({"a": 1e400.5})", R"({"a": 1e400 1})", R"({1e400: 1})",
                            R"({"a": [1e400)", R"({"a": 01e400})", R"({"a": --1e400})", R"([1e400])"}) {
    SCOPED_TRACE(bytes);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    writeBytes(dir_ / "rec.json", bytes);
    EXPECT_TRUE(reopen("rec")->data().empty());
    std::vector<std::string> files = filesInDir();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("rec.corrupt-", 0), 0u) << files[0];
    EXPECT_EQ(readBytes(dir_ / files[0]), bytes);
  }
}

TEST_F(SharedStorageTest, WholeNumbersADoubleCannotHoldAreKeptAsideBeforeARewrite) {
  const std::string bytes = R"({"id": 12345678901234567891, "low": -9223372036854775807, "exact": 9007199254740992})";
  writeBytes(dir_ / "r.json", bytes);
  LoggedRun run;
  auto record = reopen("r");
  EXPECT_EQ(record->get("exact"), StoredValue(9007199254740992.0));
  ASSERT_TRUE(record->flush());
  ASSERT_EQ(run.lines().size(), 1u);
  EXPECT_NE(run.lines()[0].find("held 2 numbers too long to keep exactly (12345678901234567891, -9223372036854775807)"),
            std::string::npos)
      << run.lines()[0];
  EXPECT_EQ(filesInDir().size(), 2u);

  writeBytes(dir_ / "r.json", R"({"exact": 9007199254740992, "small": -42})");
  record = reopen("r");
  ASSERT_TRUE(record->flush());
  EXPECT_EQ(filesInDir().size(), 2u) << "numbers a double holds exactly cost nothing";
}

TEST_F(SharedStorageTest, CopiesKeptAsideNeverReplaceEarlierOnes) {
  // A broken record set aside, then two records an owner changed, all within moments.
  writeBytes(dir_ / "rec.json", "broken");
  reopen("rec");
  for (const char* bytes : {R"({"marks": [1]})", R"({"marks": ["true"]})"}) {
    writeBytes(dir_ / "rec.json", bytes);
    auto record = reopen("rec");
    record->keepAsideBeforeNextWrite("held marks in another form");
    record->set("marks", StoredValue::Array{true});
    ASSERT_TRUE(record->flush());
  }
  std::vector<std::string> contents;
  for (const std::string& name : filesInDir())
    if (name != "rec.json") contents.push_back(readBytes(dir_ / name));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"broken", R"({"marks": ["true"]})", R"({"marks": [1]})"}));
  EXPECT_EQ(reopen("rec")->get("marks"), StoredValue(StoredValue::Array{true}));
}

TEST_F(SharedStorageTest, ARecordThatCannotBeKeptAsideIsNotRewritten) {
  const std::string bytes = R"({"marks": [1]})";
  writeBytes(dir_ / "rec.json", bytes);
  LoggedRun run;
  auto record = reopen("rec");
  record->keepAsideBeforeNextWrite("held marks in another form");
  record->set("marks", StoredValue::Array{true});
  // Something that cannot be copied (a folder, here) where the record was read.
  fs::remove(dir_ / "rec.json");
  fs::create_directories(dir_ / "rec.json");
  writeBytes(dir_ / "rec.json" / "inside", bytes);
  EXPECT_FALSE(record->flush());
  EXPECT_EQ(filesInDir(), std::vector<std::string>{"rec.json"}) << "no copy begun is left behind";
  EXPECT_EQ(readBytes(dir_ / "rec.json" / "inside"), bytes);
  ASSERT_EQ(run.lines().size(), 1u);
  EXPECT_NE(run.lines()[0].find("could not keep a copy aside"), std::string::npos) << run.lines()[0];

  // Once it can be kept, the next flush keeps the copy and writes.
  fs::remove_all(dir_ / "rec.json");
  writeBytes(dir_ / "rec.json", bytes);
  ASSERT_TRUE(record->flush());
  EXPECT_EQ(filesInDir().size(), 2u);
  EXPECT_EQ(reopen("rec")->get("marks"), StoredValue(StoredValue::Array{true}));
}

TEST_F(SharedStorageTest, TemporariesOfInterruptedWritesAreClearedAtStart) {
  for (const char* name : {"Pelarix_.json.tmp-a1B2c3", "Pelarix_.json.tmp-zzzzzz", "Pelarix_.json.tmp"})
    writeBytes(dir_ / name, "{\"half\": tr");
  writeBytes(dir_ / "other.json.tmp-a1B2c3", "another record's");
  writeBytes(dir_ / "Pelarix_.json.txt", "not a temporary");
  // Opening the record is enough to clear its leftovers; no flush is needed. Only names that begin
  // with this record's own file name and ".tmp" go, so another record's temporary stays.
  reopen("Pelarix_");
  EXPECT_EQ(filesInDir(), (std::vector<std::string>{"Pelarix_.json.txt", "other.json.tmp-a1B2c3"}));
}

TEST_F(SharedStorageTest, AFailedFlushKeepsEverythingForTheNextOne) {
  fs::path blocked = dir_ / "not-a-folder";
  writeBytes(blocked, "a file where the folder should be");
  // A plain file in place of the folder makes the write fail for every user, root included.
  SharedStorage::setDataDirectory(blocked);
  auto record = SharedStorage::getLocal("r");
  record->set("arrBookMe", StoredValue::Array{true, false});
  EXPECT_FALSE(record->flush());
  EXPECT_EQ(record->get("arrBookMe"), StoredValue(StoredValue::Array{true, false}));

  // Root may write whatever the permission bits say, so this part would not fail as expected
  // there.
  if (::geteuid() != 0) {
    // A folder that refuses writes fails the same way and leaves no temporary behind.
    SharedStorage::setDataDirectory(dir_);
    // The same record now writes into dir_, so the folder is looked up at each flush and not fixed
    // when the record is opened.
    ASSERT_TRUE(record->flush());
    record->set("more", true);
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(record->flush());
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"r.json"});
    EXPECT_FALSE(reopen("r")->get("more").has_value()) << "the old record stays whole";
    record->set("more", true);
  }

  // None of these three folders exists yet; flush() has to create them.
  SharedStorage::setDataDirectory(dir_ / "made" / "on" / "demand");
  ASSERT_TRUE(record->flush());
  SharedStorage::resetCache();
  EXPECT_EQ(SharedStorage::getLocal("r")->data(), record->data());
}

TEST_F(SharedStorageTest, AWriteIsAnEffectOfTheRunningApp) {
  std::vector<std::string> effects;
  rt::Runtime runtime;
  // The sink holds effects by reference, so the vector is declared before the runtime and outlives
  // it.
  runtime.setEffectSink([&](const std::string& line) { effects.push_back(line); });
  auto record = SharedStorage::getLocal("Pelarix_");
  record->set("k", true);
  ASSERT_TRUE(record->flush());
  // The list has exactly one line: opening the record and setting a value report nothing, only the
  // flush does.
  EXPECT_EQ(effects, std::vector<std::string>{"storage write Pelarix_"});
}

}  // namespace
