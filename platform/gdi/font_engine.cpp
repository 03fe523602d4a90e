// Font lookup and caches: the lookup's matches, FreeType faces and sized
// fonts.
//
// Layer: platform, portable core. Needs FreeType (one library for the
// engine) and a face lookup (font_lookup.h): fontconfig on the desktop, the
// packed faces in the browser.
//
// Three caches, each filled once and kept until ResetFontEngine:
//   requests  (height, bold, italic, face name) -> font: the per-string
//             CreateFontA of the system costs a hash of the name, one slot
//             and one compare, and no allocation;
//   families  (family, bold, italic) -> face, after the fallback chain;
//   faces     (file, index) -> FT_Face, each file opened once;
//   fonts     (face, cell, synthetic bold) -> SizedFont with its own FT_Size.
//
// Limits: one thread, but for the lookup's first load, which may run on a
// thread of its own (LoadFontsAhead, font_lookup_fontconfig.cpp). A charset
// suffix on the name (" Cyr", " CE"...) is
// dropped: every face we accept must cover Cyrillic.
#include <ft2build.h>
#include FT_TRUETYPE_TABLES_H

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/font_internal.h"
#include "platform/gdi/font_lookup.h"

namespace drelk::platform {
namespace {

constexpr int kDefaultCell = 16;
constexpr int kMaxCell = 1024;  // keeps run coordinates and glyph memory small
constexpr int kBoldWeight = 600;

struct FaceFile {
  std::string path;
  int index = 0;
  FT_Face face = nullptr;  // null: the file could not be opened
};

struct FamilyMatch {
  std::string family;
  bool bold = false;
  bool italic = false;
  FT_Face face = nullptr;  // null: the built-in font
  bool syntheticBold = false;
};

struct Request {
  int height = 0;
  bool bold = false;
  bool italic = false;
  std::string faceName;
  const SizedFont* font = nullptr;
};

// Requests are found through a direct-mapped table of their hashes: one
// slot read and one name compare for any request seen before, however many
// there are; a slot taken by another request falls back to the scan.
constexpr std::size_t kRequestSlots = 64;

struct Engine {
  FT_Library library = nullptr;
  bool libraryFailed = false;
  std::vector<std::unique_ptr<FaceFile>> files;
  std::vector<FamilyMatch> families;
  std::vector<std::unique_ptr<SizedFont>> fonts;
  std::vector<Request> requests;
  std::array<std::uint32_t, kRequestSlots> requestSlots{};  // index + 1 into requests; 0: empty
  const SizedFont* defaultFont = nullptr;
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

FT_Library Library() {
  Engine& e = TheEngine();
  if (!e.library && !e.libraryFailed && FT_Init_FreeType(&e.library) != 0) {
    e.library = nullptr;
    e.libraryFailed = true;
  }
  return e.library;
}

// "Arial Cyr" -> "Arial": Windows names its charset variants with a suffix.
std::string StripCharsetSuffix(std::string_view name) {
  static constexpr std::string_view kSuffixes[] = {" Cyr", " CE", " Greek", " Tur", " Baltic", " (Hebrew)",
                                                   " (Arabic)", " (Vietnamese)"};
  for (std::string_view suffix : kSuffixes)
    if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
      name.remove_suffix(suffix.size());
      break;
    }
  return std::string(name);
}

// The faces that stand in for the Windows ones, and the Debian packages that
// install them.
struct KnownFamily {
  const char* asked;
  const char* face;
  const char* package;
};
constexpr KnownFamily kKnownFamilies[] = {
    {"Arial", "Liberation Sans", "fonts-liberation2"},
    {"Times New Roman", "Liberation Serif", "fonts-liberation2"},
    {"Courier New", "Liberation Mono", "fonts-liberation2"},
    {"DejaVu Sans", "DejaVu Sans", "fonts-dejavu-core"},
};

bool SameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

std::string NameOfFace(FT_Face face, bool syntheticBold) {
  if (!face) return "the built-in bitmap face";
  std::string name = face->family_name ? face->family_name : "an unnamed face";
  // The plain style goes unnamed, whatever the face calls it.
  const char* style = face->style_name;
  if (style && !SameName(style, "Regular") && !SameName(style, "Book") && !SameName(style, "Normal") &&
      !SameName(style, "Roman"))
    name += std::string(" ") + style;
  if (syntheticBold) name += " (made bold)";
  return name;
}

// One line on stderr when the face asked for is not what text is drawn in:
// the name asked, the face wanted and its package, and what is used.
// Generic names ("sans-serif", a device context's own font) are content
// with any face, the built-in one too: they name no face to miss.
void ReportStandIn(const char* asked, const std::string& family, bool bold, bool italic, const FamilyMatch& m) {
  const KnownFamily* known = nullptr;
  for (const KnownFamily& k : kKnownFamilies)
    if (SameName(k.asked, family.c_str())) known = &k;
  const bool generic = SameName(family.c_str(), "sans-serif") || SameName(family.c_str(), "serif") ||
                       SameName(family.c_str(), "monospace");
  const char* wanted = known ? known->face : family.c_str();
  if (generic || (m.face && SameName(m.face->family_name, wanted))) return;
  std::string line = std::string("drelk: font \"") + asked + "\"" + (bold ? " bold" : "") + (italic ? " italic" : "");
  if (m.face) {
    line += std::string(": ") + wanted + " with Cyrillic letters not found";
    if (known) line += std::string(" (Debian package ") + known->package + ")";
  } else {
    line += ": no installed face has Cyrillic letters";
    line += known ? std::string(" (Debian package ") + known->package + " provides " + known->face + ")"
                  : std::string(" (Debian package fonts-dejavu-core provides DejaVu Sans)");
  }
  line += "; using " + NameOfFace(m.face, m.syntheticBold);
  std::fprintf(stderr, "%s\n", line.c_str());
}

const FamilyMatch& ResolveFamily(const char* asked, const std::string& family, bool bold, bool italic) {
  Engine& e = TheEngine();
  for (const FamilyMatch& m : e.families)
    if (m.bold == bold && m.italic == italic && m.family == family) return m;
  FamilyMatch m;
  m.family = family;
  m.bold = bold;
  m.italic = italic;
  const std::string chain[] = {family, "DejaVu Sans", "sans-serif"};
  bool isBold = false;
  for (const std::string& candidate : chain) {
    if (candidate.empty()) continue;
    m.face = LookupFamily(candidate, bold, italic, isBold);
    if (m.face) break;
  }
  if (!m.face) m.face = LookupAnyCyrillicFace(bold, italic, isBold);
  // The built-in face widens its own strokes for bold.
  m.syntheticBold = bold && (!m.face || !isBold);
  ReportStandIn(asked, family, bold, italic, m);
  e.families.push_back(std::move(m));
  return e.families.back();
}

// Ascent and descent in font units as Windows measures a cell: the OS/2
// table's Windows metrics, else the horizontal header.
void CellMetrics(FT_Face face, long& ascent, long& descent) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  } else {
    ascent = face->ascender;
    descent = -static_cast<long>(face->descender);
  }
  if (ascent + descent <= 0) {
    ascent = face->units_per_EM > 0 ? face->units_per_EM : 1;
    descent = 0;
  }
}

int CellFromHeight(FT_Face face, int height) {
  if (height == 0) return kDefaultCell;
  if (height > 0) return std::min(height, kMaxCell);
  // An em request: -height pixels per em; the cell is the em scaled by
  // (ascent + descent) / units per em.
  const long em = height < -kMaxCell ? kMaxCell : -static_cast<long>(height);
  if (!face || face->units_per_EM == 0) return static_cast<int>(em);
  long ascent = 0, descent = 0;
  CellMetrics(face, ascent, descent);
  const long cell = (em * (ascent + descent) + face->units_per_EM / 2) / face->units_per_EM;
  return static_cast<int>(std::clamp<long>(cell, 1, kMaxCell));
}

SizedFont* NewFont(FT_Face face, int cell, bool syntheticBold) {
  auto font = std::make_unique<SizedFont>();
  font->cellHeight = cell;
  font->baseline = cell - cell / 8;
  if (face && FT_New_Size(face, &font->size) == 0) {
    long ascent = 0, descent = 0;
    CellMetrics(face, ascent, descent);
    // Scale so that ascent + descent spans exactly the cell; FreeType's own
    // rounded size metrics come out a pixel taller.
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_SCALES;
    request.width = request.height = FT_DivFix(static_cast<FT_Long>(cell) * 64, ascent + descent);
    if (FT_Activate_Size(font->size) == 0 && FT_Request_Size(face, &request) == 0) {
      font->face = face;
      font->syntheticBold = syntheticBold;
      font->baseline = static_cast<int>((2 * cell * ascent + (ascent + descent)) / (2 * (ascent + descent)));
      const double pixelsPerUnit = static_cast<double>(cell) / static_cast<double>(ascent + descent);
      const double left = std::floor(static_cast<double>(face->bbox.xMin) * pixelsPerUnit);
      font->inkLeft = static_cast<int>(std::clamp(left, -static_cast<double>(4 * kMaxCell), 0.0)) - 2;
    } else {
      FT_Done_Size(font->size);
      font->size = nullptr;
    }
  }
  if (!font->face) {
    font->syntheticBold = syntheticBold;
    font->baseline = BuiltInBaseline(cell);
  }
  TheEngine().fonts.push_back(std::move(font));
  return TheEngine().fonts.back().get();
}

const SizedFont* SizedFor(FT_Face face, int height, bool syntheticBold) {
  const int cell = std::max(1, CellFromHeight(face, height));
  for (const auto& font : TheEngine().fonts)
    if (font->face == face && font->cellHeight == cell && font->syntheticBold == syntheticBold) return font.get();
  return NewFont(face, cell, syntheticBold);
}

bool SameRequest(const Request& r, int height, bool bold, bool italic, const char* faceName) {
  return r.height == height && r.bold == bold && r.italic == italic && std::strcmp(r.faceName.c_str(), faceName) == 0;
}

// The name's length and its first, middle and last bytes, the height and
// the two flags: a few independent steps, no loop over the name (the slot's
// request is compared whole anyway).
std::size_t RequestSlot(int height, bool bold, bool italic, const char* faceName) {
  const std::size_t length = std::strlen(faceName);
  std::uint32_t key = static_cast<std::uint32_t>(length) * 0x9E3779B1u;
  if (length > 0) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(faceName[i])); };
    key ^= byte(0) | byte(length / 2) << 8 | byte(length - 1) << 16;
  }
  key ^= static_cast<std::uint32_t>(height) * 0x85EBCA77u ^ (bold ? 0x01000000u : 0u) ^ (italic ? 0x02000000u : 0u);
  key *= 0xC2B2AE3Du;
  return (key >> 26) % kRequestSlots;
}

}  // namespace

FT_Face OpenFace(const std::string& path, int index) {
  Engine& e = TheEngine();
  for (const auto& file : e.files)
    if (file->index == index && file->path == path) return file->face;
  auto file = std::make_unique<FaceFile>();
  file->path = path;
  file->index = index;
  FT_Library library = Library();
  if (library && FT_New_Face(library, path.c_str(), index, &file->face) != 0) file->face = nullptr;
  // Bitmap-only faces cannot be sized to an arbitrary cell.
  if (file->face && !FT_IS_SCALABLE(file->face)) {
    FT_Done_Face(file->face);
    file->face = nullptr;
  }
  FT_Face face = file->face;
  e.files.push_back(std::move(file));
  return face;
}

const SizedFont* FindFont(int height, int weight, bool italic, const char* faceName) {
  Engine& e = TheEngine();
  const bool bold = weight >= kBoldWeight;
  if (!faceName) faceName = "";
  std::uint32_t& slot = e.requestSlots[RequestSlot(height, bold, italic, faceName)];
  if (slot != 0 && SameRequest(e.requests[slot - 1], height, bold, italic, faceName)) return e.requests[slot - 1].font;
  for (std::size_t i = 0; i < e.requests.size(); ++i)
    if (SameRequest(e.requests[i], height, bold, italic, faceName)) {
      slot = static_cast<std::uint32_t>(i + 1);
      return e.requests[i].font;
    }
  std::string family = StripCharsetSuffix(faceName);
  if (family.empty()) family = "sans-serif";
  const FamilyMatch& match = ResolveFamily(faceName, family, bold, italic);
  const SizedFont* font = SizedFor(match.face, height, match.syntheticBold);
  e.requests.push_back({height, bold, italic, faceName, font});
  slot = static_cast<std::uint32_t>(e.requests.size());
  return font;
}

const SizedFont* FindFontInFile(const char* path, int height, int weight) {
  FT_Face face = path ? OpenFace(path, 0) : nullptr;
  bool isBold = face && (face->style_flags & FT_STYLE_FLAG_BOLD);
  return SizedFor(face, height, weight >= kBoldWeight && !isBold);
}

const SizedFont* DefaultFont() {
  Engine& e = TheEngine();
  if (!e.defaultFont) e.defaultFont = FindFont(kDefaultCell, 400, false, "sans-serif");
  return e.defaultFont;
}

bool IsBuiltInFace(const SizedFont* font) { return font && !font->face; }

std::string FaceName(const SizedFont* font) {
  return font ? NameOfFace(font->face, font->syntheticBold && font->face) : std::string();
}
int CellHeight(const SizedFont* font) { return font ? font->cellHeight : 0; }
int Baseline(const SizedFont* font) { return font ? font->baseline : 0; }

void ResetFontEngine() {
  FinishFontsAhead();
  Engine& e = TheEngine();
  e.requests.clear();
  e.families.clear();
  for (auto& font : e.fonts)
    if (font->size) FT_Done_Size(font->size);
  e.fonts.clear();
  for (auto& file : e.files)
    if (file->face) FT_Done_Face(file->face);
  e.files.clear();
  if (e.library) FT_Done_FreeType(e.library);
  e.library = nullptr;
  e.libraryFailed = false;
  ResetFontLookup();
  e.requestSlots.fill(0);
  e.defaultFont = nullptr;
}

}  // namespace drelk::platform
