#include "platform/storage/JsonFile.h"

namespace rt {

using Json = nlohmann::json;

namespace {

/// Walks a document without building it, only to learn whether its nesting
/// stays within bounds: the readers that follow it recurse, so a document
/// nested thousands deep must be turned away before anything descends into it.
class DepthProbe : public nlohmann::json_sax<Json> {
 public:
  explicit DepthProbe(int maxDepth) : maxDepth_(maxDepth) {}

  bool tooDeep() const { return tooDeep_; }

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool enter() {
    if (++depth_ <= maxDepth_) return true;
    tooDeep_ = true;
    return false;
  }
  bool leave() {
    --depth_;
    return true;
  }
  int maxDepth_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

void describe(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
}

}  // namespace

std::optional<Json> JsonFile::parse(const std::string& text, std::string* problem) {
  DepthProbe probe(kMaxDepth);
  if (!Json::sax_parse(text, &probe, Json::input_format_t::json, true, false)) {
    describe(problem, probe.tooDeep() ? "nests deeper than " + std::to_string(kMaxDepth) + " levels"
                                      : std::string("is not valid JSON"));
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
