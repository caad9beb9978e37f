// The capture's records and files: the QA, device state and performance records as JSON, the screenshot with its
// state file, the timestamps and the percentile.
#include "capture/DevicePreviewCapture.h"
#include "device/AndroidPhonePerformance.h"

#include "athlete/AthleteBody.h"
#include "common/EnumNames.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/DataFolder.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Log.h"
#include "platform/device/PngEncoder.h"
#include "platform/device/ScreenCapture.h"
#include "platform/render/Camera.h"
#include "platform/render/LineLoop.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Text3D.h"
#include "platform/render/Trail.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <set>
#include <stdexcept>

namespace Dodgeball {

namespace {

// The switch has no default; a value outside the four named ones falls through to "Unknown".
const char* Name(ShadowResolution resolution) {
    switch (resolution) {
    case ShadowResolution::Low:
        return "Low";
    case ShadowResolution::Medium:
        return "Medium";
    case ShadowResolution::High:
        return "High";
    case ShadowResolution::VeryHigh:
        return "VeryHigh";
    }
    return "Unknown";
}

// The capitalised words are used in the log line and the QA detail text; the JSON records hold
// real booleans instead.
const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// Each component passes through Finite by itself, so one bad coordinate becomes 0 while the other
// two keep their values.
nlohmann::ordered_json Vector(glm::vec3 v) {
    return {{"x", DevicePreviewCapture::Finite(v.x)},
            {"y", DevicePreviewCapture::Finite(v.y)},
            {"z", DevicePreviewCapture::Finite(v.z)}};
}

// A missing or uninitialized game counts as 0 players, and Rules() is not touched in that case.
int ActivePlayers(const DodgeballGame* game, TeamSide team) {
    return game && game->Initialized() ? game->Rules().ActiveCount(team) : 0;
}

// Writes two-space indented JSON with a closing newline. dump throws on text that is not valid
// UTF-8, so calls belong inside a try block, as in Capture, WriteQa and Report.
void WriteJson(const std::filesystem::path& path, const nlohmann::ordered_json& record) {
    AtomicFile::Write(path, record.dump(2) + "\n");
}

} // namespace

// The JSON library would write NaN or infinity as null; replacing them with 0 keeps the field a
// number for whoever reads the record.
double DevicePreviewCapture::Finite(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// Picks an existing sample and does not interpolate. With 10 samples, fraction 0.95 gives position
// 8.55, rounded to index 9, the largest; fraction 0.5 gives 4.5, which rounds to the even index 4.
float DevicePreviewCapture::Percentile(std::span<const float> sorted, double fraction) {
    if (sorted.empty()) return 0.0f;
    const double position = static_cast<double>(sorted.size() - 1) * fraction;
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::isfinite(position) ? std::nearbyint(position) : 0.0;
    // A fraction below 0 or above 1 would otherwise index outside the samples; it now yields the
    // first or last one.
    const double clamped = std::clamp(rounded, 0.0, static_cast<double>(sorted.size() - 1));
    return sorted[static_cast<std::size_t>(clamped)];
}

// The null test must come first: getenv returns null for an unset variable, and building a
// string_view from null is undefined. Values such as "01" or "true" do not count.
bool DevicePreviewCapture::IsExplicitStartValue(const char* value) {
    return value != nullptr && std::string_view(value) == "1";
}

bool DevicePreviewCapture::Requested(bool captureOption, const char* startMatchValue) {
    return captureOption || startMatchValue != nullptr;
}

std::string DevicePreviewCapture::UtcTimestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // One tick is 100 nanoseconds, which matches the seven fractional digits. The cast cuts off
    // finer parts and does not round them.
    const auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(time.time_since_epoch());
    std::int64_t seconds = ticks.count() / 10'000'000;
    std::int64_t fraction = ticks.count() % 10'000'000;
    // For times before 1970 the remainder is negative, so a second is borrowed. One tick before
    // the epoch gives seconds 0 and fraction -1, which become -1 and 9,999,999, printed as
    // 1969-12-31T23:59:59.9999999Z.
    if (fraction < 0) {
        fraction += 10'000'000;
        --seconds;
    }
    const std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, unlike gmtime, whose result sits in shared storage.
    // tm_year counts from 1900 and tm_mon from 0, hence the additions in the format arguments.
    gmtime_r(&whole, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%07lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long long>(fraction));
    return text;
}

std::string DevicePreviewCapture::NowUtc() {
    return UtcTimestamp(std::chrono::system_clock::now());
}

// ordered_json keeps insertion order, so the order of these assignments is the order of the fields
// in the file. The same holds for the state and performance records.
nlohmann::ordered_json DevicePreviewCapture::QaRecord(const QaStatus& qa) {
    nlohmann::ordered_json j;
    j["applicationVersion"] = qa.ApplicationVersion;
    j["launchAtUtc"] = qa.LaunchAtUtc;
    j["updatedAtUtc"] = qa.UpdatedAtUtc;
    j["stage"] = qa.Stage;
    j["session"] = qa.Session;
    j["menuCaptured"] = qa.MenuCaptured;
    j["gameplayCaptured"] = qa.GameplayCaptured;
    j["performanceCompleted"] = qa.PerformanceCompleted;
    j["detail"] = qa.Detail;
    j["explicitQaStartRequested"] = qa.ExplicitQaStartRequested;
    j["explicitQaStartApplied"] = qa.ExplicitQaStartApplied;
    j["startTrigger"] = qa.StartTrigger;
    j["controlScheme"] = qa.ControlScheme;
    return j;
}

nlohmann::ordered_json DevicePreviewCapture::StateRecord(const DodgeballGame* game, const QaStatus& qa) {
    // Guards the reads that need an initialized match. Without one the phase reads "uninitialized"
    // and the half and activated ball counts are 0, so the record keeps the same fields in each
    // case.
    const bool rules = game && game->Initialized();
    const int width = DeviceInfo::ScreenWidth(), height = DeviceInfo::ScreenHeight();
    const DeviceInfo::Rect safe = DeviceInfo::SafeArea();
    nlohmann::ordered_json j;
    j["platform"] = DeviceInfo::PlatformName();
    j["engineVersion"] = DeviceInfo::EngineVersion();
    j["applicationVersion"] = DeviceInfo::ApplicationVersion();
    j["capturedAtUtc"] = NowUtc();
    j["screenWidth"] = width;
    j["screenHeight"] = height;
    j["safeArea"] = {
        {"x", Finite(safe.X)}, {"y", Finite(safe.Y)}, {"width", Finite(safe.Width)}, {"height", Finite(safe.Height)}};
    // A square screen counts as landscape, because the width must be strictly smaller.
    j["portrait"] = width < height;
    j["bluePlayers"] = ActivePlayers(game, TeamSide::Blue);
    j["coralPlayers"] = ActivePlayers(game, TeamSide::Coral);
    j["ballCount"] = game ? static_cast<int>(game->Balls().size()) : 0;
    j["initialized"] = rules;
    j["matchPhase"] = rules ? ToString(game->Rules().Phase()) : Uninitialized;
    j["half"] = rules ? game->Rules().HalfNumber() : 0;
    j["rosterPlayers"] = game ? static_cast<int>(game->Players().size()) : 0;
    // Ball ids are taken to be the indexes 0 to Balls().size() - 1. The count can be lower than
    // ballCount, as balls not yet activated are left out.
    int activated = 0;
    if (rules)
        for (int id = 0; id < static_cast<int>(game->Balls().size()); ++id)
            activated += game->Rules().GetBallActivation(id) ? 1 : 0;
    j["activatedBalls"] = activated;
    j["retrievers"] = game ? static_cast<int>(game->Retrievers().size()) : 0;
    j["session"] = game ? ToString(game->Session) : Uninitialized;
    j["difficulty"] = game ? ToString(game->Difficulty) : Uninitialized;
    // The length the match on the court is played with (a menu choice applies from the next match).
    j["matchLength"] = !game                                                                      ? Uninitialized
                       : game->Rules().MatchTiming() == MatchRules::TimingFor(MatchLength::Short) ? "short"
                                                                                                  : "regulation";
    // -1 stands for no game, which keeps it apart from a tutorial step of 0.
    j["tutorialStep"] = game ? game->TutorialStep() : -1;
    j["tutorialCompleted"] = game ? game->TutorialCompleted() : false;
    j["sessionThrows"] = game ? game->SessionThrows() : 0;
    j["sessionCatches"] = game ? game->SessionCatches() : 0;
    j["sessionDodges"] = game ? game->SessionDodges() : 0;
    j["sessionPasses"] = game ? game->SessionPasses() : 0;
    j["startTrigger"] = qa.StartTrigger;
    j["controlScheme"] = ControlScheme;
    j["renderingProfile"] = AndroidPhonePerformance::Profile();
    j["characterRevision"] = CharacterRevision;
    // The camera may be missing even when a game exists; position, angles and field of view are
    // then written as zeros.
    const Camera* camera = game ? game->GameCamera() : nullptr;
    j["cameraPosition"] = Vector(camera ? camera->Position() : glm::vec3(0.0f));
    j["cameraEuler"] = Vector(camera ? camera->Owner().EulerAngles() : glm::vec3(0.0f));
    j["cameraVerticalFov"] = camera ? Finite(camera->FieldOfView) : 0.0;
    // One entry per player in the order of Players(), repeats included, so the list can be matched
    // with the roster. The performance record counts distinct ids instead.
    nlohmann::ordered_json identities = nlohmann::ordered_json::array();
    if (game && game->Initialized())
        for (const auto& athlete : game->Players())
            identities.push_back(game->Figure(athlete).AppearanceId());
    j["characterIdentities"] = std::move(identities);
    return j;
}

// Combines the window's figures with the scene, quality settings and display as they are at the
// moment of the call. Renderer counts, retrievers and screen sizes therefore describe the end of
// the measurement, not an average over it.
nlohmann::ordered_json DevicePreviewCapture::PerformanceRecord(const PerformanceWindow& window,
                                                               const DodgeballGame* game, const Scene& scene,
                                                               const QaStatus& qa, double wallSeconds) {
    const auto& samples = window.SamplesMilliseconds();
    const int sampled = window.SampledFrames();
    const double active = window.ActiveSeconds();
    int renderers = 0, skinned = 0;
    long long skinnedTriangles = 0;
    scene.Walk([&](const SceneObject& object) {
        for (const auto& component : object.Components()) {
            const Component* c = component.get();
            // Components already marked destroyed are skipped so that they do not inflate the
            // counts. Nothing here asks whether a renderer is enabled or visible, so these are
            // totals for the walked scene and not draw calls.
            if (c->IsDestroyed()) continue;
            // A skinned renderer adds to both counters, and the else branch keeps it from being
            // counted again as another kind. rendererCount therefore includes
            // skinnedRendererCount.
            if (const auto* s = dynamic_cast<const SkinnedMeshRenderer*>(c)) {
                ++renderers;
                ++skinned;
                // A skinned renderer without a mesh still counts as a renderer but adds no
                // triangles.
                if (!s->MeshData) continue;
                const Mesh& mesh = *s->MeshData;
                // Three indices make one triangle. The whole index list is used only when the mesh
                // has no submeshes; otherwise the submesh counts are summed, so no triangle list
                // is added twice. Two submeshes of 300 and 600 indices give 100 + 200 = 300
                // triangles.
                if (mesh.SubMeshes.empty()) skinnedTriangles += static_cast<long long>(mesh.Triangles.size() / 3);
                for (const auto& sub : mesh.SubMeshes)
                    skinnedTriangles += sub.IndexCount / 3;
            } else if (dynamic_cast<const MeshRenderer*>(c) || dynamic_cast<const LineLoop*>(c) ||
                       dynamic_cast<const Trail*>(c) || dynamic_cast<const Text3D*>(c)) {
                ++renderers;
            }
        }
    });
    int rigged = 0;
    // A set, so athletes sharing an appearance id count once in distinctCharacterIdentities.
    std::set<std::string> identities;
    if (game && game->Initialized())
        for (const auto& athlete : game->Players()) {
            rigged += game->Figure(athlete).IsRigged() ? 1 : 0;
            identities.insert(game->Figure(athlete).AppearanceId());
        }
    const QualitySettings& quality = RenderSettings::Active().Quality;
    const Camera* camera = game ? game->GameCamera() : nullptr;

    nlohmann::ordered_json j;
    j["platform"] = DeviceInfo::PlatformName();
    j["engineVersion"] = DeviceInfo::EngineVersion();
    j["applicationVersion"] = DeviceInfo::ApplicationVersion();
    j["capturedAtUtc"] = NowUtc();
    j["sampledFrames"] = sampled;
    j["activeSeconds"] = Finite(active);
    j["wallSeconds"] = Finite(wallSeconds);
    j["excludedFrameCount"] = window.ExcludedFrames();
    j["inactiveFrameCount"] = window.InactiveFrames();
    j["completedWindow"] = window.CompletedWindow();
    // Frames divided by active seconds, not wall time: 1200 frames in 20 active seconds give 60,
    // however long the pauses in between were. The test for zero covers a window in which no
    // active time was gathered.
    j["averageFramesPerSecond"] = active > 0.0 ? Finite(sampled / active) : 0.0;
    // Percentile only indexes into the samples, so this and the next two figures are right only
    // after SortSamples has run; Report calls it first.
    j["medianFrameMilliseconds"] = Finite(Percentile(samples, 0.5));
    j["p95FrameMilliseconds"] = Finite(Percentile(samples, 0.95));
    j["p99FrameMilliseconds"] = Finite(Percentile(samples, 0.99));
    // The empty test is needed because max_element returns the end iterator for an empty range,
    // which must not be dereferenced.
    j["longestFrameMilliseconds"] = samples.empty() ? 0.0 : Finite(*std::max_element(samples.begin(), samples.end()));
    j["frameTimingAvailable"] = window.FrameTimingAvailable();
    j["gpuTimingAvailable"] = window.GpuTimingAvailable();
    j["averageCpuMilliseconds"] = Finite(window.AverageCpuMilliseconds());
    j["averageGpuMilliseconds"] = Finite(window.AverageGpuMilliseconds());
    j["frameTimingSamples"] = window.TimingSamples();
    j["frameTimingDelayFrames"] = FrameTimingDelayFrames;
    // Dividing by 1024 x 1024 gives MiB: 268,435,456 bytes become 256.
    j["allocatedMemoryMiB"] = static_cast<double>(DeviceInfo::AllocatedMemoryBytes()) / (1024.0 * 1024.0);
    j["rendererCount"] = renderers;
    j["skinnedRendererCount"] = skinned;
    j["skinnedTriangleCount"] = skinnedTriangles;
    j["riggedAthletes"] = rigged;
    // Needs at least 300 frames and 10 active seconds together. 400 frames in 8 seconds fail on
    // time, and 250 frames in 20 seconds fail on count. It is independent of completedWindow, so a
    // window cut off by the deadline can still be sufficient.
    j["sufficientSamples"] = sampled > 299 && active >= 10.0;
    j["minimumLivePlayers"] = window.MinimumLivePlayers();
    j["maximumLivePlayers"] = window.MaximumLivePlayers();
    j["retrieverCount"] = game ? static_cast<int>(game->Retrievers().size()) : 0;
    // A constant is enough here, since MeasurableFrame accepts frames only while the session is
    // Match.
    j["session"] = "Match";
    j["difficulty"] = window.Difficulty();
    char windowText[32];
    // %g drops trailing zeros, so 60.0 becomes "60" and 2.5 stays "2.5". MeasurementScopeText
    // starts with a blank, which is why the two can be joined directly.
    std::snprintf(windowText, sizeof windowText, "%g", window.WindowSeconds());
    j["measurementScope"] = std::string(windowText) + MeasurementScopeText;
    j["startTrigger"] = qa.StartTrigger;
    j["controlScheme"] = ControlScheme;
    // The requested length of the window; activeSeconds above is what was really gathered, and
    // falls short of it when the deadline ended the measurement.
    j["requestedSampleSeconds"] = Finite(window.WindowSeconds());
    j["screenWidth"] = DeviceInfo::ScreenWidth();
    j["screenHeight"] = DeviceInfo::ScreenHeight();
    j["nativeScreenWidth"] = AndroidPhonePerformance::NativeWidth();
    j["nativeScreenHeight"] = AndroidPhonePerformance::NativeHeight();
    j["displayRefreshHz"] = Finite(DeviceInfo::RefreshRateHz());
    j["requestedFrameRate"] = DeviceInfo::TargetFrameRate();
    j["antiAliasing"] = quality.MsaaSamples;
    j["shadowCascades"] = quality.ShadowCascades;
    j["shadowDistance"] = Finite(quality.ShadowDistanceMetres);
    j["shadowResolution"] = Name(quality.Shadows);
    j["distinctCharacterIdentities"] = static_cast<int>(identities.size());
    j["hdrEnabled"] = camera ? camera->AllowHdr : false;
    j["supportsComputeShaders"] = DeviceInfo::SupportsComputeShaders();
    j["renderingProfile"] = AndroidPhonePerformance::Profile();
    j["characterRevision"] = CharacterRevision;
    nlohmann::ordered_json frames = nlohmann::ordered_json::array(), seconds = nlohmann::ordered_json::array();
    // The index is the number of live players on both teams together, as passed in by Measure:
    // entry 6 holds the frames and seconds with six players left. Both arrays get the same length,
    // so they can be read side by side.
    for (int i = 0; i < PerformanceWindow::LivePlayerBuckets; ++i) {
        frames.push_back(window.FramesByLivePlayers()[i]);
        seconds.push_back(Finite(window.SecondsByLivePlayers()[i]));
    }
    j["framesByLivePlayerCount"] = std::move(frames);
    j["secondsByLivePlayerCount"] = std::move(seconds);
    return j;
}

bool DevicePreviewCapture::Capture(std::string_view prefix, bool allowMenuPause) {
    // Looked up again because a frame has passed since the step was chosen; the fresh pointer also
    // serves the steps that follow.
    game = FindGame();
    // The conditions are tested again for the same reason: focus, pause or session may have
    // changed while the frame was rendered. Only the menu capture accepts a paused game.
    if (!focused || applicationPaused || (!allowMenuPause && game && game->Paused)) {
        Log::Warning("Dodgeball device preview skipped while the game is inactive or paused.");
        return false;
    }
    if (!game) return false;
    if (prefix == "menu" && game->Session != SessionPhase::MainMenu) return false;
    if (prefix == "device" && !(game->Session == SessionPhase::Match && game->Initialized() &&
                                game->Rules().Phase() == MatchPhase::Playing && !game->Rules().OpeningRush()))
        return false;
    ScreenImage image;
    try {
        // The state is recorded before the pixels are read and the files written, so the slow work
        // does not come between the game frame and its description.
        const nlohmann::ordered_json record = StateRecord(game, qa);
        const std::filesystem::path folder = DataFolder::Path();
        // Throwing here sends an unavailable frame down the same path as encoding and file errors:
        // one warning and a false result. Nothing has been written at this point.
        if (!ScreenCapture::Capture(image)) throw std::runtime_error("The game frame was unavailable.");
        std::vector<std::uint8_t> png;
        PngEncoder::Encode(image.Rgba, image.Width, image.Height, png);
        const std::string name = "dodgeball-" + std::string(prefix);
        // The image goes first and the state file second. If the second write throws, the image
        // stays in the folder although the capture reports failure.
        AtomicFile::Write(folder / (name + "-preview.png"), png);
        WriteJson(folder / (name + "-state.json"), record);
        char line[256];
        // The values are read back from the record, so the log line cannot differ from the state
        // file. It is put together in two halves that reuse one buffer, and snprintf cuts off what
        // does not fit.
        std::snprintf(line, sizeof line, "DODGEBALL_DEVICE_READY initialized=%s portrait=%s screen=%dx%d ",
                      TrueFalse(record["initialized"].get<bool>()), TrueFalse(record["portrait"].get<bool>()),
                      record["screenWidth"].get<int>(), record["screenHeight"].get<int>());
        std::string text = line;
        std::snprintf(line, sizeof line, "blue=%d coral=%d balls=%d session=%s", record["bluePlayers"].get<int>(),
                      record["coralPlayers"].get<int>(), record["ballCount"].get<int>(),
                      record["session"].get<std::string>().c_str());
        Log::Info(text + line);
        return true;
    } catch (const std::exception& e) {
        Log::Warning(std::string("Dodgeball device preview was skipped: ") + e.what());
        return false;
    }
}

void DevicePreviewCapture::WriteQa(std::string_view stage, std::string_view detail, const DodgeballGame* forGame) {
    try {
        // The fields are set before the file is written, so Qa() already shows the new stage even
        // when the write fails. Exceptions stop here, which lets the routine, and the handler in
        // Report, call this without a try of their own.
        qa.Stage = stage;
        qa.Detail = detail;
        qa.UpdatedAtUtc = NowUtc();
        qa.Session = forGame ? ToString(forGame->Session) : Uninitialized;
        WriteJson(DataFolder::Path() / QaFileName, QaRecord(qa));
    } catch (const std::exception& e) {
        Log::Warning(std::string("Device QA status unavailable: ") + e.what());
    }
}

void DevicePreviewCapture::Report() {
    try {
        // Must come before PerformanceRecord, whose percentiles expect ascending samples.
        window.SortSamples();
        const nlohmann::ordered_json record =
            PerformanceRecord(window, game, Owner().OwnerScene(), qa, Now() - window.WallStart());
        WriteJson(DataFolder::Path() / PerformanceFileName, record);
        // Set after the performance file has been written and before WriteQa, so the QA file
        // claims completion only when the report exists. If the write throws, the flag stays
        // false.
        qa.PerformanceCompleted = window.CompletedWindow();
        char windowText[32];
        std::snprintf(windowText, sizeof windowText, "%g", window.WindowSeconds());
        // Running into the deadline is not an error: the report is written either way, and only
        // the stage and the completion flag tell the two outcomes apart.
        if (window.CompletedWindow())
            WriteQa("complete",
                    std::string("Own gameplay frame and ") + windowText +
                        " active Match seconds captured. Initial menu captured: " + TrueFalse(qa.MenuCaptured) + ".",
                    game);
        else
            WriteQa("performance-window-incomplete",
                    std::string("Measurement deadline expired before ") + windowText + " active Match seconds.", game);
        char line[160];
        std::snprintf(line, sizeof line, "DODGEBALL_PERFORMANCE fps=%.1f p95=%.2fms rigged=%d",
                      record["averageFramesPerSecond"].get<double>(), record["p95FrameMilliseconds"].get<double>(),
                      record["riggedAthletes"].get<int>());
        Log::Info(line);
    } catch (const std::exception& e) {
        // Replaces the measuring stage, so the QA file does not appear to be still measuring after
        // a failed report. The exception's own text becomes the detail, and Measure then ends the
        // routine as usual.
        WriteQa("performance-unavailable", e.what(), game);
        Log::Warning(std::string("Device performance capture skipped: ") + e.what());
    }
}

} // namespace Dodgeball
