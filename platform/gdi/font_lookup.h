// The face lookup: which installed face serves a family name. Two forms,
// one built into a program: fontconfig's on the desktop
// (font_lookup_fontconfig.cpp) and, in the browser, the faces packed into
// the page's file system (platform/backend/web/web_font_lookup.cpp). Both
// answer the same two questions with the same rules, so the engine
// (font_engine.cpp) picks the same face wherever the same faces are
// present.
//
// Layer: platform, portable core (internal to gdi).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace drelk::platform {

// The engine's face cache (font_engine.cpp): the face at `index` in the file
// at `path`, opened once; null when it cannot be opened or is not scalable.
FT_Face OpenFace(const std::string& path, int index);

// A face of `family` (matched as the lookup matches names) that covers the
// Cyrillic letters, the closest to the weight and slant asked; null when
// none. `isBold` says whether the face found is a bold one.
FT_Face LookupFamily(const std::string& family, bool bold, bool italic, bool& isBold);
// Any face with the Cyrillic letters, the closest to the request first: the
// last step before the built-in face.
FT_Face LookupAnyCyrillicFace(bool bold, bool italic, bool& isBold);
// Forgets what the lookup loaded (with the engine's ResetFontEngine).
void ResetFontLookup();

}  // namespace drelk::platform
