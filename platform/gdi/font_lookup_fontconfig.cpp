// The desktop's face lookup: fontconfig, with its own configuration loaded
// on the first request, or ahead on a thread of its own (LoadFontsAhead)
// that every use of the configuration joins first.
//
// Layer: platform, portable core (internal to gdi; see font_lookup.h).
#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sched.h>

#include <thread>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_lookup.h"

namespace drelk::platform {
namespace {

// The configuration, and the load begun ahead with what it made (read only
// after the join).
struct Lookup {
  FcConfig* config = nullptr;
  bool configFailed = false;
  std::thread ahead;
  FcConfig* aheadConfig = nullptr;

  Lookup() = default;
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;
  // A program may end before its first text: the load is waited for, never
  // left running into the exit.
  ~Lookup() {
    if (!ahead.joinable()) return;
    ahead.join();
    if (aheadConfig) FcConfigDestroy(aheadConfig);
  }
};

Lookup& TheLookup() {
  static Lookup lookup;
  return lookup;
}

FcConfig* Config() {
  FinishFontsAhead();
  Lookup& l = TheLookup();
  if (!l.config && !l.configFailed) {
    l.config = FcInitLoadConfigAndFonts();
    l.configFailed = l.config == nullptr;
  }
  return l.config;
}

// A fontconfig pattern asking for a scalable face with the Cyrillic letters,
// of `family` (any family when empty), ready for matching.
FcPattern* CyrillicPattern(FcConfig* config, const std::string& family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* cyrillic = FcCharSetCreate();
  if (!pattern || !cyrillic) {
    if (pattern) FcPatternDestroy(pattern);
    if (cyrillic) FcCharSetDestroy(cyrillic);
    return nullptr;
  }
  FcCharSetAddChar(cyrillic, 0x0410);
  FcCharSetAddChar(cyrillic, 0x044F);
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddCharSet(pattern, FC_CHARSET, cyrillic);
  FcCharSetDestroy(cyrillic);  // the pattern holds its own reference
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// Opens the face fontconfig found when it covers Cyrillic; sets `isBold`
// from its weight.
FT_Face OpenIfCyrillic(FcPattern* found, bool& isBold) {
  FcCharSet* coverage = nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  if (FcPatternGetCharSet(found, FC_CHARSET, 0, &coverage) != FcResultMatch ||
      !FcCharSetHasChar(coverage, 0x0410) || !FcCharSetHasChar(coverage, 0x044F) ||
      FcPatternGetString(found, FC_FILE, 0, &file) != FcResultMatch)
    return nullptr;
  if (FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  if (FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) != FcResultMatch) weight = FC_WEIGHT_REGULAR;
  FT_Face face = OpenFace(reinterpret_cast<const char*>(file), index);
  if (face) isBold = weight >= FC_WEIGHT_DEMIBOLD;
  return face;
}

}  // namespace

// Asks fontconfig for a face of `family` that covers Cyrillic.
FT_Face LookupFamily(const std::string& family, bool bold, bool italic, bool& isBold) {
  FcConfig* config = Config();
  if (!config) return nullptr;
  FcPattern* pattern = CyrillicPattern(config, family, bold, italic);
  if (!pattern) return nullptr;
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FT_Face face = nullptr;
  if (match) {
    face = OpenIfCyrillic(match, isBold);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return face;
}

// Any installed face with the Cyrillic letters, the closest to the request
// first: the last step before the built-in face.
FT_Face LookupAnyCyrillicFace(bool bold, bool italic, bool& isBold) {
  FcConfig* config = Config();
  if (!config) return nullptr;
  FcPattern* pattern = CyrillicPattern(config, "", bold, italic);
  if (!pattern) return nullptr;
  FcResult result = FcResultNoMatch;
  FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  FT_Face face = nullptr;
  for (int i = 0; fonts && i < fonts->nfont && !face; ++i) {
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable)
      face = OpenIfCyrillic(fonts->fonts[i], isBold);
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcPatternDestroy(pattern);
  return face;
}

void LoadFontsAhead() {
  Lookup& l = TheLookup();
  if (l.config || l.configFailed || l.ahead.joinable()) return;
  l.ahead = std::thread([&l] {
#if defined(SCHED_BATCH)
    // A batch thread does not cut into the start-up's own work when it
    // wakes, and the load fills the start-up's waits (for the X server, for
    // the window to be placed). Not the idle class: a lookup that waits for
    // the load would wait as long as the machine is busy with anything else
    // (seconds under a parallel build), and a process without privileges
    // cannot lift a thread out of that class again.
    const sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
#endif
    l.aheadConfig = FcInitLoadConfigAndFonts();
  });
}

void FinishFontsAhead() {
  Lookup& l = TheLookup();
  if (!l.ahead.joinable()) return;
  l.ahead.join();
  l.config = l.aheadConfig;
  l.configFailed = l.config == nullptr;
  l.aheadConfig = nullptr;
}

void ResetFontLookup() {
  FinishFontsAhead();
  Lookup& l = TheLookup();
  if (l.config) FcConfigDestroy(l.config);
  l.config = nullptr;
  l.configFailed = false;
}

}  // namespace drelk::platform
