#include "checker/ContentChecker.h"

#include <exception>
#include <string>

#include "catalogue/LayoutCatalogue.h"
#include "catalogue/QaCatalogue.h"
#include "catalogue/StripCatalogue.h"
#include "checker/Checker.h"

namespace vt {

namespace checker {

Checker::Checker(const fs::path& pack, std::ostream& out, rt::TextEngine* fonts)
    : pack_(pack), out_(out), fonts_(fonts), libFile_((pack / "library.json").string()) {}

int Checker::run() {
  try {
    lib_.load(pack_);
  } catch (const rt::ContentError& e) {
    std::string what = e.field.empty() ? e.problem : "field " + inQuotes(e.field) + ": " + e.problem;
    report(e.file.empty() ? libFile_ : e.file, e.symbol, what);
    return 1;
  } catch (const std::exception& e) {
    report(libFile_, "", std::string("cannot be loaded: ") + e.what());
    return 1;
  }
  collectPlacedSymbols();
  checkRoot();
  checkBook();
  checkClassRules();
  checkLayoutsOnPages();
  checkHighlightClips();
  checkStrips();
  checkSounds();
  checkWordTimings();
  checkBitmaps();
  checkAppList();
  checkFonts();
  if (problems_ > 0) return 1;
  out_ << (pack_.empty() ? fs::path(".") : pack_).string() << ": content check passed: " << lib_.symbols().size()
       << " symbols, " << lib_.sounds().size() << " sounds, " << stripCatalogue().size() << " strip classes, "
       << layoutCatalogue().size() << " lesson layouts, " << qaCatalogue().size() << " question-and-answer layouts\n";
  return 0;
}

void Checker::report(const std::string& file, std::string_view symbol, const std::string& what) {
  // A problem of the file as a whole, or of a field outside every symbol, has
  // no symbol to name: the file's name leads straight into it.
  std::string line = file + ": " + (symbol.empty() ? "" : std::string(symbol) + ": ") + what;
  if (reported_.insert(line).second) {
    out_ << line << "\n";
    ++problems_;
  }
}
void Checker::problem(std::string_view symbol, const std::string& what) { report(libFile_, symbol, what); }

const SymbolDef* Checker::def(std::string_view name) const { return lib_.symbol(std::string(name)); }

void Checker::collectPlacedSymbols() {
  for (const auto& [name, d] : lib_.symbols())
    for (const auto& p : d.placements) placed_.insert(p.symbol);
}

}  // namespace checker

int checkContent(const std::filesystem::path& pack, std::ostream& out, rt::TextEngine* fonts) {
  return checker::Checker(pack, out, fonts).run();
}

}  // namespace vt
