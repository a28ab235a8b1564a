/*
 * Loads and stores one JSON object on disk, with failures reported as text through `problem`
 * rather than by exceptions from the parser or the file calls. Reading gives back an object on
 * each path: the parsed one, or an empty one after a bad file was renamed away. Writing goes
 * through a ".tmp" file next to the target, and each step runs only once the one before it
 * succeeded, so the rename never puts a half-written document in place.
 */
#include "platform/sdl/JsonFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace rt {

namespace {

void describe(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
}

// write() may take fewer bytes than asked, so this loops from where the last call stopped; a call
// interrupted by a signal (EINTR) is simply repeated.
bool writeAll(int fd, const std::string& bytes) {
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

}  // namespace

nlohmann::json JsonFile::read(std::string* problem) const {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return nlohmann::json::object();
  std::ifstream in(file_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // With `false` for exceptions, a syntax error gives a discarded value, which the next line
  // tests.
  nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
  if (!document.is_discarded() && document.is_object()) return document;

  // Keep the unreadable file for inspection instead of writing over it later.
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  std::filesystem::path aside = file_;
  aside += ".bad-" + std::to_string(stamp);
  std::filesystem::rename(file_, aside, ec);
  describe(problem, file_.string() + " is not a JSON object; " +
                        (ec ? "could not move it aside (" + ec.message() + ")" : "moved it to " + aside.string()) +
                        " and started afresh");
  return nlohmann::json::object();
}

bool JsonFile::write(const nlohmann::json& document, std::string* problem) const {
  std::error_code ec;
  std::filesystem::path folder = file_.parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) {
    describe(problem, "cannot create " + folder.string() + ": " + ec.message());
    return false;
  }
  std::filesystem::path temp = file_;
  temp += ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    describe(problem, "cannot write " + temp.string() + ": " + std::strerror(errno));
    return false;
  }
  // The `replace` handler turns invalid UTF-8 in strings into U+FFFD; the default one would throw.
  bool ok = writeAll(fd, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n") && ::fsync(fd) == 0;
  // Kept before close(), which may overwrite errno.
  int err = errno;
  // close() stands first in the expression so the descriptor is released even when writing failed.
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    describe(problem, "cannot write " + temp.string() + ": " + std::strerror(err));
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, file_, ec);
  if (ec) {
    describe(problem, "cannot replace " + file_.string() + ": " + ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  // The rename is durable only once the folder entry itself is on disk.
  int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place here, so a folder that cannot be opened does not turn the
  // result into a failure.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace rt
