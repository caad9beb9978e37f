// Both UI fonts are ours to ship: building the HUD without either stops with its message. Fonts stay loaded for
// the life of a process, so each case runs in a fresh one.
#include "hud/MobileHud.h"

#include "platform/text/FontAssets.h"
#include "platform/ui/UiCanvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace Dodgeball {
namespace {

struct FontCase {
    const char* Name;
    std::vector<const char*> Fonts; // the font files the asset folder holds
    const char* Message;
};

// Builds the HUD over an asset folder holding only the given fonts; exits 3 with the error on stderr, 0 if built.
[[noreturn]] void BuildWith(const FontCase& c) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dodgeball-hud-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Fonts");
    for (const char* font : c.Fonts)
        std::filesystem::copy_file(std::filesystem::path(DODGEBALL_BINARY_DIR "/assets/Fonts") / font,
                                   dir / "Fonts" / font);
    FontAssets::SetRoot(dir.string());
    int code = 0;
    try {
        UiCanvas canvas;
        canvas.SetScreen(720, 1280);
        MobileHud::Create(canvas);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        code = 3;
    }
    std::filesystem::remove_all(dir);
    std::fflush(stderr);
    std::_Exit(code);
}

TEST(HudFontsTest, AMissingFontStopsTheBuildWithItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FontCase cases[] = {
        {"no fonts", {}, "Bundled Arabic UI font is missing\\."},
        {"no Latin", {"NotoSansArabic-Regular.ttf"}, "Bundled Latin UI font is missing\\."},
    };
    for (const FontCase& c : cases)
        EXPECT_EXIT(BuildWith(c), ::testing::ExitedWithCode(3), c.Message) << c.Name;
    EXPECT_EXIT(BuildWith({"both", {"NotoSansArabic-Regular.ttf", "NotoSans-Regular.ttf"}, ""}),
                ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Dodgeball
