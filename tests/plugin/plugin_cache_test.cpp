// The plug-in cache: DLL names to shared objects in the game folder, loaded
// once, failures remembered, entry points only of the plug-in's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestGame.h"
#include "plugin/PluginCache.h"

namespace tolv::test {
namespace {

namespace fs = std::filesystem;
using ProbeFunction = int (*)(double);

TEST(PluginCache, NamesBecomeSharedObjects) {
    const std::pair<const char*, const char*> cases[] = {
        {"foo.dll", "foo.so"},         {"x.spi", "x.so"},
        {"none", "none.so"},           {"a.b.DLL", "a.b.so"},
        {"dir\\plug", "dir\\plug.so"}, {"d.x/plug", "d.x/plug.so"},
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(PluginFileName(name), file) << name;
}

TEST(PluginCache, LoadsOnceByTheExactName) {
    TestGame game;
    fs::copy_file(TOLVARINE_TEST_PLUGIN, game.Folder() / "probe.so");
    game.RawFile("text.so", "not a shared object");
    PluginCache cache(game.Folder());
    // Found as game files are: any case.
    auto probe = reinterpret_cast<ProbeFunction>(cache.GetProc("PROBE.dll", "Probe"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe(0.0), 42);
    EXPECT_EQ(cache.GetProc("PROBE.dll", "Probe"), reinterpret_cast<void*>(probe));
    // Another spelling is another slot, of the same file.
    EXPECT_NE(cache.GetProc("probe.dll", "Probe"), nullptr);
    EXPECT_EQ(cache.Slots().size(), 2u);
    // Not an entry point of its own: libm's cos, which it links.
    EXPECT_EQ(cache.GetProc("PROBE.dll", "cos"), nullptr);
    EXPECT_EQ(cache.GetProc("PROBE.dll", "Missing"), nullptr);

    // What loads nothing, each remembered as a slot with no module.
    for (const char* name : {"absent.dll", "text.dll", "../probe.dll", "/tmp/probe.dll",
                             "c:\\probe.dll", "sub\\..\\probe.dll"}) {
        SCOPED_TRACE(name);
        const size_t before = cache.Slots().size();
        EXPECT_EQ(cache.GetProc(name, "Probe"), nullptr);
        ASSERT_EQ(cache.Slots().size(), before + 1);
        EXPECT_EQ(cache.Slots().back().module, nullptr);
        EXPECT_FALSE(cache.Slots().back().error.empty());
        EXPECT_EQ(cache.GetProc(name, "Probe"), nullptr);
        EXPECT_EQ(cache.Slots().size(), before + 1);  // not tried again
    }
}

TEST(PluginCache, TwoHundredFiftySixNamesAtMost) {
    TestGame game;
    fs::copy_file(TOLVARINE_TEST_PLUGIN, game.Folder() / "probe.so");
    PluginCache cache(game.Folder());
    for (size_t i = 0; cache.Slots().size() < PluginCache::kSlots; ++i)
        cache.GetProc("missing" + std::to_string(i) + ".dll", "Probe");
    EXPECT_EQ(cache.GetProc("probe.dll", "Probe"), nullptr);
    EXPECT_EQ(cache.Slots().size(), PluginCache::kSlots);
}

}  // namespace
}  // namespace tolv::test
