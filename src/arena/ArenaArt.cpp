// ArenaArt: shared arena materials, procedural textures, the reflection cube map and the primitive meshes.
// The mesh batcher lives in ArenaArtBatch.cpp.
#include "arena/ArenaArt.h"

#include "platform/device/Log.h"
#include "platform/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

// Supplies the arena's look from formulas and constants, with no image or model files read here.
// The Make functions and BoxMesh build a new object at each call, while the accessors around them
// keep one result in a function-local static, so every caller shares it and a change made through
// one pointer shows everywhere. The light pool is the exception: its state sits at file scope
// because its shader may fail to load and the tests must be able to start over. The meshes are
// centred near the origin and about one unit in size, so a batch can use a primitive's size and
// centre directly as scale and translation.
constexpr float TwoPi = 6.28318530718f;
constexpr float Pi = 3.14159265359f;

// Together these two hold three states: both unset means not tried yet, a set pointer means ready,
// and the flag means the load failed and must not be repeated.
std::shared_ptr<Material> lightPool;
bool lightPoolUnavailable = false;

// Clamped to [0, 1] (a NaN to 0), scaled by 255 and rounded to nearest, halves to even. Written out rather than
// through the library's fmin, fmax and nearbyint, which are out-of-line calls at every texel: adding and taking
// away 2^23 leaves a float in [0, 255] rounded in the default rounding mode, as nearbyint does.
std::uint8_t Channel(float v) {
    v = !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v);
    // At 2^23 neighbouring floats are exactly 1 apart, so the addition itself drops the fraction.
    // For v = 0.5, 127.5 + 8388608 lies halfway between two floats, goes to the even one, and
    // leaves 128. A build that lets the compiler reorder float arithmetic could cancel the two
    // steps and truncate instead.
    constexpr float Round = 8388608.0f;
    return static_cast<std::uint8_t>((v * 255.0f + Round) - Round);
}

} // namespace

// The casts to unsigned make the products wrap around instead of overflowing a signed integer,
// which is undefined. The shifts and the second multiplication spread the high bits into the low
// ones, and the last factor is about 1 / 2^32. The largest values of c round up to 2^32 as floats,
// so 1 itself can come out, and Hash(0, 0) is exactly 0. Changing a constant changes the whole
// maple pattern.
float ArenaArt::Hash(std::int32_t a, std::int32_t b) {
    std::uint32_t c = static_cast<std::uint32_t>(a) * 374761393u + static_cast<std::uint32_t>(b) * 668265263u;
    c ^= c >> 13;
    c *= 1274126177u;
    c ^= c >> 16;
    return static_cast<float>(c) * 2.3283064e-10f;
}

std::shared_ptr<Material> ArenaArt::Surface(const std::string& name, const glm::vec4& color, float smoothness,
                                            float metallic) {
    auto material = Material::Lit(name, color, smoothness, metallic);
    material->EnableInstancing = true;
    return material;
}

std::shared_ptr<Texture2D> ArenaArt::MakeMapleTexture() {
    constexpr int Width = 1024, Height = 512;
    TextureSampling sampling;
    sampling.ColorSpace = TextureColorSpace::Srgb;
    sampling.Mipmaps = true;
    sampling.Wrap = TextureWrap::Clamp;
    sampling.Filter = TextureFilter::Trilinear;
    sampling.AnisoLevel = 4;
    auto texture = std::make_shared<Texture2D>("Fine maple grain and staggered board joints", Width, Height, sampling);
    std::vector<glm::u8vec4>& pixels = texture->MutablePixels();
    // Both grain waves are sines of a row's angle plus a column's. By the angle-addition rule a texel takes products
    // of sines and cosines made once per row, per column and per board instead of two sines of its own (most of the
    // texture's cost before).
    std::vector<float> fineSin(Width), fineCos(Width), grainSin(Width), grainCos(Width);
    // The width of the texture stands for 9 units of length, so r runs from 0 to just under 9. The
    // row loop must use the same formula for r, or the grain would drift away from the joints.
    for (int j = 0; j < Width; ++j) {
        const float r = static_cast<float>(j) / 1024.0f * 9.0f;
        fineSin[static_cast<std::size_t>(j)] = std::sin(2.3f * r);
        fineCos[static_cast<std::size_t>(j)] = std::cos(2.3f * r);
    }
    // Board numbers start at 0, so -1 makes the first row fill the tables. Rows arrive in board
    // order, so the tables are rebuilt once per board, 80 times rather than 512.
    int waveBoard = -1;
    for (int i = 0; i < Height; ++i) {
        // 80 boards share 512 rows, 6.4 rows each. b is the board and f the position across it
        // from 0 to 1: row 6 gives v = 0.9375, still board 0, and row 7 gives v = 1.09375, which
        // is board 1 at f = 0.09375.
        const float v = static_cast<float>(i) / 512.0f * 80.0f;
        const int b = static_cast<int>(std::floor(v));
        const float f = v - static_cast<float>(b);
        const float phase = Hash(b, 11) * 6.28318f;
        const float shift = Hash(b, 29) * 2.4f;
        // Darkens the start of a board and slightly lightens its end, to draw the gap between
        // neighbours. Row 0 has f = 0 and gets -0.025; row 6 has f = 0.9375 and gets 0.006. Rows
        // do not line up with boards, so some boards have no row inside one of these narrow bands.
        const float edge = f < 0.045f ? -0.025f : (f > 0.93f ? 0.006f : 0.0f);
        if (b != waveBoard) {
            // The grain's slow wave depends on the board and the column only.
            waveBoard = b;
            for (int j = 0; j < Width; ++j) {
                const float wave = std::sin(phase + 1.6f * (static_cast<float>(j) / 1024.0f * 9.0f));
                grainSin[static_cast<std::size_t>(j)] = std::sin(1.3f * wave);
                grainCos[static_cast<std::size_t>(j)] = std::cos(1.3f * wave);
            }
        }
        const float grainRow = phase + 35.0f * f, fineRow = phase + 113.0f * f;
        const float grainRowSin = std::sin(grainRow), grainRowCos = std::cos(grainRow);
        const float fineRowSin = std::sin(fineRow), fineRowCos = std::cos(fineRow);
        for (int j = 0; j < Width; ++j) {
            const auto column = static_cast<std::size_t>(j);
            const float r = static_cast<float>(j) / 1024.0f * 9.0f;
            // A plank is 2.35 units long, and the board's own shift staggers its joints against
            // the neighbouring boards. The whole part k numbers the plank, from 0 to at most 4
            // since (2.4 + 9) / 2.35 is about 4.85. The joint covers the first 0.008 of a plank,
            // about 0.019 units or two columns.
            const float s = (shift + r) / 2.35f;
            const int k = static_cast<int>(s); // s >= 0: truncation is the floor
            const float joint = s - static_cast<float>(k) < 0.008f ? -0.025f : 0.0f;
            // sin(grainRow + 1.3 wave) and sin(fineRow + 2.3 r).
            const float t = grainRowSin * grainCos[column] + grainRowCos * grainSin[column];
            const float u = fineRowSin * fineCos[column] + fineRowCos * fineSin[column];
            // F is one brightness offset made of fine grain, slow grain, per-texel noise, a tone
            // per plank, and the edge and joint lines. The plank tone is the strongest part, up to
            // 0.0225 either way. Green and blue take less of F than red, so the wood changes in
            // warmth as well as brightness.
            const float F = 0.0035f * u + 0.009f * t + 0.008f * (Hash(17 * b + j, i) - 0.5f) +
                            0.045f * (Hash(b, k + 61) - 0.5f) + edge + joint;
            pixels[static_cast<std::size_t>(i) * Width + column] =
                glm::u8vec4(Channel(0.86f + F), Channel(0.7f + 0.82f * F), Channel(0.48f + 0.61f * F), 255);
        }
    }
    texture->Readable = false;
    // The generator depends on constants alone, so running it again gives the same pixels. The
    // inner call only installs this callback and does not run it, so there is no endless
    // recursion.
    texture->MakePixels = [](std::vector<glm::u8vec4>& out) { out = MakeMapleTexture()->Pixels(); };
    texture->MarkChanged();
    return texture;
}

std::shared_ptr<Texture2D> ArenaArt::MakeLightPoolTexture() {
    TextureSampling sampling;
    sampling.ColorSpace = TextureColorSpace::Linear;
    sampling.Mipmaps = false;
    sampling.Wrap = TextureWrap::Clamp;
    sampling.Filter = TextureFilter::Bilinear;
    auto texture = std::make_shared<Texture2D>("Radial warm light falloff", 64, 64, sampling);
    std::vector<glm::u8vec4>& pixels = texture->MutablePixels();
    for (int row = 0; row < 64; ++row)
        for (int column = 0; column < 64; ++column) {
            // The centre lies between texels 31 and 32, so the pool is symmetric. A centre texel
            // is about 0.022 away, giving a = 0.978 and an alpha of 244 after squaring. The
            // outermost rows and columns are at distance 1 or more and get alpha 0, so clamped
            // sampling past the edge adds no light.
            const float dx = (static_cast<float>(column) - 31.5f) / 31.5f;
            const float dy = (static_cast<float>(row) - 31.5f) / 31.5f;
            const float a = std::fmin(std::fmax(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f), 1.0f);
            pixels[static_cast<std::size_t>(row) * 64 + column] = glm::u8vec4(255, 255, 255, Channel(a * a));
        }
    texture->Readable = false;
    texture->MakePixels = [](std::vector<glm::u8vec4>& out) { out = MakeLightPoolTexture()->Pixels(); };
    texture->MarkChanged();
    return texture;
}

std::shared_ptr<Cubemap> ArenaArt::MakeReflectionCubemap() {
    TextureSampling sampling;
    sampling.Mipmaps = true;
    sampling.Filter = TextureFilter::Trilinear;
    auto cube = std::make_shared<Cubemap>("Soft indoor arena reflection", 16, sampling);
    const glm::u8vec4 strip = ToBytes({0.86f, 0.75f, 0.57f, 1.0f});
    const glm::u8vec4 ceiling = ToBytes({0.47f, 0.49f, 0.52f, 1.0f});
    const glm::u8vec4 floor = ToBytes({0.13f, 0.1f, 0.075f, 1.0f});
    const glm::u8vec4 side = ToBytes({0.12f, 0.17f, 0.25f, 1.0f});
    for (int face = 0; face < Cubemap::FaceCount; ++face)
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) {
                glm::u8vec4 c = side;
                // Face 2 is the ceiling, with two lamp strips six texels long at rows 4 and 10;
                // face 3 is the floor and the other four are plain walls. SetPixel takes the
                // column before the row, so swapping i and j would turn the strips.
                if (face == 2) c = (j >= 5 && j <= 10 && (i == 4 || i == 10)) ? strip : ceiling;
                if (face == 3) c = floor;
                cube->SetPixel(face, j, i, c);
            }
    return cube;
}

const std::shared_ptr<Cubemap>& ArenaArt::Reflection() {
    static const std::shared_ptr<Cubemap> reflection = MakeReflectionCubemap();
    return reflection;
}

void ArenaArt::SetIndoorReflection() {
    // Changes whichever settings are active at the moment of the call.
    RenderSettings& settings = RenderSettings::Active();
    settings.Reflection = Reflection();
    settings.ReflectionIntensity = 0.5f;
}

const std::shared_ptr<Material>& ArenaArt::Maple() {
    static const std::shared_ptr<Material> maple = [] {
        auto m = Surface("Satin maple parquet", {1, 1, 1, 1}, 0.46f, 0.015f);
        m->MainTexture = MakeMapleTexture();
        return m;
    }();
    return maple;
}

const std::shared_ptr<Material>& ArenaArt::Rubber() {
    static const std::shared_ptr<Material> rubber =
        Surface("Runoff navy rubber", {20 / 255.0f, 34 / 255.0f, 61 / 255.0f, 1}, 0.23f, 0.0f);
    return rubber;
}

const std::shared_ptr<Material>& ArenaArt::Metal() {
    static const std::shared_ptr<Material> metal =
        Surface("Brushed stadium aluminum", {117 / 255.0f, 139 / 255.0f, 169 / 255.0f, 1}, 0.62f, 0.72f);
    return metal;
}

const std::shared_ptr<Material>& ArenaArt::Lamp() {
    static const std::shared_ptr<Material> lamp = [] {
        auto m = Surface("Warm frosted aisle lamps", {255 / 255.0f, 224 / 255.0f, 156 / 255.0f, 1}, 0.35f, 0.0f);
        m->EmissionEnabled = true;
        // Red and green go above 1, beyond the range of an ordinary colour, so the lamp can come
        // out brighter than a lit white surface.
        m->EmissionColor = {1.7f, 1.02f, 0.35f, 1.0f};
        return m;
    }();
    return lamp;
}

std::shared_ptr<Material> ArenaArt::LightPool() {
    // After a failure this returns the empty pointer without another load or a second warning.
    // Callers must expect null; the batch primitives skip a null material, so pools handed to them
    // are simply not drawn.
    if (lightPool || lightPoolUnavailable) return lightPool;
    std::shared_ptr<Shader> shader = Shader::Load(LightPoolShaderPath);
    if (!shader || shader->Unsupported) {
        lightPoolUnavailable = true;
        Log::Warning(std::string("Light pools skipped: shader ") + LightPoolShaderPath + " is unavailable");
        return nullptr;
    }
    auto m = std::make_shared<Material>("Additive warm aisle light pools", ShaderKind::Custom);
    m->CustomShader = std::move(shader);
    m->Queue = RenderQueue::Additive;
    m->Color = {1.0f, 0.65f, 0.22f, 0.22f};
    m->EnableInstancing = true;
    m->MainTexture = MakeLightPoolTexture();
    lightPool = m;
    return lightPool;
}

void ArenaArt::ResetLightPoolForTests() {
    // Drops a successfully made material as well as the failure flag, so the next LightPool call
    // starts from the shader load. Anyone still holding the old material keeps it.
    lightPool.reset();
    lightPoolUnavailable = false;
}

// Corners 0 to 3 go round the low-z side and 4 to 7 repeat that order at high z; the face table
// relies on this. Each face gets its own four vertices, 24 in all with 36 indices, because a
// shared corner could hold only one normal and the edges would shade as if rounded.
std::shared_ptr<Mesh> ArenaArt::BoxMesh(const std::array<glm::vec3, 8>& corners, const std::string& name) {
    static constexpr int Faces[6][4] = {{0, 3, 2, 1}, {5, 6, 7, 4}, {4, 7, 3, 0},
                                        {1, 2, 6, 5}, {3, 7, 6, 2}, {4, 0, 1, 5}};
    static const glm::vec2 FaceUv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    auto mesh = std::make_shared<Mesh>(name);
    for (int f = 0; f < 6; ++f) {
        const glm::vec3 c0 = corners[Faces[f][0]], c1 = corners[Faces[f][1]], c2 = corners[Faces[f][2]];
        // The face order makes this cross product point outwards: for the cube's first face it is
        // (0, 1, 0) x (1, 1, 0) = (0, 0, -1). It uses three corners only, so the four must lie in
        // one plane. A face collapsed to a line or point gets a zero normal instead of a division
        // by zero.
        glm::vec3 n = glm::cross(c1 - c0, c2 - c0);
        const float length = glm::length(n);
        n = length < 0.00001f ? glm::vec3(0.0f) : n / length;
        for (int v = 0; v < 4; ++v) {
            mesh->Vertices.push_back(corners[Faces[f][v]]);
            mesh->Normals.push_back(n);
            mesh->Uv.push_back(FaceUv[v]);
        }
        const std::uint32_t b = 4 * f;
        mesh->Triangles.insert(mesh->Triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    mesh->RecalculateBounds();
    return mesh;
}

const std::shared_ptr<Mesh>& ArenaArt::Cube() {
    static const std::shared_ptr<Mesh> cube =
        BoxMesh({glm::vec3(-0.5f, -0.5f, -0.5f), glm::vec3(0.5f, -0.5f, -0.5f), glm::vec3(0.5f, 0.5f, -0.5f),
                 glm::vec3(-0.5f, 0.5f, -0.5f), glm::vec3(-0.5f, -0.5f, 0.5f), glm::vec3(0.5f, -0.5f, 0.5f),
                 glm::vec3(0.5f, 0.5f, 0.5f), glm::vec3(-0.5f, 0.5f, 0.5f)},
                "Shared arena cube");
    return cube;
}

const std::shared_ptr<Mesh>& ArenaArt::Torso() {
    // Same corner order as Cube, but the bottom is narrowed to 0.74 by 0.9 while the top stays 1
    // by 1, which tapers the body towards the waist.
    static const std::shared_ptr<Mesh> torso =
        BoxMesh({glm::vec3(-0.37f, -0.5f, -0.45f), glm::vec3(0.37f, -0.5f, -0.45f), glm::vec3(0.5f, 0.5f, -0.5f),
                 glm::vec3(-0.5f, 0.5f, -0.5f), glm::vec3(-0.37f, -0.5f, 0.45f), glm::vec3(0.37f, -0.5f, 0.45f),
                 glm::vec3(0.5f, 0.5f, 0.5f), glm::vec3(-0.5f, 0.5f, 0.5f)},
                "Shared tailored crowd jersey");
    return torso;
}

namespace {

// An ellipsoid of unit size: bands x sides quads between the poles.
// skipPoles leaves out the triangles that collapse at the poles (the full-detail mesh keeps them).
std::shared_ptr<Mesh> MakeEllipsoid(const char* name, std::uint32_t bands, std::uint32_t sides, bool skipPoles) {
    auto mesh = std::make_shared<Mesh>(name);
    // Both loops include their end value. The last column repeats the first position with u = 1
    // instead of 0, so the texture does not run backwards across the seam. With 5 bands and 8
    // sides that makes 6 * 9 = 54 vertices.
    for (std::uint32_t i = 0; i <= bands; ++i) {
        const float theta = static_cast<float>(i) * Pi / static_cast<float>(bands);
        for (std::uint32_t j = 0; j <= sides; ++j) {
            const float phi = static_cast<float>(j) * TwoPi / static_cast<float>(sides);
            const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            // On the sphere the direction from the centre is also the normal, and half of it puts
            // the surface at radius 0.5. Uneven scaling into an ellipsoid is corrected later by
            // the batch's normal matrix.
            mesh->Vertices.push_back(0.5f * n);
            mesh->Normals.push_back(n);
            mesh->Uv.emplace_back(static_cast<float>(j) / static_cast<float>(sides),
                                  static_cast<float>(i) / static_cast<float>(bands));
        }
    }
    const std::uint32_t row = sides + 1;
    for (std::uint32_t i = 0; i < bands; ++i)
        for (std::uint32_t j = 0; j < sides; ++j) {
            const std::uint32_t l = row * i + j;
            // In the first band l and l + 1 are both at the top pole, so this triangle has no
            // area; in the last band the same holds for the bottom edge of the other one. Skipping
            // both with 4 bands and 6 sides leaves 36 of 48 triangles.
            if (!skipPoles || i > 0) mesh->Triangles.insert(mesh->Triangles.end(), {l, l + 1, l + row});
            if (!skipPoles || i + 1 < bands)
                mesh->Triangles.insert(mesh->Triangles.end(), {l + 1, l + row + 1, l + row});
        }
    mesh->RecalculateBounds();
    return mesh;
}

// A capped cylinder of unit size along y with the given number of sides.
std::shared_ptr<Mesh> MakeCylinder(const char* name, std::uint32_t sides) {
    auto mesh = std::make_shared<Mesh>(name);
    const float n = static_cast<float>(sides);
    // The wall stores a bottom and a top vertex per step, so step i owns indices 2i and 2i + 1.
    // The first step is repeated at the end for the texture seam.
    for (std::uint32_t i = 0; i <= sides; ++i) {
        const float phi = static_cast<float>(i) * TwoPi / n;
        const glm::vec3 normal(std::cos(phi), 0.0f, std::sin(phi));
        mesh->Vertices.emplace_back(0.5f * normal.x, -0.5f, 0.5f * normal.z);
        mesh->Vertices.emplace_back(0.5f * normal.x, 0.5f, 0.5f * normal.z);
        mesh->Normals.insert(mesh->Normals.end(), {normal, normal});
        mesh->Uv.emplace_back(static_cast<float>(i) / n, 0.0f);
        mesh->Uv.emplace_back(static_cast<float>(i) / n, 1.0f);
    }
    for (std::uint32_t i = 0; i < sides; ++i) {
        const std::uint32_t k = 2 * i;
        mesh->Triangles.insert(mesh->Triangles.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
    }
    for (int s = -1; s <= 1; s += 2) {
        // The centre's index must be read before the centre is added. The caps do not reuse the
        // wall's vertices because their normals point along y rather than outwards.
        const std::uint32_t c = static_cast<std::uint32_t>(mesh->Vertices.size());
        const float y = 0.5f * static_cast<float>(s);
        mesh->Vertices.emplace_back(0.0f, y, 0.0f);
        for (std::uint32_t j = 0; j <= sides; ++j) {
            const float phi = static_cast<float>(j) * TwoPi / n;
            mesh->Vertices.emplace_back(0.5f * std::cos(phi), y, 0.5f * std::sin(phi));
        }
        // sides + 2 covers the centre and the sides + 1 rim vertices, keeping normals and texture
        // coordinates as long as the vertex list.
        for (std::uint32_t j = 0; j < sides + 2; ++j) {
            mesh->Normals.emplace_back(0.0f, static_cast<float>(s), 0.0f);
            mesh->Uv.emplace_back(0.5f, 0.5f);
        }
        for (std::uint32_t j = 0; j < sides; ++j) {
            // Seen from above the two caps run in opposite directions, so the winding is swapped
            // to make both face outwards.
            if (s < 0)
                mesh->Triangles.insert(mesh->Triangles.end(), {c, c + j + 1, c + j + 2});
            else
                mesh->Triangles.insert(mesh->Triangles.end(), {c, c + j + 2, c + j + 1});
        }
    }
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace

const std::shared_ptr<Mesh>& ArenaArt::Sphere() {
    return Sphere(0);
}

const std::shared_ptr<Mesh>& ArenaArt::Sphere(int level) {
    // The first call builds all three levels, whichever was asked for. Levels outside the range
    // are clamped: -1 gives the full mesh and 5 the coarsest.
    static const std::shared_ptr<Mesh> levels[] = {
        MakeEllipsoid("Shared soft eight-sided crowd ellipsoid", 5, 8, false),
        MakeEllipsoid("Shared six-sided crowd ellipsoid", 4, 6, true),
        MakeEllipsoid("Shared four-sided crowd ellipsoid", 3, 4, true),
    };
    return levels[std::clamp(level, 0, 2)];
}

const std::shared_ptr<Mesh>& ArenaArt::Cylinder() {
    return Cylinder(0);
}

const std::shared_ptr<Mesh>& ArenaArt::Cylinder(int level) {
    static const std::shared_ptr<Mesh> levels[] = {
        MakeCylinder("Shared eight-sided limb and rail", 8),
        MakeCylinder("Shared six-sided limb", 6),
        MakeCylinder("Shared four-sided limb", 4),
    };
    return levels[std::clamp(level, 0, 2)];
}

const std::shared_ptr<Mesh>& ArenaArt::ShieldMesh() {
    static const std::shared_ptr<Mesh> shield = [] {
        auto mesh = std::make_shared<Mesh>("Original arena team shield");
        mesh->Vertices = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.42f, -0.18f, 0}, {0, -0.6f, 0}, {-0.42f, -0.18f, 0}};
        mesh->Normals.assign(5, glm::vec3(0, 0, -1));
        mesh->Uv = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.5f}, {0, 1}};
        // A fan from the top left corner, which works because the outline is convex. The winding
        // agrees with the -z normals, so the shield faces -z.
        mesh->Triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4};
        mesh->RecalculateBounds();
        return mesh;
    }();
    return shield;
}

} // namespace Dodgeball
