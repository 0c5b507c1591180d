// EnumFontFamiliesExW over fontconfig's families and the faces the project's fontconfig file
// maps.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Gdi/Internal.h"
#include "Platform/System/Error.h"
#include "Platform/Text/Unicode.h"

using namespace vemo::platform::gdi::detail;

namespace {

// Builds a list of font families with the Windows character sets they cover, and reports it to a
// callback one family and character set at a time. ReadFaces collects the installed families from
// fontconfig, adds the names mapped in the project's file as copies of the families they resolve
// to, and adds an "@" form for CJK ones. Faces caches that list behind a lock and hands out shared
// snapshots. EnumFontFamiliesExW filters a snapshot by name and character set and fills in the
// structures for each call.
struct CharsetOfLanguage {
    const char* lang;
    BYTE charset;
    const wchar_t* script;
};
// The character sets a family offers, by the languages it covers, in Windows' order.
const CharsetOfLanguage kCharsets[] = {
    {"en", ANSI_CHARSET, L"Western"},           {"cs", EASTEUROPE_CHARSET, L"Central European"},
    {"ru", RUSSIAN_CHARSET, L"Cyrillic"},       {"el", GREEK_CHARSET, L"Greek"},
    {"tr", TURKISH_CHARSET, L"Turkish"},        {"he", HEBREW_CHARSET, L"Hebrew"},
    {"ar", ARABIC_CHARSET, L"Arabic"},          {"lt", BALTIC_CHARSET, L"Baltic"},
    {"vi", VIETNAMESE_CHARSET, L"Vietnamese"},  {"th", THAI_CHARSET, L"Thai"},
    {"ja", SHIFTJIS_CHARSET, L"Japanese"},      {"zh-cn", GB2312_CHARSET, L"CHINESE_GB2312"},
    {"ko", HANGUL_CHARSET, L"Hangul"},          {"zh-tw", CHINESEBIG5_CHARSET, L"CHINESE_BIG5"},
};

bool IsCjk(BYTE c) {
    return c == GB2312_CHARSET || c == CHINESEBIG5_CHARSET || c == SHIFTJIS_CHARSET || c == HANGUL_CHARSET;
}

struct Face {
    std::wstring name;
    std::vector<BYTE> charsets;  // in kCharsets' order
    // True as soon as one font of the family has an outline format.
    bool trueType = false;
    bool fixedPitch = false;
    bool serif = false;
};

const wchar_t* ScriptOf(BYTE charset) {
    for (const auto& c : kCharsets) {
        if (c.charset == charset) return c.script;
    }
    return L"";
}

// Called for each font of a family, so the sets add up. A font without language data changes
// nothing.
void MergeCharsets(Face& f, const FcPattern* font) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(const_cast<FcPattern*>(font), FC_LANG, 0, &langs) != FcResultMatch) return;
    for (const auto& c : kCharsets) {
        // Only a different language is refused; a font that lists the language for another
        // territory still counts.
        if (FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(c.lang)) == FcLangDifferentLang) continue;
        // Several fonts of a family usually cover the same languages, and a repeated entry would
        // make the enumeration report that set twice.
        if (std::find(f.charsets.begin(), f.charsets.end(), c.charset) == f.charsets.end()) f.charsets.push_back(c.charset);
    }
}

// A font whose format is not given counts as not outline.
bool OutlineFont(const FcPattern* font) {
    FcChar8* format = nullptr;
    if (FcPatternGetString(const_cast<FcPattern*>(font), FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
    const std::string f = reinterpret_cast<const char*>(format);
    return f == "TrueType" || f == "CFF";
}

// The family names the project's file maps (<alias binding="same"><family>NAME</family>).
std::vector<std::string> MappedFaces(const std::string& file) {
    // A file that cannot be opened gives empty text and so no mapped faces.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::vector<std::string> out;
    // Static, so the pattern is compiled once. It captures the family name directly after the
    // alias tag, and whitespace between the two, line breaks included, is allowed.
    static const std::regex alias(R"re(<alias\s+binding\s*=\s*"same"\s*>\s*<family>([^<]+)</family>)re");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), alias); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

std::vector<Face> ReadFaces() {
    std::map<std::wstring, Face> faces;
    WithFontConfig([&](void* cfg, const std::string& projectFile) {
        auto* config = static_cast<FcConfig*>(cfg);
        FcPattern* all = FcPatternCreate();
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_LANG, FC_FONTFORMAT, FC_SPACING, nullptr);
        FcFontSet* set = FcFontList(config, all, os);
        // Keyed by the UTF-8 name as fontconfig returns it, so the family of a later match can be
        // looked up directly.
        std::map<std::string, Face> byFamily;  // fontconfig's first family name
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
            const std::string name = reinterpret_cast<const char*>(family);
            // Regular, bold and other fonts of one family share this entry; their sets and flags
            // are merged into it.
            Face& f = byFamily[name];
            f.name = vemo::text::Utf8ToWide(name);
            MergeCharsets(f, set->fonts[i]);
            f.trueType = f.trueType || OutlineFont(set->fonts[i]);
            int spacing = 0;
            // One font with monospaced or stricter spacing marks the whole family as fixed pitch.
            if (FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO)
                f.fixedPitch = true;
        }
        // The family strings belong to the patterns in this set; the names were copied above, so
        // the set can go now.
        if (set) FcFontSetDestroy(set);
        FcObjectSetDestroy(os);
        FcPatternDestroy(all);
        for (auto& [name, f] : byFamily) faces[f.name] = f;
        // Each mapped face takes the sets of the installed family it resolves to.
        for (const std::string& mapped : MappedFaces(projectFile)) {
            FcPattern* p = FcPatternCreate();
            FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(mapped.c_str()));
            // The substitutions must come before the match: the first applies the configuration's
            // alias rules to the name, the second fills in the defaults FcFontMatch expects.
            FcConfigSubstitute(config, p, FcMatchPattern);
            FcDefaultSubstitute(p);
            FcResult result;
            FcPattern* match = FcFontMatch(config, p, &result);
            FcChar8* family = nullptr;
            if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
                // A match whose family is not among the listed ones adds no face, so the mapped
                // name is left out.
                auto it = byFamily.find(reinterpret_cast<const char*>(family));
                if (it != byFamily.end()) {
                    // Works on a copy, so the installed family stays listed under its own name. If
                    // the mapped name equals an installed one, this entry replaces it.
                    Face f = it->second;
                    f.name = vemo::text::Utf8ToWide(mapped);
                    faces[f.name] = f;
                }
            }
            if (match) FcPatternDestroy(match);
            FcPatternDestroy(p);
        }
    });
    std::vector<Face> out;
    for (auto& [name, f] : faces) {
        // The enumeration calls back once per character set, so a face without any could never be
        // reported.
        if (f.charsets.empty()) continue;
        out.push_back(f);
        std::vector<BYTE> cjk;
        for (BYTE c : f.charsets) {
            if (IsCjk(c)) cjk.push_back(c);
        }
        if (!cjk.empty()) {  // the vertical form of a CJK face
            Face v = f;
            v.name = L"@" + f.name;
            out.push_back(v);
        }
    }
    // Needed because each "@" face was added right after its base face. The comparison is by
    // character code, so upper case sorts before lower case.
    std::sort(out.begin(), out.end(), [](const Face& a, const Face& b) { return a.name < b.name; });
    return out;
}

std::mutex g_facesLock;
std::shared_ptr<const std::vector<Face>> g_faces;

// Reading happens under the lock, so threads arriving together wait for one scan. A reread swaps
// the pointer, and callers holding the older list keep it alive until they finish.
std::shared_ptr<const std::vector<Face>> Faces(bool reread) {
    std::lock_guard<std::mutex> g(g_facesLock);
    if (!g_faces || reread) g_faces = std::make_shared<const std::vector<Face>>(ReadFaces());
    return g_faces;
}

// Ignores case. b is read up to its terminator or LF_FACESIZE characters, so a full buffer without
// a terminator is not overrun.
bool SameFace(const std::wstring& a, const WCHAR* b) {
    std::wstring lb;
    for (size_t i = 0; i < LF_FACESIZE && b[i]; ++i) lb += b[i];
    if (a.size() != lb.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(lb[i])) return false;
    }
    return true;
}

// size must not be 0. A name longer than size - 1 is cut to leave room for the terminator.
void CopyName(WCHAR* to, size_t size, const std::wstring& from) {
    const size_t n = std::min(from.size(), size - 1);
    std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n), to);
    to[n] = 0;
}

}  // namespace

int EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lf, FONTENUMPROCW proc, LPARAM lParam, DWORD) {
    if (!hdc || !lf || !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The snapshot is used without the lock, so the callback may start another enumeration without
    // deadlock.
    const auto faces = Faces(false);
    // Also the result when nothing matches and the callback is never called.
    int answer = 1;
    for (const Face& f : *faces) {
        // An empty face name selects every family.
        if (lf->lfFaceName[0] && !SameFace(f.name, lf->lfFaceName)) continue;
        for (BYTE charset : f.charsets) {
            // DEFAULT_CHARSET lets all sets through. A family with Western and Cyrillic then gives
            // two calls, but one call when RUSSIAN_CHARSET is asked for.
            if (lf->lfCharSet != DEFAULT_CHARSET && lf->lfCharSet != charset) continue;
            ENUMLOGFONTEXW e{};
            e.elfLogFont.lfHeight = 16;
            e.elfLogFont.lfWeight = FW_NORMAL;
            e.elfLogFont.lfCharSet = charset;
            e.elfLogFont.lfOutPrecision = f.trueType ? OUT_TT_PRECIS : OUT_DEFAULT_PRECIS;
            e.elfLogFont.lfQuality = DEFAULT_QUALITY;
            e.elfLogFont.lfPitchAndFamily =
                static_cast<BYTE>((f.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | (f.fixedPitch ? FF_MODERN : FF_SWISS));
            CopyName(e.elfLogFont.lfFaceName, LF_FACESIZE, f.name);
            CopyName(e.elfFullName, LF_FULLFACESIZE, f.name);
            CopyName(e.elfStyle, LF_FACESIZE, L"Regular");
            CopyName(e.elfScript, LF_FACESIZE, ScriptOf(charset));
            NEWTEXTMETRICEXW tm{};
            // Nominal values, the same for every face and not measured from the font; ascent 13
            // and descent 3 add up to the height of 16.
            tm.ntmTm.tm.tmHeight = 16;
            tm.ntmTm.tm.tmAscent = 13;
            tm.ntmTm.tm.tmDescent = 3;
            tm.ntmTm.tm.tmWeight = FW_NORMAL;
            tm.ntmTm.tm.tmCharSet = charset;
            tm.ntmTm.tm.tmPitchAndFamily = e.elfLogFont.lfPitchAndFamily;
            tm.ntmTm.ntmFlags = NTM_REGULAR;
            tm.ntmTm.ntmSizeEM = 2048;
            const DWORD type = f.trueType ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
            // The casts work because the LOGFONTW and the text metrics are the first members of
            // the larger structures. Both are locals, so the callback must copy what it wants to
            // keep.
            answer = proc(reinterpret_cast<const LOGFONTW*>(&e), reinterpret_cast<const TEXTMETRICW*>(&tm), type, lParam);
            // Zero from the callback ends the whole enumeration, not just this family.
            if (answer == 0) return 0;
        }
    }
    return answer;
}

namespace vemo::platform::gdi {

// Forces a new scan and replaces the cached list, so later enumerations see fonts or mappings that
// changed since the first read.
void FontFamiliesForTests() { Faces(true); }

}  // namespace vemo::platform::gdi
