// World-transform queries on a 40-bone chain, the depth of an athlete's deepest limb plus margin.
// After a change at the root every bone below is dirty; after one at the leaf only the leaf is.
#include "common/Math.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace Dodgeball;

// Builds a fresh chain outside each timed loop, then times world queries on it, with results
// passed to DoNotOptimize so the compiler cannot drop them. Except in the clean case, a local
// setter runs before the queries in every iteration, so its cost is included in the figure.
constexpr int BoneCount = 40;

struct Chain {
    // Owns the bones; the pointers below are valid only while this scene lives.
    Scene World;
    std::vector<SceneObject*> Bones;
    Chain() {
        SceneObject* parent = nullptr;
        for (int i = 0; i < BoneCount; ++i) {
            SceneObject& bone = World.CreateObject("bone" + std::to_string(i), parent);
            bone.SetLocalPositionAndRotation({0.0f, 0.1f, 0.02f}, Math::Euler(3.0f, 5.0f, 1.0f));
            // Unequal scales under rotated children put shear into the world matrices, so the
            // chain is not a purely rigid case.
            bone.SetLocalScale({1.0f, 1.01f, 0.99f});
            Bones.push_back(&bone);
            parent = &bone;
        }
        // Resolves the whole chain once up front, so the first timed iteration does not pay for
        // forty new bones.
        Bones.back()->LocalToWorld();
    }
    SceneObject& Root() { return *Bones.front(); }
    SceneObject& Leaf() { return *Bones.back(); }
};

void BM_LeafPositionAfterRootChange(benchmark::State& state) {
    Chain chain;
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.5f;
        // The angle grows every iteration, so the root gets a new rotation before each query.
        chain.Root().SetLocalRotation(Math::AngleAxis(angle, {0.0f, 1.0f, 0.0f}));
        benchmark::DoNotOptimize(chain.Leaf().Position());
    }
}
BENCHMARK(BM_LeafPositionAfterRootChange);

void BM_LeafLocalToWorldAfterRootChange(benchmark::State& state) {
    Chain chain;
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.001f;
        chain.Root().SetLocalPosition({x, 0.0f, 0.0f});
        benchmark::DoNotOptimize(chain.Leaf().LocalToWorld());
    }
}
BENCHMARK(BM_LeafLocalToWorldAfterRootChange);

void BM_LeafPositionAfterLeafChange(benchmark::State& state) {
    Chain chain;
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.5f;
        // Turning the leaf about its own origin leaves its world position where it was; the query
        // after the change is what gets timed.
        chain.Leaf().SetLocalRotation(Math::AngleAxis(angle, {1.0f, 0.0f, 0.0f}));
        benchmark::DoNotOptimize(chain.Leaf().Position());
    }
}
BENCHMARK(BM_LeafPositionAfterLeafChange);

void BM_LeafLocalToWorldAfterLeafChange(benchmark::State& state) {
    Chain chain;
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.001f;
        chain.Leaf().SetLocalPosition({x, 0.1f, 0.0f});
        benchmark::DoNotOptimize(chain.Leaf().LocalToWorld());
    }
}
BENCHMARK(BM_LeafLocalToWorldAfterLeafChange);

// Baseline: nothing changes after the constructor's query, so this is the cost of reading an
// up-to-date leaf.
void BM_LeafPositionClean(benchmark::State& state) {
    Chain chain;
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.Leaf().Position());
}
BENCHMARK(BM_LeafPositionClean);

// A skinning pass reads every bone after the root moved: each bone is recomputed once.
void BM_AllBonesAfterRootChange(benchmark::State& state) {
    Chain chain;
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.001f;
        chain.Root().SetLocalPosition({x, 0.0f, 0.0f});
        // Bones runs from root to leaf, so each parent is already current when its child is read.
        for (SceneObject* bone : chain.Bones)
            benchmark::DoNotOptimize(bone->LocalToWorld());
    }
}
BENCHMARK(BM_AllBonesAfterRootChange);

} // namespace
