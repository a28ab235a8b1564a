#include "Tables.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vt::gen {

namespace {

namespace fs = std::filesystem;

// A parse error is rethrown with the path in front, since the parser sees only the text and cannot
// say which file it came from.
Json readJson(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be opened");
  std::stringstream text;
  text << in.rdbuf();
  try {
    return Json::parse(text.str());
  } catch (const std::exception& e) {
    throw std::runtime_error(file.string() + ": not valid JSON: " + e.what());
  }
}

// A missing field gives an empty string unless it is required, so callers that must tell missing
// from "" ask contains() first. A field that is present but not text throws either way.
std::string str(const Json& obj, const char* key, const std::string& where, bool required = false) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) throw std::runtime_error(where + ": field \"" + key + "\" missing");
    return {};
  }
  if (!it->is_string()) throw std::runtime_error(where + ": field \"" + key + "\" must be text");
  return it->get<std::string>();
}

SegmentRow segment(const Json& j, size_t index, const std::string& where) {
  SegmentRow s;
  s.where = where;
  if (!j.is_object()) throw std::runtime_error(where + ": a segment must be an object");
  for (const auto& [key, value] : j.items()) {
    static const char* known[] = {"label", "ar", "hi", "say", "hiSay", "repeat", "silentLike", "frames", "comment"};
    if (std::find_if(std::begin(known), std::end(known), [&key = key](const char* k) { return key == k; }) ==
        std::end(known))
      throw std::runtime_error(where + ": unknown field \"" + key + "\"");
  }
  s.label = j.contains("label") ? str(j, "label", where) : std::string("_").append(std::to_string(index + 1));
  std::string ar = str(j, "ar", where), hi = str(j, "hi", where);
  if (!ar.empty() && !hi.empty()) throw std::runtime_error(where + ": give either \"ar\" or \"hi\", not both");
  s.silentLike = str(j, "silentLike", where);
  if (ar.empty() && hi.empty() && s.silentLike.empty())
    throw std::runtime_error(where + ": needs \"ar\", \"hi\" or \"silentLike\"");
  s.voice = hi.empty() ? Voice::Arabic : Voice::Hindi;
  s.arabicFace = hi.empty();
  s.shown = hi.empty() ? ar : hi;
  s.said = j.contains("say") ? str(j, "say", where) : s.shown;
  // An Arabic sign explained aloud in Hindi (the stopping signs, for one).
  if (j.contains("hiSay")) {
    s.voice = Voice::Hindi;
    s.said = str(j, "hiSay", where);
  }
  if (j.contains("repeat")) {
    if (!j["repeat"].is_number_integer() || j["repeat"].get<int>() < 1)
      throw std::runtime_error(where + ": \"repeat\" must be a whole number of at least 1");
    s.repeat = j["repeat"].get<int>();
  }
  if (j.contains("frames")) {
    if (!j["frames"].is_number_integer() || j["frames"].get<int>() < 1)
      throw std::runtime_error(where + ": \"frames\" must be a whole number of at least 1");
    s.frames = j["frames"].get<int>();
  }
  return s;
}

PageRow page(const Json& j, const std::string& file) {
  PageRow p;
  p.file = file;
  if (!j.is_object() || !j.contains("page") || !j["page"].is_number_integer())
    throw std::runtime_error(file + ": every page needs a \"page\" number");
  p.page = j["page"].get<int>();
  std::string where = file + ": page " + std::to_string(p.page);
  for (const auto& [key, value] : j.items()) {
    static const char* known[] = {"page",   "chapter", "contents",      "title",     "layout",
                                  "strips", "blocks",  "headHighlight", "readAloud", "comment"};
    if (std::find_if(std::begin(known), std::end(known), [&key = key](const char* k) { return key == k; }) ==
        std::end(known))
      throw std::runtime_error(where + ": unknown field \"" + key + "\"");
  }
  p.chapter = str(j, "chapter", where);
  p.contentsTitle = str(j, "contents", where);
  if (!p.chapter.empty() && p.contentsTitle.empty())
    throw std::runtime_error(where + ": a chapter page needs its \"contents\" caption");
  p.title = str(j, "title", where, true);
  p.layout = str(j, "layout", where);
  p.headHighlight = str(j, "headHighlight", where);
  p.readAloud = str(j, "readAloud", where);
  if (j.contains("strips")) {
    if (!j["strips"].is_object()) throw std::runtime_error(where + ": \"strips\" must map instance names to classes");
    for (const auto& [name, cls] : j["strips"].items()) {
      if (!cls.is_string()) throw std::runtime_error(where + ": strips." + name + " must be a class name");
      p.strips[name] = cls.get<std::string>();
    }
  }
  if (j.contains("blocks")) {
    if (!j["blocks"].is_array()) throw std::runtime_error(where + ": \"blocks\" must be an array");
    p.blocks = j["blocks"];
  }
  return p;
}

}  // namespace

Tables loadTables(const fs::path& dir) {
  Tables t;
  t.dir = dir;
  std::vector<fs::path> stripFiles;
  for (const auto& entry : fs::directory_iterator(dir / "strips"))
    if (entry.path().extension() == ".json") stripFiles.push_back(entry.path());
  // A fixed order means a class written in two files is reported against the same file on every
  // run.
  std::sort(stripFiles.begin(), stripFiles.end());
  for (const fs::path& stripsFile : stripFiles) {
    Json strips = readJson(stripsFile);
    if (!strips.is_object()) throw std::runtime_error(stripsFile.string() + ": must map strip classes to their rows");
    for (const auto& [cls, row] : strips.items()) {
      if (cls == "comment") continue;
      std::string where = stripsFile.filename().string() + ": " + cls;
      // t.strips gathers the classes of all strip files, so a class name must be unique across the
      // directory, not just within its file.
      if (t.strips.count(cls)) throw std::runtime_error(where + ": written twice");
      StripRow s;
      s.cls = cls;
      if (!row.is_object() || !row.contains("segments") || !row["segments"].is_array())
        throw std::runtime_error(where + ": needs a \"segments\" array");
      if (row.contains("stream")) s.stream = row["stream"].get<bool>();
      const Json& segs = row["segments"];
      for (size_t i = 0; i < segs.size(); ++i)
        s.segments.push_back(segment(segs[i], i, where + " segment " + std::to_string(i + 1)));
      t.strips[cls] = std::move(s);
    }
  }

  t.screens = readJson(dir / "screens.json");
  t.apps = readJson(dir / "apps.json");

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir / "pages"))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    Json list = readJson(f);
    if (!list.is_array()) throw std::runtime_error(f.string() + ": must be an array of pages");
    for (const auto& j : list) t.pages.push_back(page(j, f.string()));
  }
  std::sort(t.pages.begin(), t.pages.end(), [](const PageRow& a, const PageRow& b) { return a.page < b.page; });
  // After the sort equal numbers are neighbours, so comparing adjacent pairs is enough: 3, 1, 3
  // becomes 1, 3, 3. Writing i + 1 < size() instead of i < size() - 1 keeps an empty list from
  // wrapping around to a huge bound.
  for (size_t i = 0; i + 1 < t.pages.size(); ++i)
    if (t.pages[i].page == t.pages[i + 1].page)
      throw std::runtime_error(t.pages[i + 1].file + ": page " + std::to_string(t.pages[i].page) +
                               " is written twice (also in " + t.pages[i].file + ")");
  return t;
}

}  // namespace vt::gen
