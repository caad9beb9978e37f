// Plays the pinned match and checks its hash: the WebAssembly build runs this under node, so the browser's
// build of the simulation is held to the same number as the native ones.
#include "PinnedMatch.h"

#include "platform/device/Assets.h"
#include "platform/render/Shader.h"

#include <cinttypes>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dodgeball-pinned-match ASSET_FOLDER\n");
        return 2;
    }
    Dodgeball::Assets::SetRoot(argv[1]);
    Dodgeball::Shader::SetAssetRoot(argv[1]);
    const std::uint64_t hash = Dodgeball::PinnedMatch::Run();
    std::printf("pinned match: %d steps, state hash 0x%016" PRIx64 " (expected 0x%016" PRIx64 ")\n",
                Dodgeball::PinnedMatch::Steps, hash, Dodgeball::PinnedMatch::ExpectedHash);
    return hash == Dodgeball::PinnedMatch::ExpectedHash ? 0 : 1;
}
