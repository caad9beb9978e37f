/*
 * Times Arabic UI text in three stages: producing display strings with the cache cleared, fetching
 * them again from the filled cache, and laying them out as glyph quads. One iteration is a pass
 * over the whole translation table, and the items processed are scaled by the table size to give a
 * rate per string. The two warm cases do one untimed pass first, then read the allocation count on
 * both sides of the timed loop, so that order must be kept for the figure to describe steady
 * running.
 */
#include "AllocationCounter.h"

#include "hud/ArabicUiText.h"
#include "platform/text/FontStack.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextLayout.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Dodgeball {
namespace {

// Every translated key through Display with an empty cache: translation, shaping and ordering of all 72.
void ArabicDisplayCold(benchmark::State& state) {
    std::string out;
    out.reserve(256);
    for (auto _ : state) {
        // Clearing inside the loop keeps later iterations cold; the clearing itself is part of the
        // measured time.
        ArabicUiText::ClearCache();
        for (const auto& t : ArabicUiText::Translations()) {
            ArabicUiText::Display(t.Key, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ArabicUiText::Translations().size()));
}
BENCHMARK(ArabicDisplayCold);

// The same keys served from the cache, into a reused buffer: the per-label cost of a HUD refresh.
void ArabicDisplayCached(benchmark::State& state) {
    std::string out;
    out.reserve(256);
    // Starts from an empty cache whatever ran earlier, then fills it with exactly the keys the
    // timed loop asks for.
    ArabicUiText::ClearCache();
    for (const auto& t : ArabicUiText::Translations())
        ArabicUiText::Display(t.Key, out);
    const auto allocationsBefore = Bench::AllocationCount();
    for (auto _ : state) {
        for (const auto& t : ArabicUiText::Translations()) {
            ArabicUiText::Display(t.Key, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // The average is per pass over the table, not per label: 10 allocations in 5 iterations report
    // 2. It is only reported; a nonzero value does not fail the run.
    state.counters["allocs/iter"] = benchmark::Counter(
        static_cast<double>(Bench::AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ArabicUiText::Translations().size()));
}
BENCHMARK(ArabicDisplayCached);

// Laying out every displayed translation at 28 px once the atlas holds its glyphs.
void ArabicLayoutWarm(benchmark::State& state) {
    const auto font = ArabicUiText::Font();
    // The font is dereferenced below, so a missing one ends the benchmark before the loop starts.
    if (!font) {
        state.SkipWithError("UI font asset missing");
        return;
    }
    GlyphAtlas atlas;
    TextSettings settings;
    settings.PixelSize = 28;
    settings.BoxWidth = 720;
    settings.BoxHeight = 120;
    TextLayoutResult result;
    // Display strings are made up front, so the loop times layout alone.
    std::vector<std::string> shown;
    for (const auto& t : ArabicUiText::Translations())
        shown.push_back(ArabicUiText::Display(t.Key));
    // Untimed pass with the same atlas, settings and result object as the loop, so first-use work
    // on them stays out of the figures.
    for (const auto& text : shown)
        TextLayout::Layout(text, *font, atlas, settings, result);
    const auto allocationsBefore = Bench::AllocationCount();
    for (auto _ : state) {
        for (const auto& text : shown) {
            TextLayout::Layout(text, *font, atlas, settings, result);
            benchmark::DoNotOptimize(result.Quads.data());
        }
    }
    state.counters["allocs/iter"] = benchmark::Counter(
        static_cast<double>(Bench::AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(shown.size()));
}
BENCHMARK(ArabicLayoutWarm);

} // namespace
} // namespace Dodgeball
