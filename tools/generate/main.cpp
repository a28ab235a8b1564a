// vt-generate: writes the sample content pack from the tables in tools/pack.
//
//   vt-generate --out content            build the pack (only changed files are rewritten)
//   vt-generate --preview DIR [--pack P]  snapshot the start screen and every page of pack P
//   vt-generate --faces FILE.png          the taught marks in every candidate Arabic face
#include <SDL.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "FaceSheet.h"
#include "Generator.h"
#include "Preview.h"
#include "Tables.h"

namespace {

const char* kUsage =
    "usage: vt-generate --out DIR [--tables DIR]\n"
    "       vt-generate --verify DIR [--tables DIR]\n"
    "       vt-generate --preview DIR [--pack DIR]\n"
    "       vt-generate --faces FILE.png\n"
    "  --out DIR      write the content pack into DIR (e.g. content)\n"
    "  --verify DIR   check that DIR holds exactly what the tables make (exit 1 if not)\n"
    "  --tables DIR   the tables to read (default: tools/pack of the source tree)\n"
    "  --preview DIR  save a PNG of the start screen and of each book page into DIR\n"
    "  --pack DIR     the pack to preview (default: content of the source tree)\n"
    "  --faces FILE   draw the taught marks in every candidate Arabic face into one PNG\n";

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  fs::path out, verify, preview, faces, tables = fs::path(VT_SOURCE_DIR) / "tools" / "pack",
                                        pack = fs::path(VT_SOURCE_DIR) / "content";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](fs::path& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    bool ok = true;
    if (arg == "--out")
      ok = value(out);
    else if (arg == "--verify")
      ok = value(verify);
    else if (arg == "--tables")
      ok = value(tables);
    else if (arg == "--preview")
      ok = value(preview);
    else if (arg == "--pack")
      ok = value(pack);
    else if (arg == "--faces")
      ok = value(faces);
    else
      ok = false;
    if (!ok) {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (out.empty() && verify.empty() && preview.empty() && faces.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  try {
    if (!out.empty()) {
      vt::gen::Generator generator(vt::gen::loadTables(tables), out);
      generator.build();
      int written = generator.write();
      std::cout << out.string() << ": " << written << " file(s) written\n";
    }
    if (!verify.empty()) {
      vt::gen::Generator generator(vt::gen::loadTables(tables), verify);
      generator.build();
      std::vector<std::string> diff = generator.differences();
      for (const auto& path : diff)
        std::cout << verify.string() << ": " << path << " differs from what the tables make\n";
      if (!diff.empty()) {
        std::cout << "regenerate with: vt-generate --out " << verify.string() << "\n";
        return 1;
      }
      std::cout << verify.string() << ": the pack is what the tables make\n";
    }
    if (!preview.empty()) {
      int shots = vt::gen::writePreview(pack, preview);
      std::cout << preview.string() << ": " << shots << " picture(s)\n";
    }
    if (!faces.empty()) {
      int drawn = vt::gen::writeFaceSheet(faces);
      std::cout << faces.string() << ": " << drawn << " face(s)\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "vt-generate: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
