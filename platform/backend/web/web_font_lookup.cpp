// The browser's face lookup: the faces packed into the page's file system
// under /fonts, read on the first request. There is no fontconfig in a
// page, so this follows what fontconfig does with Debian's configuration
// for the names the system asks: a face of the asked family (or of the
// family that stands in for it, as "Liberation Sans" for "Arial") first,
// then the closest weight, then the closest slant; and, as fontconfig's
// match, the best face there is when no family fits.
//
// Layer: platform backend (web), the form of the font engine's face lookup
// (platform/gdi/font_lookup.h) that the web build links in place of
// fontconfig's. Needs the C library's directory reading and FreeType.
// Known limits: the stand-in table covers the families Debian's
// fonts-liberation2 and fonts-dejavu-core serve.
#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_lookup.h"
#include FT_TRUETYPE_TABLES_H

namespace drelk::platform {
namespace {

constexpr const char* kFaceFolder = "/fonts";

struct PackedFace {
  FT_Face face = nullptr;
  bool bold = false;
  bool italic = false;
};

std::vector<PackedFace> g_faces;
bool g_scanned = false;

bool CoversCyrillic(FT_Face face) {
  return FT_Get_Char_Index(face, 0x0410) != 0 && FT_Get_Char_Index(face, 0x044F) != 0;
}

bool IsBoldFace(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF) return os2->usWeightClass >= 600;
  return (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

const std::vector<PackedFace>& Faces() {
  if (g_scanned) return g_faces;
  g_scanned = true;
  DIR* folder = opendir(kFaceFolder);
  if (!folder) return g_faces;
  std::vector<std::string> files;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.size() > 4 && (strcasecmp(name.c_str() + name.size() - 4, ".ttf") == 0 ||
                            strcasecmp(name.c_str() + name.size() - 4, ".otf") == 0))
      files.push_back(std::string(kFaceFolder) + "/" + name);
  }
  closedir(folder);
  std::sort(files.begin(), files.end());  // the order the folder lists is no rule
  for (const std::string& path : files) {
    FT_Face first = OpenFace(path, 0);
    const long count = first ? first->num_faces : 0;
    for (long i = 0; i < count; ++i) {
      FT_Face face = i == 0 ? first : OpenFace(path, static_cast<int>(i));
      if (!face || !face->charmap || !CoversCyrillic(face)) continue;
      g_faces.push_back(PackedFace{face, IsBoldFace(face), (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0});
    }
  }
  return g_faces;
}

// The families that serve a name, as Debian's fontconfig aliases have them.
struct StandIn {
  const char* asked;
  const char* face;
};
constexpr StandIn kStandIns[] = {
    {"Arial", "Liberation Sans"},          {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},    {"Courier", "Liberation Mono"},
    {"sans-serif", "DejaVu Sans"},         {"sans-serif", "Liberation Sans"},
    {"serif", "DejaVu Serif"},             {"serif", "Liberation Serif"},
    {"monospace", "DejaVu Sans Mono"},     {"monospace", "Liberation Mono"},
};

// How well a face's family fits the asked name: 2 the name itself, 1 a
// stand-in for it, 0 neither.
int FamilyFit(FT_Face face, const std::string& family) {
  if (family.empty() || !face->family_name) return 0;
  if (strcasecmp(face->family_name, family.c_str()) == 0) return 2;
  for (const StandIn& s : kStandIns)
    if (strcasecmp(s.asked, family.c_str()) == 0 && strcasecmp(s.face, face->family_name) == 0) return 1;
  return 0;
}

FT_Face Best(const std::string& family, bool bold, bool italic, bool& isBold) {
  const PackedFace* best = nullptr;
  int bestScore = -1;
  for (const PackedFace& f : Faces()) {
    const int score = FamilyFit(f.face, family) * 4 + (f.bold == bold) * 2 + (f.italic == italic);
    if (score > bestScore) {
      best = &f;
      bestScore = score;
    }
  }
  if (!best) return nullptr;
  isBold = best->bold;
  return best->face;
}

}  // namespace

FT_Face LookupFamily(const std::string& family, bool bold, bool italic, bool& isBold) {
  return Best(family, bold, italic, isBold);
}

FT_Face LookupAnyCyrillicFace(bool bold, bool italic, bool& isBold) { return Best("", bold, italic, isBold); }

// Reading a folder of the page's memory is quick: nothing to load ahead.
void LoadFontsAhead() {}
void FinishFontsAhead() {}

// The faces themselves belong to the engine's cache, which closes them.
void ResetFontLookup() {
  g_faces.clear();
  g_scanned = false;
}

}  // namespace drelk::platform
