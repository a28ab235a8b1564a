#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rt {

/// The learner's own attempts, kept in a folder of the data folder: the last
/// one for each word, 16-bit mono, and no more than kMostBytes in all (the
/// attempts kept longest go first). They never leave the machine.
///
/// Each file carries its rate, its length and a checksum of its samples. When
/// the folder is first used every file in it is checked: one that is not
/// whole (cut short, overwritten, another program's) is set aside under a
/// name of its own (AtomicFile::setAside) with a warning, and not counted.
class VoiceRecordings {
 public:
  static constexpr uint64_t kMostBytes = uint64_t{8} * 1024 * 1024;
  static constexpr char kExtension[] = ".vtvoice";

  explicit VoiceRecordings(std::filesystem::path folder, uint64_t mostBytes = kMostBytes);
  /// The app's own: "recordings" in the data folder (SharedStorage::dataDirectory).
  static VoiceRecordings ofApp();

  /// Keeps `samples` as the word's attempt, replacing the one before, then
  /// drops the oldest others until the folder fits. False, with the reason,
  /// when it could not be written (the attempt is then only in memory).
  bool keep(const std::string& word, const std::vector<float>& samples, int sampleRate, std::string* problem = nullptr);

  struct Attempt {
    std::vector<float> samples;
    int sampleRate = 0;
  };
  /// The word's kept attempt; none when there is none, or it was damaged
  /// (and has just been set aside).
  std::optional<Attempt> load(const std::string& word);

  /// Removes every kept attempt; returns how many there were.
  int removeAll();
  /// The bytes the kept attempts take, and how many there are.
  uint64_t totalBytes();
  int count();

  /// The file a word's attempt is kept in: the word's name made safe for a file name.
  std::filesystem::path fileOf(const std::string& word) const;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  struct Kept {
    std::filesystem::path file;
    uint64_t bytes = 0;
    std::filesystem::file_time_type written;
  };
  void scan();
  std::optional<Attempt> read(const std::filesystem::path& file);

  std::filesystem::path folder_;
  uint64_t mostBytes_;
  bool scanned_ = false;
  std::vector<Kept> kept_;
};

}  // namespace rt
