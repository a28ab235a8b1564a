// The more-apps data file, self_advert/app_list.xml, in the form the strip of
// the makers' other apps reads it.
#include "checker/Checker.h"

#include <fstream>
#include <iterator>
#include <string>

#include <pugixml.hpp>

namespace vt::checker {

void Checker::checkAppList() {
  fs::path file = pack_ / "self_advert" / "app_list.xml";
  std::string where = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    report(where, "", "file missing (expected the more-apps data file)");
    return;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const std::string bom = "\xEF\xBB\xBF";
  if (data.compare(0, bom.size(), bom) != 0)
    report(where, "", "does not begin with a UTF-8 byte-order mark (expected EF BB BF first)");
  size_t body = data.compare(0, bom.size(), bom) == 0 ? bom.size() : 0;
  size_t firstTag = data.find_first_not_of(" \t\r\n", body);
  if (firstTag != std::string::npos && data.compare(firstTag, 5, "<?xml") == 0)
    report(where, "", "carries an XML declaration (expected none)");

  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size(), pugi::parse_default);
  if (!parsed) {
    report(
        where, "",
        std::string("is not well-formed XML: ") + parsed.description() + " at offset " + std::to_string(parsed.offset));
    return;
  }
  pugi::xml_node root = doc.document_element();
  if (std::string(root.name()) != "root") {
    report(where, root.name(), "root element is " + inQuotes(root.name()) + " (expected \"root\")");
    return;
  }
  int index = 0;
  for (pugi::xml_node app : root.children("app")) {
    ++index;
    std::string entry = "app " + std::to_string(index);
    for (const char* attr : {"title", "type", "logo"})
      if (std::string(app.attribute(attr).value()).empty())
        report(where, entry, "attribute " + inQuotes(attr) + " missing or empty");
    std::string logo = app.attribute("logo").value();
    if (!logo.empty() && !fs::is_regular_file(pack_ / logo))
      report(where, entry, "logo " + inQuotes(logo) + " missing (expected a PNG in the pack)");
    pugi::xml_node url = app.child("app_url");
    if (!url) {
      report(where, entry, "element \"app_url\" missing");
      continue;
    }
    pugi::xml_node cdata = url.first_child();
    if (cdata.type() != pugi::node_cdata || std::string(cdata.value()).empty())
      report(where, entry, "app_url is not a CDATA section (expected <![CDATA[address]]>)");
  }
}

}  // namespace vt::checker
