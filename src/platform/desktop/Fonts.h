#pragma once
// The desktop's fonts, found through fontconfig with the engine's own
// configuration (resources/fonts.conf), never the user's.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolv {

class DesktopFonts {
  public:
    // `configFile`: the engine's fontconfig file; the system's default
    // configuration is used when it cannot be read.
    explicit DesktopFonts(const std::string& configFile);
    ~DesktopFonts();
    DesktopFonts(const DesktopFonts&) = delete;
    DesktopFonts& operator=(const DesktopFonts&) = delete;

    // The Japanese fixed-pitch and dual-width families (Shift-JIS names, sorted).
    std::vector<std::string> JapaneseFaces();
    // The file fontconfig picks for a face, asked with the Japanese language so
    // that an unknown face falls back to a Japanese one; empty when none.
    std::string FileForFace(std::string_view sjisFace);

  private:
    struct Config;
    std::unique_ptr<Config> config_;
};

}  // namespace tolv
