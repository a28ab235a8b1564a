#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string_view>

namespace rt {

namespace fs = std::filesystem;

namespace {

void describe(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
}

bool writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

/// Renames without ever replacing an existing file.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
#if defined(__GLIBC__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // File systems without the no-replace flag (and C libraries without
  // renameat2): a hard link fails when the name is taken.
  if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
  if (errno == EEXIST) return false;
  // No hard links either (the browser's file systems): claim the name first.
  return renameIntoClaimedName(from, to);
}

}  // namespace

bool renameIntoClaimedName(const fs::path& from, const fs::path& to) {
  int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (claim < 0) return false;
  ::close(claim);
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  int err = errno;
  ::unlink(to.c_str());
  errno = err;
  return false;
}

namespace {

/// Copies `from` to a new file `to`, never replacing an existing one, and
/// flushes the copy. A copy that fails part way is removed; errno tells why.
bool copyNoReplace(const fs::path& from, const fs::path& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    int err = errno;
    ::close(in);
    errno = err;
    return false;
  }
  bool ok = true;
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!writeAll(out, std::string_view(buffer, size_t(n)))) {
      ok = false;
      break;
    }
  }
  ok = ok && ::fsync(out) == 0;
  int err = errno;
  if (::close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  ::close(in);
  if (!ok) {
    ::unlink(to.c_str());
    // Never EEXIST here: that would send the caller on to the next name.
    errno = err == EEXIST ? EIO : err;
  }
  return ok;
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
  return buffer;
}

/// Flushes the folder entry, so a rename in it lasts through a power cut.
void syncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

/// Whether `name` is a temporary that a write of the file whose temporaries
/// start with `prefix` makes: the prefix alone (as earlier versions named
/// them) or the prefix, '-' and mkstemp's six letters and digits. Nothing
/// else, so another file whose name merely begins the same way is safe.
bool isTemporaryOf(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.size() == prefix.size()) return true;
  // With the prefix "a.json.tmp" (10 characters), "a.json.tmp-Ab12Cd" passes: 17 characters, '-'
  // at index 10 and the six others from 11 on.
  if (name.size() != prefix.size() + 7 || name[prefix.size()] != '-') return false;
  for (size_t i = prefix.size() + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

fs::path AtomicFile::folder() const {
  fs::path parent = file_.parent_path();
  // A bare file name has an empty parent, which can be neither opened nor listed; "." stands for
  // the current directory.
  return parent.empty() ? fs::path(".") : parent;
}

AtomicFile::Contents AtomicFile::read() const {
  clearStaleTemporaries();
  Contents contents;
  std::error_code ec;
  // False covers both an absent file and a failed lookup; only `ec` separates them, and absence
  // keeps the default status Missing.
  if (!fs::exists(file_, ec)) {
    if (ec) {
      contents.status = Contents::Status::Unreadable;
      contents.problem = "cannot be looked at (" + ec.message() + ")";
    }
    return contents;
  }
  std::ifstream in(file_, std::ios::binary);
  if (!in.is_open()) {
    contents.status = Contents::Status::Unreadable;
    contents.problem = std::string("cannot be opened (") + std::strerror(errno) + ")";
    return contents;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    contents.status = Contents::Status::Unreadable;
    contents.problem = "cannot be read to its end";
    return contents;
  }
  contents.status = Contents::Status::Read;
  contents.bytes = bytes.str();
  return contents;
}

bool AtomicFile::write(const std::string& bytes, std::string* problem) const {
  const fs::path dir = folder();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    describe(problem, "cannot create " + dir.string() + ": " + ec.message());
    return false;
  }
  std::string pattern = (dir / (file_.filename().string() + ".tmp-XXXXXX")).string();
  // mkstemp writes the chosen name over the X's in `pattern`, so the path is copied into `temp`
  // only afterwards.
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    describe(problem, "cannot write in " + dir.string() + ": " + std::strerror(errno));
    return false;
  }
  const fs::path temp = pattern;
  ::fchmod(fd, 0644);
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  // Saved at once because the calls below may overwrite errno. A close error counts only when
  // nothing failed earlier, so the first cause is the one reported.
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), file_.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    describe(problem, "cannot write " + file_.string() + ": " + std::strerror(err));
    return false;
  }
  syncFolder(dir);
  return true;
}

std::optional<fs::path> AtomicFile::placeAside(bool (*place)(const fs::path& from, const fs::path& to),
                                               std::string* problem) const {
  const fs::path dir = folder();
  const std::string stem = file_.stem().string() + ".corrupt-" + utcStamp();
  const std::string extension = file_.extension().string();
  fs::path aside = dir / (stem + extension);
  for (int attempt = 1; attempt < 1000; ++attempt) {
    if (place(file_, aside)) {
      syncFolder(dir);
      return aside;
    }
    if (errno != EEXIST) break;
    std::string name = stem;
    name += '-';
    name += std::to_string(attempt);
    name += extension;
    aside = dir / name;
  }
  describe(problem, std::strerror(errno));
  return std::nullopt;
}

std::optional<fs::path> AtomicFile::setAside(std::string* problem) const {
  return placeAside(renameNoReplace, problem);
}

std::optional<fs::path> AtomicFile::copyAside(std::string* problem) const { return placeAside(copyNoReplace, problem); }

int AtomicFile::clearStaleTemporaries() const {
  const std::string prefix = file_.filename().string() + ".tmp";
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!isTemporaryOf(name, prefix)) continue;
    std::error_code removeError;
    // Uses its own error code, so one temporary that cannot be removed does not end the scan,
    // which stops on `ec`.
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace rt
