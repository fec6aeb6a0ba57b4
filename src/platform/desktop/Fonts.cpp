#include "platform/desktop/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "text/ShiftJis.h"

namespace tolv {

std::vector<std::string> InstalledJapaneseMonospaceFaces() {
    std::vector<std::string> faces;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont && faces.size() < 180; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
            const std::string sjis = Utf8ToSjis(reinterpret_cast<const char*>(family));
            if (sjis.empty() || sjis[0] == '@') continue;
            if (std::find(faces.begin(), faces.end(), sjis) == faces.end()) faces.push_back(sjis);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    std::sort(faces.begin(), faces.end());
    return faces;
}

std::string FontFileForFace(std::string_view sjisFace) {
    std::string file;
    FcPattern* pattern = FcPatternCreate();
    const std::string family = SjisToUtf8(std::string(sjisFace));
    if (!family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            file = reinterpret_cast<const char*>(path);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace tolv
