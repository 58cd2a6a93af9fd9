/*
 * Turns logical fonts into open font files, GDI-style metrics and whole-pixel character advances,
 * using fontconfig to match names and FreeType to read glyphs. The FontEngine functions reach one
 * TFontLibrary under one lock; it caches name matches, opened files and finished faces. A
 * TFontFace borrows its files from that library, computes its metrics once in the constructor and
 * fills its glyph tables lazily as text is measured. All sizes of a font share one FT_Face, so the
 * pixel size is set again before each glyph load.
 */
#include "platform/graphics/FontEngine.h"

#include "platform/core/Application.h"
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/core/CodePage.h"
#include "platform/graphics/CairoLibrary.h"

namespace {

// One font file (face of a collection), shared by every size.
struct TFontFile {
  FT_Face Face = nullptr;
  // Null until CairoFace first needs it, then kept for every size and released by ~TFontLibrary.
  cairo_font_face_t* Cairo = nullptr;
  std::string Family;
  // Bold was asked for but the matched file is lighter, so the strokes are thickened artificially.
  bool Embolden = false;
  bool FixedPitch = false;
  bool TrueType = false;
  std::string Path;
  int Index = 0;
};

// The first entry of the list settles the question: FcStrListNext gives null at once when there
// are no folders.
bool HasCacheFolder(FcConfig* config) {
  FcStrList* folders = FcConfigGetCacheDirs(config);
  const bool any = folders && FcStrListNext(folders);
  if (folders) FcStrListDone(folders);
  return any;
}

// The system's font configuration and fonts. The library's own start-up also
// reads the description of every configuration template it ships, which
// nothing here asks for: a third of its time. A configuration that cannot be
// read, or that names no cache folder, takes that start-up's defaults.
FcConfig* LoadFontConfig() {
  FcConfig* config = FcConfigCreate();
  // The chain stops at the first failure, so fonts are scanned only once the configuration is read
  // and a cache folder is known. A null file name makes fontconfig read its default configuration.
  if (config && FcConfigParseAndLoad(config, nullptr, FcTrue) && HasCacheFolder(config) && FcConfigBuildFonts(config))
    return config;
  if (config) FcConfigDestroy(config);
  return FcInitLoadConfigAndFonts();
}

// Owns the FreeType library, the configuration and every opened file. Files stay open until the
// destructor, which is what lets matches and faces hold plain pointers to them.
class TFontLibrary {
public:
  TFontLibrary() {
    FT_Init_FreeType(&FLibrary);
    // The classic interpreter hints advances to whole pixels as GDI does.
    FT_UInt version = TT_INTERPRETER_VERSION_35;
    FT_Property_Set(FLibrary, "truetype", "interpreter-version", &version);
    FConfig = LoadFontConfig();
    std::filesystem::path conf = TApplication::ExeFolder() / "fonts.conf";
    if (std::filesystem::exists(conf)) LoadAliases(conf);
  }

  ~TFontLibrary() {
    // Teardown runs from user to used: faces point into the files, and each FT_Face must be closed
    // before the FreeType library that made it.
    FFaces.clear();
    FRetired.clear();
    for (auto& [key, file] : FFiles) {
      if (file->Cairo) Cairo().cairo_font_face_destroy(file->Cairo);
      FT_Done_Face(file->Face);
    }
    FFiles.clear();
    FcConfigDestroy(FConfig);
    FT_Done_FreeType(FLibrary);
  }

  void LoadAliases(const std::filesystem::path& path) {
    if (FcConfigParseAndLoad(FConfig, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue)) {
      // Canvases may still hold faces resolved before: keep them alive.
      FMatches.clear();
      // FFiles is left alone, since the retired faces still point into it. Callers holding a
      // TFontFace reference keep the old match; the next request for the same font builds a new
      // face with the new aliases.
      for (auto& [key, face] : FFaces) FRetired.push_back(std::move(face));
      FFaces.clear();
    }
  }

  // The file for a family name and style, after the configuration's substitutions.
  TFontFile* Match(const std::string& family, bool bold, bool italic, const char* lang = nullptr) {
    // The octal escape \1 separates the name from the style, so a name ending in "b" cannot be
    // taken for a bold one. Bold italic "Arial" gives "Arial", byte 1, "bi"; the fallback gives
    // "PMingLiU", byte 1, "zh-tw".
    std::string key = family + (bold ? "\1b" : "\1") + (italic ? "i" : "") + (lang ? lang : "");
    auto it = FMatches.find(key);
    if (it != FMatches.end()) return it->second;
    FcPattern* pattern = FcPatternCreate();
    std::string utf8 = ToUTF8(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    // The aliases take effect here. fontconfig requires both substitutions, in this order, before
    // FcFontMatch.
    FcConfigSubstitute(FConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(FConfig, pattern, &result);
    FcPatternDestroy(pattern);
    TFontFile* file = nullptr;
    FcChar8* path = nullptr;
    // The path belongs to the match pattern, so the pattern is destroyed only after Open has made
    // its own copy.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      int index = 0, weight = FC_WEIGHT_REGULAR;
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      // Example: a bold request answered by a regular file (weight 80) is below demibold (180) and
      // gets emboldened; one answered by a real bold file (200) is not.
      bool embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
      file = Open(reinterpret_cast<const char*>(path), index, embolden);
    }
    if (match) FcPatternDestroy(match);
    // A null result is stored too, so a name that cannot be resolved is not searched again until
    // LoadAliases clears the matches.
    FMatches[key] = file;
    return file;
  }

  // The Traditional Chinese face for characters a font lacks, emboldened for bold text.
  TFontFile* Fallback(bool bold) { return Match("PMingLiU", bold, false, "zh-tw"); }

  TFontFace& Face(const std::string& name, int32_t height, bool bold, bool italic);

  std::vector<TFontFamilyInfo> Families() {
    std::vector<TFontFamilyInfo> result;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(FConfig, pattern, os);
    std::set<std::string> seen;
    // The first font listed for a family decides its pitch and format flags; later ones are
    // skipped by the check on seen.
    for (int i = 0; set && i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
      int spacing = FC_PROPORTIONAL;
      FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
      FcChar8* format = nullptr;
      FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format);
      TFontFamilyInfo info;
      info.Name = reinterpret_cast<const char*>(family);
      if (!seen.insert(info.Name).second) continue;  // one entry per family, as GDI enumerates
      // A proportional font, or one that states no spacing, gets 0x02 | 0x01 = 0x03, and 0x07 once
      // the TrueType bit is added. A monospaced one lacks the 0x01 bit.
      info.PitchAndFamily = TMPF_VECTOR | (spacing >= FC_MONO ? 0 : TMPF_FIXED_PITCH);
      if (format && std::string(reinterpret_cast<const char*>(format)) == "TrueType")
        info.PitchAndFamily |= TMPF_TRUETYPE;
      result.push_back(info);
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pattern);
    return result;
  }

  FT_Library Library() const { return FLibrary; }

private:
  FT_Library FLibrary = nullptr;
  FcConfig* FConfig = nullptr;
  std::unordered_map<std::string, TFontFile*> FMatches;
  // Owner of the files. The embolden flag is part of the key, so one file on disk may be open
  // twice, plain and thickened, each with its own Cairo face.
  std::map<std::tuple<std::string, int, bool>, std::unique_ptr<TFontFile>> FFiles;
  std::unordered_map<std::string, std::unique_ptr<TFontFace>> FFaces;
  std::vector<std::unique_ptr<TFontFace>> FRetired;

  // Opens a face of a font file once per key and returns a borrowed pointer. A file FreeType
  // cannot open gives null and leaves no entry here.
  TFontFile* Open(const std::string& path, int index, bool embolden) {
    auto key = std::make_tuple(path, index, embolden);
    auto it = FFiles.find(key);
    if (it != FFiles.end()) return it->second.get();
    auto file = std::make_unique<TFontFile>();
    if (FT_New_Face(FLibrary, path.c_str(), index, &file->Face) != 0) return nullptr;
    file->Family = file->Face->family_name ? file->Face->family_name : "";
    file->Embolden = embolden;
    file->FixedPitch = FT_IS_FIXED_WIDTH(file->Face);
    // True for any font in the sfnt container, which includes OpenType fonts with CFF outlines.
    file->TrueType = FT_IS_SFNT(file->Face);
    file->Path = path;
    file->Index = index;
    TFontFile* raw = file.get();
    FFiles[key] = std::move(file);
    return raw;
  }
};

// Built on the first call, so whichever thread comes first pays for reading the configuration.
TFontLibrary& Library() {
  static TFontLibrary library;
  return library;
}

// Background printing measures on its own thread: font resolution and glyph loading
// (FreeType faces are not shared safely) go one at a time.
std::recursive_mutex& FontLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

// Slot 0 is the font's own file, slot 1 the fallback. Slot 1 is null when there is no fallback or
// when slot 0 already is that file. The pointers are borrowed from TFontLibrary.
struct TFontFaceData {
  TFontFile* Files[2] = {nullptr, nullptr};
  int32_t Sizes[2] = {0, 0};
  int32_t Height = 0;
  bool Bold = false, Italic = false;
};

namespace {

// Rounds to the nearest integer with halves going up, for negative values too: 2.5 gives 3 and
// -2.5 gives -2.
int32_t Scale(int32_t units, double scale) { return static_cast<int32_t>(std::floor(units * scale + 0.5)); }

// The em size in pixels for a logical height, as GDI maps it.
int32_t PixelSizeFor(FT_Face face, int32_t height, int32_t winAscent, int32_t winDescent) {
  // A negative height is the em size itself: -13 gives 13 pixels whatever the font.
  if (height < 0) return -height;
  if (height == 0) height = 16;
  int32_t cell = winAscent + winDescent;
  if (cell <= 0) return height;
  // A positive height is the whole cell, so the em is its share of it. For height 16, an em of
  // 2048 units and a cell of 1854 + 434 = 2288, 16 * 2048 / 2288 = 14.3, which gives 14.
  return std::max(1, static_cast<int32_t>(std::floor(static_cast<double>(height) * face->units_per_EM / cell + 0.5)));
}

// Gives both values as positive distances from the baseline, in font units. FreeType's descender
// is normally negative, hence the sign change when the OS/2 values are missing or both zero.
void WinAscentDescent(FT_Face face, int32_t& ascent, int32_t& descent) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && (os2->usWinAscent || os2->usWinDescent)) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  } else {
    ascent = face->ascender;
    descent = -face->descender;
  }
}

}  // namespace

// Finds or builds the face for a name, height and style. The reference stays good for the
// library's lifetime, because faces are held by pointer and LoadAliases retires them instead of
// deleting them.
TFontFace& TFontLibrary::Face(const std::string& name, int32_t height, bool bold, bool italic) {
  std::string key = name + '\1' + std::to_string(height) + (bold ? "b" : "") + (italic ? "i" : "");
  auto it = FFaces.find(key);
  if (it != FFaces.end()) return *it->second;
  auto data = std::make_unique<TFontFaceData>();
  data->Files[0] = Match(name, bold, italic);
  TFontFile* fallback = Fallback(bold);
  // The order matters: a font without a match first takes the fallback as its own file, and the
  // next line then leaves slot 1 empty. With no fallback either, both slots stay null and every
  // width is 0.
  if (!data->Files[0]) data->Files[0] = fallback;
  if (fallback != data->Files[0]) data->Files[1] = fallback;
  data->Height = height;
  data->Bold = bold;
  data->Italic = italic;
  auto face = std::make_unique<TFontFace>(std::move(data));
  TFontFace& ref = *face;
  FFaces[key] = std::move(face);
  return ref;
}

TFontFace::TFontFace(std::unique_ptr<TFontFaceData> data) : FData(std::move(data)) {
  Reset();
  TFontFile* file = FData->Files[0];
  if (!file) return;  // no font at all on the machine: every width is 0
  FT_Face face = file->Face;
  int32_t ascent, descent;
  WinAscentDescent(face, ascent, descent);
  FPixelSize = PixelSizeFor(face, FData->Height, ascent, descent);
  // Must be set before the end of the constructor, where measuring "x" makes Fill read these
  // sizes.
  FData->Sizes[0] = FData->Sizes[1] = FPixelSize;
  double scale = static_cast<double>(FPixelSize) / face->units_per_EM;
  TTextMetric& tm = FMetrics;
  // Ascent and descent are rounded separately and then summed. At 14 pixels per 2048 units, 1854
  // gives 13 and 434 gives 3, a height of 16; other fonts may end up a pixel off the height asked
  // for.
  tm.tmAscent = Scale(ascent, scale);
  tm.tmDescent = Scale(descent, scale);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = Scale(ascent + descent - face->units_per_EM, scale);
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  // The line gap counts only as far as the cell does not already cover it. A gap of 200 units, a
  // cell of 2288 and an hhea height of 2188 leave 200 - 100 = 100 units; a negative rest becomes
  // 0.
  if (hhea)
    tm.tmExternalLeading =
        std::max(0, Scale(hhea->Line_Gap - ((ascent + descent) - (hhea->Ascender - hhea->Descender)), scale));
  tm.tmAveCharWidth = os2 && os2->xAvgCharWidth > 0 ? Scale(os2->xAvgCharWidth, scale) : 0;
  tm.tmMaxCharWidth = Scale(static_cast<int32_t>(face->bbox.xMax - face->bbox.xMin), scale);
  tm.tmWeight = FData->Bold ? 700 : 400;
  tm.tmItalic = FData->Italic;
  tm.tmPitchAndFamily = TMPF_VECTOR | (file->FixedPitch ? 0 : TMPF_FIXED_PITCH) | (file->TrueType ? TMPF_TRUETYPE : 0);
  FUnderlineSize = std::max(1, Scale(face->underline_thickness, scale));
  // FreeType gives the position as negative below the baseline; here it is a positive distance
  // downwards, at least one pixel.
  FUnderlinePos = std::max(1, Scale(-face->underline_position, scale));
  FStrikePos = os2 && os2->yStrikeoutPosition > 0 ? Scale(os2->yStrikeoutPosition, scale) : tm.tmAscent / 3;
  // A font that states no average width uses the advance of "x". This comes last because it loads
  // a glyph and needs the sizes set above.
  if (tm.tmAveCharWidth == 0) tm.tmAveCharWidth = GlyphFor("x", 0, 1).Advance;
}

TFontFace::~TFontFace() = default;

const std::string& TFontFace::FamilyName() const {
  static const std::string none;
  return FData->Files[0] ? FData->Files[0]->Family : none;
}

// The returned face stays owned by the file entry and is shared by every size, so callers must not
// destroy it.
_cairo_font_face* TFontFace::CairoFace(int which) const {
  TFontFile* f = FData->Files[which];
  if (!f) return nullptr;
  std::lock_guard guard(FontLock());
  if (!f->Cairo) {
    // Made when first drawn with (measuring needs none). Cairo opens the file on
    // its own, so that our size changes never disturb its scale.
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FILE, reinterpret_cast<const FcChar8*>(f->Path.c_str()));
    FcPatternAddInteger(p, FC_INDEX, f->Index);
    // Cairo thickens the drawn glyphs to go with the extra pixel that Fill adds to their advances.
    FcPatternAddBool(p, FC_EMBOLDEN, f->Embolden);
    f->Cairo = Cairo().cairo_ft_font_face_create_for_pattern(p);
    FcPatternDestroy(p);
  }
  return f->Cairo;
}

// An empty slot gives a default reference, recognisable by its empty Path.
TFontFileRef TFontFace::File(int which) const {
  TFontFileRef ref;
  const TFontFile* f = FData->Files[which];
  if (!f) return ref;
  ref.Path = f->Path;
  ref.Family = f->Family;
  ref.Index = f->Index;
  ref.Collection = f->Face->num_faces > 1;
  ref.TrueType = f->TrueType;
  ref.UnitsPerEm = f->Face->units_per_EM;
  // Bit 1 of fsType is the restricted licence: no embedding at all.
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f->Face, FT_SFNT_OS2));
  ref.Embeddable = f->TrueType && !(os2 && (os2->fsType & 0x0002));
  return ref;
}

int32_t TFontFace::CairoPixelSize(int which) const { return FData->Sizes[which]; }

bool TFontFace::Emboldened(int which) const {
  TFontFile* f = FData->Files[which];
  return f && f->Embolden;
}

// Returns every glyph to the not-looked-up state. References from GlyphFor must not be kept across
// it: the double-byte table and the longer entries are freed.
void TFontFace::Reset() {
  // Glyphs are kept by code-page bytes: another code page means other characters.
  FCodePage = ActiveCodePage();
  for (Glyph& g : FSingle) g = Glyph{};
  // Cleared before the table is freed, so the pointer never refers to released memory.
  FDouble.store(nullptr);
  FDoubleTable.reset();
  FLonger.clear();
}

void TFontFace::Fill(Glyph& g, std::string_view ch) {
  std::lock_guard guard(FontLock());
  if (g.Advance >= 0) return;  // another thread was first
  TFontFile* own = FData->Files[0];
  if (!own) {
    g.Advance = 0;
    return;
  }
  auto b = static_cast<unsigned char>(ch[0]);
  char32_t code = b;
  // A single byte below 0x80 is its own character code. Anything else is decoded, and only the
  // first resulting character counts; undecodable bytes become U+FFFD.
  if (ch.size() > 1 || b >= 0x80) {
    std::u32string wide = ToUTF32(ch);
    code = wide.empty() ? 0xFFFD : wide[0];
  }
  int which = 0;
  FT_UInt index = FT_Get_Char_Index(own->Face, code);
  // Index 0 is the missing-glyph shape. If the fallback lacks the character as well, the font's
  // own missing glyph is measured.
  if (index == 0 && FData->Files[1]) {
    FT_UInt other = FT_Get_Char_Index(FData->Files[1]->Face, code);
    if (other != 0) {
      which = 1;
      index = other;
    }
  }
  TFontFile* file = FData->Files[which];
  int32_t advance = 0;
  // Another size may have used this shared FT_Face last, so the size is set before every load.
  FT_Set_Pixel_Sizes(file->Face, 0, FData->Sizes[which]);
  // Advances come in 1/64 pixel and are rounded: 455 gives (455 + 32) >> 6 = 7, and 480, exactly
  // 7.5, gives 8. A glyph that fails to load keeps advance 0 and is not tried again.
  if (FT_Load_Glyph(file->Face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) == 0)
    advance = static_cast<int32_t>((file->Face->glyph->advance.x + 32) >> 6);
  if (file->Embolden) advance += 1;
  g.Index = index;
  g.Face = static_cast<uint8_t>(which);
  g.Advance = advance;  // last: a glyph with an advance is complete
}

// Picks the table by the character's byte count and fills the entry on first use. A change of the
// active code page empties the tables first.
const TFontFace::Glyph& TFontFace::GlyphFor(std::string_view text, size_t i, size_t n) {
  if (FCodePage != ActiveCodePage()) Reset();
  auto b0 = static_cast<unsigned char>(text[i]);
  Glyph* g;
  if (n <= 1) {
    g = &FSingle[b0];
  } else if (n == 2) {
    Glyph* table = FDouble.load(std::memory_order_acquire);
    if (!table) {
      std::lock_guard guard(FontLock());
      // Checked again under the lock, since another thread may have made the table meanwhile. The
      // release store pairs with the acquire load above, so a reader that sees the pointer sees
      // initialised glyphs.
      table = FDouble.load();
      if (!table) {
        FDoubleTable = std::make_unique<Glyph[]>(65536);
        table = FDoubleTable.get();
        FDouble.store(table, std::memory_order_release);
      }
    }
    // The lead byte is the high half of the index: bytes A4 40 give 0xA440, within the 65536
    // entries.
    g = &table[b0 << 8 | static_cast<unsigned char>(text[i + 1])];
  } else {
    uint32_t key = 0;
    // Packs the bytes first to last, so up to four fit the 32-bit key without loss.
    for (size_t k = 0; k < n; ++k) key = key << 8 | static_cast<unsigned char>(text[i + k]);
    std::lock_guard guard(FontLock());
    // The reference outlives the lock: adding to an unordered_map never moves its existing
    // elements.
    g = &FLonger[key];
  }
  if (g->Advance < 0) Fill(*g, text.substr(i, n));
  return *g;
}

int32_t TFontFace::TextWidth(std::string_view text) {
  if (FCodePage != ActiveCodePage()) Reset();
  int32_t width = 0;
  size_t i = 0, n = text.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      // Characters below 0x80 skip GlyphFor and read the single-byte table directly, which is why
      // the code page is checked at the top of this method too.
      Glyph& g = FSingle[b];
      if (g.Advance < 0) Fill(g, text.substr(i, 1));
      width += g.Advance;
      ++i;
    } else {
      size_t len = CharLength(text, i);
      width += GlyphFor(text, i, len).Advance;
      i += len;
    }
  }
  return width;
}

namespace FontEngine {

void LoadAliases(const std::filesystem::path& fontsConf) {
  std::lock_guard guard(FontLock());
  Library().LoadAliases(fontsConf);
}

void Prepare(const std::vector<std::string>& families) {
  std::lock_guard guard(FontLock());
  // Every face falls back to these: matched and opened here, off the first text's way.
  Library().Fallback(false);
  Library().Fallback(true);
  // Only matches and opens the files; the faces for particular heights are still built on request.
  for (const std::string& family : families) Library().Match(family, false, false);
}

TFontFace& Face(const std::string& name, int32_t height, bool bold, bool italic) {
  std::lock_guard guard(FontLock());
  return Library().Face(name, height, bold, italic);
}

TFontFace& Face(const TFont& font) {
  TFontStyles s = font.GetStyle();
  return Face(font.GetName(), font.GetHeight(), s.Contains(TFontStyle::fsBold), s.Contains(TFontStyle::fsItalic));
}

TFontFace& EmFace(const TFont& font) {
  TFontStyles s = font.GetStyle();
  // A negative height sets the em directly, so the pixel size is 1000 whatever the font's own
  // units per em.
  return Face(font.GetName(), -1000, s.Contains(TFontStyle::fsBold), s.Contains(TFontStyle::fsItalic));
}

// Gives the family name stored in the regular file that was matched, or an empty string when
// nothing could be opened.
std::string ResolvedFamily(const std::string& name) {
  std::lock_guard guard(FontLock());
  TFontFile* file = Library().Match(name, false, false);
  return file ? file->Family : std::string();
}

std::vector<TFontFamilyInfo> Families() {
  std::lock_guard guard(FontLock());
  return Library().Families();
}

}  // namespace FontEngine
