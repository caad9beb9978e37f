// A seeded match rendered offline through the mixer at a fixed 60 frames per second, a scripted player at
// Blue's controls and the computer playing everyone else, then measured: the mix's loudness and peaks, the
// murmur bed under the events, a whistle at every start of play, the crowd after a point, no allocation in
// the mixing, the match itself untouched by its sound, and sound off meaning silence.
//
// DODGEBALL_MATCH_WAV=file.wav writes the rendered match (16-bit mono) for listening or a spectrogram.
// The counting operator new hands out malloc'd memory that its operator delete frees: GCC cannot see the pair
// matches once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "platform/backend/AllocationCounting.h"

#include "FrequencyBands.h"
#include "athlete/AthleteBody.h"
#include "control/HumanController.h"
#include "control/MatchControllers.h"
#include "feedback/MatchFeedback.h"
#include "platform/audio/AudioMixer.h"
#include "platform/device/Assets.h"
#include "platform/device/Log.h"
#include "platform/device/ManualClock.h"
#include "platform/device/Preferences.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "present/MatchPresentation.h"
#include "simulation/DodgeballGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace Dodgeball;

namespace {

constexpr int Rate = 22050;
constexpr int FramesPerSecond = 60;
constexpr std::uint64_t Seed = 1234;
// The measured stretch of play: one minute from the first set's start whistle.
constexpr double MinuteSeconds = 60.0;

size_t At(double seconds) {
    return static_cast<size_t>(std::lround(seconds * Rate));
}

std::span<const float> Span(const std::vector<float>& s, size_t from, size_t to) {
    from = std::min(from, s.size());
    return std::span<const float>(s).subspan(from, std::min(to, s.size()) - from);
}

// Blue's controlled athlete as a simple player would move him: to the nearest free ball on his side, up to
// the attack line to throw it, and otherwise strolling about his half; a ball coming at him he tries to
// catch or, every other time, dodges.
class ScriptedPlayer : public GameHud {
public:
    glm::vec2 Movement() const override { return stick; }

    void Play(DodgeballGame& game, int frame) {
        stick = {0.0f, 0.0f};
        DodgeballGame::Athlete* me = game.ControlledAthlete();
        if (game.Session != SessionPhase::Match || !me || !game.Alive(*me)) return;
        const float d = game.Direction(TeamSide::Blue);
        const glm::vec3 p = me->Position();
        const float t = static_cast<float>(frame) / FramesPerSecond;
        glm::vec3 goal{2.5f * std::sin(0.7f * t), 0.0f, -(5.5f + 1.5f * std::cos(0.9f * t)) * d};
        if (me->Held) {
            goal = {0.5f * p.x, 0.0f, -3.6f * d};
            if (++heldFrames > 45) HumanController::ThrowAtTarget(game);
        } else {
            heldFrames = 0;
            float best = 1e9f;
            for (const auto& b : game.Balls()) {
                const glm::vec3 q = b.Position();
                if (b.Holder || b.InFlight || !game.OnSide(q, TeamSide::Blue)) continue;
                const float distance = glm::length(glm::vec2(q.x - p.x, q.z - p.z));
                if (distance < best) best = distance, goal = {q.x, 0.0f, q.z};
            }
        }
        const glm::vec2 delta(goal.x - p.x, goal.z - p.z);
        const float length = glm::length(delta);
        if (length > 0.3f) stick = delta / length * d; // the stick is in Blue's own frame
        float screenX = 0.0f, seconds = 0.0f;
        if (HumanController::IncomingThreat(game, screenX, seconds) && seconds < 0.45f && frame - reactedAt > 40) {
            reactedAt = frame;
            if (++reactions % 2)
                HumanController::Catch(game);
            else
                HumanController::DodgeByStick(game);
        }
    }

private:
    glm::vec2 stick{0.0f};
    int heldFrames = 0;
    int reactedAt = -1000;
    int reactions = 0;
};

// One rendered match: the mix and the moments it is checked at (sample indexes).
struct Rendering {
    std::vector<float> Mix;
    size_t PlayFrom = 0;               // the first set's start whistle
    std::vector<size_t> StartWhistles; // each set's start and each ball reset's restart
    std::vector<size_t> Points;
    std::uint64_t MixAllocations = 0;
    std::uint64_t StateHash = 0;
    int Throws = 0, Catches = 0, Hits = 0;
};

struct RenderOptions {
    bool Sound = true;
    std::array<float, 3> BusGains{1.0f, 1.0f, 1.0f};
    // Render at least this long after the first start whistle, and on past the first point.
    double MinimumSeconds = MinuteSeconds + 1.0;
    bool PastFirstPoint = true;
    double MostSeconds = 400.0;
    // Called after every frame's update.
    std::function<void(DodgeballGame&, MatchFeedback*, int frame)> AfterFrame;
    // Play on until the results (bounded by MostSeconds), keeping no mix but handing each frame's samples,
    // with the index of the first, to Heard.
    bool WholeMatch = false;
    std::function<void(std::span<const float>, size_t at)> Heard;
};

Rendering Render(const RenderOptions& options) {
    Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
    Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
    AthleteBody::SetModelInstantiator({});
    Log::Capture log;
    const auto prefsFile = std::filesystem::path(DODGEBALL_BINARY_DIR) / "test-data" / "match-audio-prefs.json";
    std::filesystem::create_directories(prefsFile.parent_path());
    std::filesystem::remove(prefsFile);
    Preferences store(prefsFile);
    ManualClock clock(10.0);
    AudioMixer mixer(Rate);
    Scene scene;
    ScriptedPlayer player;
    DodgeballGame::Setup setup;
    setup.Presentation = false;
    setup.Seed = Seed;
    setup.Store = &store;
    DodgeballGame& game = DodgeballGame::Create(scene, setup);
    MatchControllers controllers;
    controllers.InstallOn(game);
    game.SetHud(&player);
    // Sound without pictures: the camera and the feedback, fed the match's events.
    MatchPresentation::Options sound = MatchPresentation::CameraOnly();
    sound.Mixer = options.Sound ? &mixer : nullptr;
    sound.RealTime = &clock;
    sound.Store = &store;
    sound.Seed = Seed;
    MatchPresentation presentation(scene, game, sound);
    game.Initialize();
    presentation.Attach();
    if (MatchFeedback* feedback = presentation.Feedback()) {
        feedback->SetBusGain(MatchFeedback::Bus::Events, options.BusGains[0]);
        feedback->SetBusGain(MatchFeedback::Bus::Murmur, options.BusGains[1]);
        feedback->SetBusGain(MatchFeedback::Bus::Crowd, options.BusGains[2]);
    }
    game.StartMatch();

    Rendering out;
    const int mostFrames = static_cast<int>(options.MostSeconds * FramesPerSecond);
    bool started = false;
    MatchPhase phase = game.Rules().Phase();
    bool resetPending = false;
    int points = 0;
    size_t total = 0;
    std::vector<float> framePull(At(1.0 / FramesPerSecond) + 2);
    for (int frame = 0; frame < mostFrames; ++frame) {
        clock.Set(10.0 + static_cast<double>(frame + 1) / FramesPerSecond);
        player.Play(game, frame);
        scene.Update(1.0f / FramesPerSecond);
        if (options.AfterFrame) options.AfterFrame(game, presentation.Feedback(), frame);
        const size_t now = total;
        const MatchRules& rules = game.Rules();
        if (phase == MatchPhase::Ready && rules.Phase() == MatchPhase::Playing) {
            out.StartWhistles.push_back(now);
            if (!started) out.PlayFrom = now;
            started = true;
        }
        if (resetPending && !rules.BallResetPending() && rules.Phase() == MatchPhase::Playing)
            out.StartWhistles.push_back(now);
        const int score = rules.Score(TeamSide::Blue) + rules.Score(TeamSide::Coral);
        if (score > points) out.Points.push_back(now);
        phase = rules.Phase();
        resetPending = rules.BallResetPending();
        points = score;
        // The device's pull for this frame: 367 or 368 samples, summing to the exact rate.
        const size_t wanted = At(static_cast<double>(frame + 1) / FramesPerSecond);
        total = wanted;
        // A whole match is only listened to as it goes: kept, it would be a quarter of a gigabyte.
        float* into = framePull.data();
        if (!options.WholeMatch) {
            out.Mix.resize(wanted);
            into = out.Mix.data() + now;
        }
        countAllocations = true;
        mixer.Mix(into, static_cast<int>(wanted - now));
        countAllocations = false;
        if (options.WholeMatch) {
            options.Heard(std::span<const float>(into, wanted - now), now);
            if (game.Session == SessionPhase::Results && !out.Points.empty() && wanted > out.Points.back() + At(3.0))
                break;
            continue;
        }
        const bool longEnough = started && wanted >= out.PlayFrom + At(options.MinimumSeconds);
        const bool pointHeard = !options.PastFirstPoint || (!out.Points.empty() && wanted >= out.Points[0] + At(1.0));
        if (longEnough && pointHeard) break;
    }
    out.MixAllocations = allocations.exchange(0);
    out.StateHash = game.StateHash();
    out.Throws = game.ThrowsMade, out.Catches = game.CatchesMade, out.Hits = game.HitsMade;
    return out;
}

void WriteWav(const std::filesystem::path& file, std::span<const float> samples) {
    std::ofstream f(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    f.write("RIFF", 4), u32(36 + bytes), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(Rate), u32(Rate * 2);
    u16(2), u16(16), f.write("data", 4), u32(bytes);
    for (float x : samples)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767))));
}

// The rendered match, once for the whole suite: the full mix and each layer alone.
struct Renders {
    Rendering Full, Events, Murmur, Crowd;
};

const Renders& Shared() {
    static const Renders renders = [] {
        Renders r;
        r.Full = Render({});
        RenderOptions alone;
        alone.BusGains = {1, 0, 0};
        r.Events = Render(alone);
        alone.BusGains = {0, 1, 0};
        r.Murmur = Render(alone);
        alone.BusGains = {0, 1, 1};
        r.Crowd = Render(alone);
        if (const char* file = std::getenv("DODGEBALL_MATCH_WAV")) WriteWav(file, r.Full.Mix);
        return r;
    }();
    return renders;
}

} // namespace

TEST(MatchAudio, TheMatchIsPlayedAndItsSoundLeavesTheSimulationAlone) {
    const Rendering& full = Shared().Full;
    ASSERT_FALSE(full.StartWhistles.empty());
    ASSERT_FALSE(full.Points.empty()) << "no set was won in the rendered stretch";
    EXPECT_GT(full.Throws, 10);
    EXPECT_GT(full.Catches + full.Hits, 3);
    // The same match, the same script, with no sound at all: the same world, step for step.
    RenderOptions silent;
    silent.Sound = false;
    silent.MinimumSeconds = static_cast<double>(full.Mix.size() - full.PlayFrom) / Rate;
    silent.PastFirstPoint = false;
    const Rendering quiet = Render(silent);
    EXPECT_EQ(quiet.Mix.size(), full.Mix.size());
    EXPECT_EQ(quiet.StateHash, full.StateHash);
    // And the layers' renders are the same match too.
    EXPECT_EQ(Shared().Events.StateHash, full.StateHash);
    EXPECT_EQ(Shared().Crowd.StateHash, full.StateHash);
}

TEST(MatchAudio, AMinuteOfPlayIsLoudEnoughWithItsPeaksUnderTheCeiling) {
    const Rendering& full = Shared().Full;
    const auto minute = Span(full.Mix, full.PlayFrom, full.PlayFrom + At(MinuteSeconds));
    ASSERT_EQ(minute.size(), At(MinuteSeconds));
    const double rms = Spectrum::Db(Spectrum::Rms(minute));
    const double peak = Spectrum::Db(Spectrum::Peak(full.Mix));
    std::printf("minute of play: %.2f dBFS RMS, whole render peak %.2f dBFS (%zu samples)\n", rms, peak,
                full.Mix.size());
    size_t loud = 0;
    for (float x : full.Mix)
        loud += std::fabs(x) > 0.5f ? 1 : 0;
    std::printf("samples over -6 dBFS: %.3f %%\n", 100.0 * static_cast<double>(loud) / full.Mix.size());
    EXPECT_NEAR(rms, -20.0, 2.0);
    EXPECT_LE(peak, -1.0);
    EXPECT_GT(peak, -6.0) << "the loud moments come close to the ceiling";
}

TEST(MatchAudio, TheMurmurBedLiesTwelveToFifteenDecibelsUnderTheEvents) {
    const Renders& r = Shared();
    const size_t from = r.Full.PlayFrom, to = from + At(MinuteSeconds);
    // The events' level while they sound: the energy of every 100 ms window with an event in it.
    const size_t window = At(0.1);
    double energy = 0;
    size_t windows = 0;
    for (size_t i = from; i + window <= to; i += window) {
        const double rms = Spectrum::Rms(Span(r.Events.Mix, i, i + window));
        if (rms < 0.003) continue; // -50 dBFS: nothing sounding
        energy += rms * rms;
        ++windows;
    }
    ASSERT_GT(windows, 20u);
    const double events = Spectrum::Db(std::sqrt(energy / static_cast<double>(windows)));
    const double bed = Spectrum::Db(Spectrum::Rms(Span(r.Murmur.Mix, from, to)));
    std::printf("events %.2f dBFS while sounding (%zu of %zu windows), murmur bed %.2f dBFS: %.2f dB under\n", events,
                windows, (to - from) / window, bed, events - bed);
    EXPECT_GE(events - bed, 12.0);
    EXPECT_LE(events - bed, 15.0);
}

TEST(MatchAudio, EveryStartOfPlayHasItsWhistle) {
    const Rendering& full = Shared().Full;
    // Energy of the whistle's band in windows of 1024 samples (46 ms), hop 256.
    const size_t size = 1024, hop = 256;
    auto band = [&](size_t at) {
        const auto power = Spectrum::PowerOf(Span(full.Mix, at, at + size), Rate, true);
        return power.Between(2500, 3500);
    };
    std::vector<double> all;
    for (size_t i = full.PlayFrom; i + size < full.PlayFrom + At(MinuteSeconds); i += 4 * hop)
        all.push_back(band(i));
    std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
    const double median = all[all.size() / 2];
    for (size_t whistle : full.StartWhistles) {
        double best = 0;
        size_t bestAt = 0;
        for (size_t i = whistle > At(1.0) ? whistle - At(1.0) : 0; i < whistle + At(1.0); i += hop) {
            const double e = band(i);
            if (e > best) best = e, bestAt = i;
        }
        const double t = static_cast<double>(whistle) / Rate;
        EXPECT_GE(bestAt + size, whistle) << "the band's peak comes after the whistle at " << t << " s";
        EXPECT_LE(bestAt, whistle + At(0.45)) << "at " << t << " s";
        EXPECT_GT(10 * std::log10(best / median), 15.0) << "at " << t << " s";
        std::printf("start whistle at %.2f s: band peak %.2f s, %.1f dB over the minute's median\n", t,
                    static_cast<double>(bestAt) / Rate, 10 * std::log10(best / median));
    }
}

TEST(MatchAudio, TheCrowdIsLouderJustAfterAPointThanJustBefore) {
    const Rendering& crowd = Shared().Crowd;
    ASSERT_FALSE(crowd.Points.empty());
    double rise = 0.0;
    for (size_t point : crowd.Points) {
        const double before = Spectrum::Db(Spectrum::Rms(Span(crowd.Mix, point - At(0.5), point)));
        const double after = Spectrum::Db(Spectrum::Rms(Span(crowd.Mix, point, point + At(0.5))));
        std::printf("point at %.2f s: crowd %.2f dBFS before, %.2f dBFS after\n", static_cast<double>(point) / Rate,
                    before, after);
        // Often a point follows the set's last elimination within a fraction of a second, whose own cheer or
        // groan is then still rising in the window before: every point is louder after, and clearly so on average.
        EXPECT_GT(after - before, 0.5);
        rise += after - before;
    }
    EXPECT_GT(rise / static_cast<double>(crowd.Points.size()), 2.0);
}

TEST(MatchAudio, MixingAllocatesNothing) {
    EXPECT_EQ(Shared().Full.MixAllocations, 0u);
}

TEST(MatchAudio, TheSoundToggleSilencesTheWholeMatchAndBringsItBack) {
    const int offAt = 20 * FramesPerSecond, onAt = 24 * FramesPerSecond;
    RenderOptions options;
    options.MinimumSeconds = 26.0;
    options.PastFirstPoint = false;
    options.AfterFrame = [&](DodgeballGame&, MatchFeedback* feedback, int frame) {
        if (frame == offAt || frame == onAt) feedback->ToggleSound(); // the pause card's button
    };
    const Rendering r = Render(options);
    const size_t off = At(static_cast<double>(offAt) / FramesPerSecond);
    const size_t on = At(static_cast<double>(onAt) / FramesPerSecond);
    ASSERT_GT(r.Mix.size(), on + At(1.0));
    EXPECT_GT(Spectrum::Rms(Span(r.Mix, off - At(2.0), off)), 0.01);
    // Silent from the frame of the tap on, but for the master's few milliseconds of look-ahead.
    EXPECT_EQ(Spectrum::Peak(Span(r.Mix, off + At(0.005), on)), 0.0);
    EXPECT_GT(Spectrum::Rms(Span(r.Mix, on, on + At(1.0))), 0.01);
}

#ifdef NDEBUG
// A whole seeded match, listened to as it is played (the optimised build only; about half a minute): every
// set ends on a whistle, a long one at halftime and at the end, and a timeout the player asks for gets one.
TEST(MatchAudio, AWholeMatchBlowsALongWhistleAtHalftimeAndAtTheEndAndShortOnesOtherwise) {
    struct Moment {
        size_t At;
        bool Long;
        const char* What;
    };
    std::vector<Moment> moments;
    std::vector<float> recent; // the last seconds heard
    size_t recentFrom = 0;
    std::vector<double> heardSeconds;
    bool timeoutAsked = false;
    RenderOptions options;
    options.WholeMatch = true;
    options.MostSeconds = 3.0 * 3600.0;
    MatchPhase before = MatchPhase::Ready;
    int points = 0;
    options.AfterFrame = [&](DodgeballGame& game, MatchFeedback*, int frame) {
        const MatchRules& rules = game.Rules();
        const size_t now = At(static_cast<double>(frame) / FramesPerSecond);
        const int score = rules.Score(TeamSide::Blue) + rules.Score(TeamSide::Coral);
        if (score > points) {
            const bool ended = rules.Phase() == MatchPhase::Halftime || rules.Phase() == MatchPhase::Complete;
            moments.push_back({now, ended, ended ? "the half's or the match's last set" : "a set"});
        }
        if (rules.Phase() == MatchPhase::Timeout && before != MatchPhase::Timeout)
            moments.push_back({now, false, "a timeout"});
        points = score, before = rules.Phase();
        // Blue asks for its timeout once, a minute and a half into the match.
        if (!timeoutAsked && frame > 90 * FramesPerSecond && rules.Phase() == MatchPhase::Playing &&
            !rules.BallResetPending()) {
            timeoutAsked = true;
            game.RequestTeamTimeout();
        }
    };
    // How long the whistle's two tones sound after a moment: the time, in 12 ms hops, that the band's energy
    // stays within 10 dB of its loudest (the trill makes it waver by a few; the crowd stays well below).
    auto whistleSeconds = [&](size_t at) {
        const size_t size = 512, hop = 256;
        std::vector<double> band;
        for (size_t i = at - recentFrom; i + size < at - recentFrom + At(2.0); i += hop) {
            const auto p = Spectrum::PowerOf(std::span<const float>(recent).subspan(i, size), Rate, true);
            band.push_back(p.Between(2550, 2900) + p.Between(3000, 3450));
        }
        const double loudest = *std::max_element(band.begin(), band.end());
        const auto loud = std::count_if(band.begin(), band.end(), [&](double e) { return e > 0.1 * loudest; });
        return static_cast<double>(loud) * hop / Rate;
    };
    size_t checked = 0;
    options.Heard = [&](std::span<const float> samples, size_t at) {
        if (recent.empty()) recentFrom = at;
        recent.insert(recent.end(), samples.begin(), samples.end());
        for (; checked < moments.size() && moments[checked].At + At(2.1) <= at + samples.size(); ++checked)
            heardSeconds.push_back(whistleSeconds(moments[checked].At));
        if (recent.size() > At(8.0)) { // keep the last four seconds
            const size_t drop = recent.size() - At(4.0);
            recent.erase(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(drop));
            recentFrom += drop;
        }
    };
    const Rendering r = Render(options);
    ASSERT_EQ(heardSeconds.size(), moments.size());
    int longOnes = 0, timeouts = 0;
    for (size_t i = 0; i < moments.size(); ++i) {
        const Moment& m = moments[i];
        std::printf("%7.1f s %-34s whistle %.2f s\n", static_cast<double>(m.At) / Rate, m.What, heardSeconds[i]);
        if (m.Long) {
            ++longOnes;
            EXPECT_GT(heardSeconds[i], 0.9) << m.What << " at " << static_cast<double>(m.At) / Rate << " s";
        } else {
            EXPECT_GT(heardSeconds[i], 0.25) << m.What << " at " << static_cast<double>(m.At) / Rate << " s";
            // A won set's big cheer reaches into the whistle's band and can lengthen what is measured a little.
            EXPECT_LT(heardSeconds[i], 0.75) << m.What << " at " << static_cast<double>(m.At) / Rate << " s";
        }
        timeouts += std::string_view(m.What) == "a timeout" ? 1 : 0;
    }
    EXPECT_GE(longOnes, 2); // halftime and the end, at least
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(r.MixAllocations, 0u);
}
#endif
