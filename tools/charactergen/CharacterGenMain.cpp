// Writes the athletes' rigged character models as glTF 2.0 binaries below an asset folder.
// Usage: dodgeball-charactergen OUTPUT_ASSET_DIR [--preview FILE.png] [--only IDENTITY]
#include "CharacterBuilder.h"
#include "CharacterRecipe.h"
#include "GlbWriter.h"
#include "PreviewRaster.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Dodgeball::CharacterGen;

// Parses the options, builds and writes each selected model on a thread of its own, waits for them
// all, then prints a summary and draws the optional preview from the models still in memory.
// Returns 2 when the output folder is missing from the command line, 1 when an exception is caught
// here, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_ASSET_DIR [--preview FILE.png] [--only IDENTITY]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    std::string preview, only;
    // Options are read as flag and value pairs, so a last flag with no value is ignored and an
    // unknown flag is skipped together with its value.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--preview")
            preview = argv[i + 1];
        else if (flag == "--only")
            only = argv[i + 1];
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        std::vector<CharacterRecipe> recipes;
        for (const CharacterRecipe& recipe : AllRecipes())
            if (only.empty() || recipe.Identity == only) recipes.push_back(recipe);
        // The models are independent: build them side by side.
        std::vector<CharacterModel> models(recipes.size());
        // Sized before the first thread starts, like the models: each worker writes only its own
        // index, so no lock is needed and nothing reallocates under a running thread.
        std::vector<std::string> errors(recipes.size());
        std::vector<std::thread> workers;
        for (std::size_t i = 0; i < recipes.size(); ++i)
            workers.emplace_back([&, i] {
                // An exception leaving the thread function would end the whole program, so its
                // text is kept for the main thread.
                try {
                    models[i] = BuildCharacter(recipes[i]);
                    WriteFile(root + "/" + recipes[i].RelativePath, EncodeGlb(models[i]));
                } catch (const std::exception& e) {
                    errors[i] = e.what();
                }
            });
        for (std::thread& t : workers)
            t.join();
        // Read only after every join. The first error in recipe order is reported; files of other
        // models may already be written.
        for (const std::string& e : errors)
            if (!e.empty()) throw std::runtime_error(e);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::size_t triangles = 0;
        for (const auto& m : models)
            triangles += m.TriangleCount();
        std::printf("charactergen: %zu models, %zu triangles on average, %.0f ms\n", models.size(),
                    models.empty() ? 0 : triangles / models.size(), ms);
        if (!preview.empty()) {
            std::vector<const CharacterModel*> list;
            for (const auto& m : models)
                list.push_back(&m);
            // Where the glasses' lens centres and the jersey number sit on a model of scale 1.
            WritePreviewPng(preview, list,
                            {{0.089f, 2.025f, 0.196f}, {-0.089f, 2.025f, 0.196f}, {0.0f, 1.33f, -0.238f}});
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "charactergen: %s\n", e.what());
        return 1;
    }
    return 0;
}
