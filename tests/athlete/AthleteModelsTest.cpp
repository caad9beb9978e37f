// The generated character models meet what the athlete build and pose code ask of them.
#include "athlete/AthleteBody.h"
#include "platform/device/Assets.h"
#include "platform/render/Shader.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

struct Figure {
    TeamSide team;
    int number;
};

class AthleteModels : public ::testing::TestWithParam<Figure> {
protected:
    // The asset roots must be in place before a test constructs its athlete. The instantiator is
    // static and outlives a single test, so an empty one is set to drop whatever was installed
    // earlier.
    void SetUp() override {
        Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
        Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
        AthleteBody::SetModelInstantiator({});
    }
};

TEST_P(AthleteModels, BuildStandRunAndHit) {
    const Figure f = GetParam();
    AthleteBody v(f.team, f.number, {0.5f, 0.0f, -2.0f});
    // Without a rig the measurements below would mean nothing, so the test stops here.
    ASSERT_TRUE(v.IsRigged()) << v.AppearanceId();
    // A long ponytail adds one capsule to the usual 15, except for numbers from 31 up.
    EXPECT_EQ(v.PoseHitCapsuleCount(), v.Appearance().LongPonytail && f.number < 31 ? 16 : 15);
    EXPECT_NEAR(v.Shoulder(), 0.375f, 0.06f);
    EXPECT_NEAR(v.Hip(), 0.19f, 0.05f);
    // Standing soles reach the contact height.
    std::vector<glm::vec3> buffer(AthleteBody::GroundContactPointCapacity);
    EXPECT_EQ(v.CopyGroundContactPoints(buffer, 0.04f), 80) << v.AppearanceId();
    // Planted feet are reached while running.
    for (int i = 0; i < 120; ++i) {
        // The teams face opposite ways, so the sign makes both run forward.
        const glm::vec3 velocity(0.0f, 0.0f, 2.5f * (f.team == TeamSide::Blue ? 1.0f : -1.0f));
        // The root advances by the same 1/90 s that Animate is given; otherwise the feet would be
        // planted for a different speed.
        v.SetRootPosition(v.RootPosition() + velocity / 90.0f);
        v.SimulationDeltaTime = 1.0f / 90.0f;
        v.Animate(velocity, 0, 0, 0);
        if (v.LeftFootPlanted()) {
            EXPECT_LT(v.LeftFootContactError(), 0.01f) << i;
        }
    }
    // Read after the run, because the body has moved more than 3 units from where it was built.
    const glm::vec3 body = v.BodyWorldPosition();
    EXPECT_TRUE(v.IntersectsBallSweep(body + glm::vec3(-2, 0, 0), body + glm::vec3(2, 0, 0), 0.17f));
}

// Blue 31 is the one entry at or above the number limit in the capsule rule.
INSTANTIATE_TEST_SUITE_P(Identities, AthleteModels,
                         ::testing::Values(Figure{TeamSide::Blue, 3}, Figure{TeamSide::Coral, 3},
                                           Figure{TeamSide::Blue, 4}, Figure{TeamSide::Coral, 4},
                                           Figure{TeamSide::Blue, 6}, Figure{TeamSide::Coral, 6},
                                           Figure{TeamSide::Blue, 8}, Figure{TeamSide::Coral, 8},
                                           Figure{TeamSide::Blue, 7}, Figure{TeamSide::Coral, 2},
                                           Figure{TeamSide::Blue, 31}));

} // namespace
} // namespace Dodgeball
