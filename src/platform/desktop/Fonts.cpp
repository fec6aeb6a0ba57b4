/*
 * Turns fontconfig's view of the installed fonts into Shift-JIS family names, and turns such a
 * name back into a font file. Both lookups go through the one configuration chosen at
 * construction, so listing and matching see the same fonts. Names are UTF-8 towards fontconfig and
 * Shift-JIS towards the caller, converted at each crossing.
 */
#include "platform/desktop/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>

#include "core/ShiftJis.h"

namespace tolv {

struct DesktopFonts::Config {
    FcConfig* config = nullptr;
    ~Config() {
        if (config) FcConfigDestroy(config);
    }
};

DesktopFonts::DesktopFonts(const std::string& configFile) : config_(std::make_unique<Config>()) {
    FcConfig* own = FcConfigCreate();
    if (own &&
        FcConfigParseAndLoad(own, reinterpret_cast<const FcChar8*>(configFile.c_str()), FcTrue) &&
        FcConfigBuildFonts(own)) {
        config_->config = own;
        return;
    }
    // A half-built configuration is dropped before the default one is loaded; whichever ends up in
    // config_ is destroyed with it.
    if (own) FcConfigDestroy(own);
    config_->config = FcInitLoadConfigAndFonts();
}

// Defaulted here because unique_ptr can delete Config only where the struct is complete.
DesktopFonts::~DesktopFonts() = default;

std::vector<std::string> DesktopFonts::JapaneseFaces() {
    std::vector<std::string> faces;
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
    FcFontSet* set = FcFontList(config_->config, pattern, objects);
    if (set) {
        // The limit applies before the sort, so with more than 180 matches the ones kept depend on
        // fontconfig's order, not on the alphabet.
        for (int i = 0; i < set->nfont && faces.size() < 180; ++i) {
            // A font that states no spacing leaves this value untouched and is skipped as
            // proportional.
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
            // Fixed pitch, or dual width: half-width and full-width characters.
            if (spacing != FC_MONO && spacing != FC_DUAL) continue;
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

std::string DesktopFonts::FileForFace(std::string_view sjisFace) {
    std::string file;
    FcPattern* pattern = FcPatternCreate();
    const std::string family = SjisToUtf8(std::string(sjisFace));
    if (!family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // The configuration's rules, then the defaults, must be filled in before FcFontMatch.
    FcConfigSubstitute(config_->config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config_->config, pattern, &result)) {
        FcChar8* path = nullptr;
        // The path belongs to the match, so it is copied out before the match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            // The real file, so that names linked to one font share it.
            std::error_code ec;
            file =
                std::filesystem::weakly_canonical(reinterpret_cast<const char*>(path), ec).string();
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace tolv
