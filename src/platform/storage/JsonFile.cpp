#include "platform/storage/JsonFile.h"

#include "platform/storage/JsonDepth.h"

namespace rt {

using Json = nlohmann::json;

namespace {

void describe(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
}

}  // namespace

std::optional<Json> JsonFile::parse(const std::string& text, std::string* problem) {
  if (findJsonTooDeep(text, kMaxDepth)) {
    describe(problem, "nests deeper than " + std::to_string(kMaxDepth) + " levels");
    return std::nullopt;
  }
  Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    describe(problem, "is not valid JSON");
    return std::nullopt;
  }
  return document;
}

Json JsonFile::read(std::string* problem) const {
  AtomicFile::Contents contents = file_.read();
  if (contents.status == AtomicFile::Contents::Status::Missing) return Json::object();

  std::string what = contents.problem;
  if (contents.status == AtomicFile::Contents::Status::Read) {
    std::optional<Json> document = parse(contents.bytes, &what);
    if (document && document->is_object()) return std::move(*document);
    if (document) what = "does not hold an object of keyed values";
  }
  // Unreadable now may be readable later, and a damaged file may still tell
  // what went wrong: keep it under another name rather than write over it.
  std::string failure;
  std::optional<std::filesystem::path> aside = file_.setAside(&failure);
  describe(problem, file().string() + " " + what + "; " +
                        (aside ? "moved it to " + aside->string() : "could not move it aside (" + failure + ")") +
                        " and started afresh");
  return Json::object();
}

bool JsonFile::write(const Json& document, std::string* problem) const {
  return file_.write(document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", problem);
}

}  // namespace rt
