#version 300 es
// Physically based surface (metallic workflow, GGX specular), lit in linear space and written as sRGB:
// key light with a filtered cascaded shadow map, unshadowed fill light, three-colour ambient and a reflection
// cube map.
//
// Outside the reference render the switches below are defines, one program per combination in use (see Lit.vert):
// an untextured surface samples no texture, a frame without shadows reads no shadow map, a per-vertex fill
// evaluates no second light.
//
// ENV_PER_VERTEX: a rough, non-metallic surface drawn from one side, whose reflection is a faint, heavily blurred
// term: read from the cube map at the vertices instead of at every pixel (its Fresnel weight stays per pixel).
//
// STATIC_RECEIVER: a surface that never moves and that no moving caster's shadow reaches this frame (stands,
// crowd, walls away from play). It sees only the static shadows, whose edges it takes from one filtered tap, and
// its fill light, a weak diffuse term, is lit at its vertices.
#ifdef REFERENCE_RENDER
#define IS_TEXTURED uHasTexture
#define FILL_AT_VERTEX uFillPerVertex
#define HAS_SHADOWS uShadows
#else
#ifdef TEXTURED
#define IS_TEXTURED true
#else
#define IS_TEXTURED false
#endif
#if defined(FILL_PER_VERTEX) || defined(STATIC_RECEIVER)
#define FILL_AT_VERTEX true
#else
#define FILL_AT_VERTEX false
#endif
#ifdef SHADOWS
#define HAS_SHADOWS true
#else
#define HAS_SHADOWS false
#endif
#endif
precision highp float;
precision highp int;
precision highp sampler2DShadow;

in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec2 vSurface;
in vec3 vFill;
in vec4 vTint;
#ifdef ENV_PER_VERTEX
in vec3 vEnv;
#endif

uniform vec4 uColor;         // linear
uniform vec3 uEmission;      // linear, may exceed 1
uniform bool uHasTexture;
uniform sampler2D uMainTex;  // sRGB textures are decoded by the sampler
uniform vec3 uCameraPos;

uniform vec3 uKeyDir;        // direction the key light shines along
uniform vec3 uKeyColor;      // linear colour times intensity
uniform vec3 uFillDir;
uniform vec3 uFillColor;
uniform bool uFillPerVertex;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform samplerCube uReflection;
uniform float uReflectionIntensity;
uniform float uReflectionMaxLod;

uniform bool uShadows;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix[2]; // world -> atlas uv + depth
uniform int uCascadeCount;
uniform float uCascadeSplit;   // view depth where the second cascade starts
uniform vec3 uCameraForward;
uniform float uShadowStrength;
uniform float uShadowBias[2];       // in light-depth units per cascade
uniform float uShadowNormalBias[2]; // world metres per cascade
uniform float uShadowDistance;
uniform vec2 uShadowTexel;          // 1 / atlas size

out vec4 fragColor;

const float PI = 3.14159265;

vec3 SrgbToLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 LinearToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
#ifdef REFERENCE_RENDER
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
#else
    // Three square roots fitted to the curve (within half a level of 255 above the linear toe) instead of a
    // power, which costs a logarithm and an exponential a channel.
    vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
    return mix(c * 12.92, 0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3, step(vec3(0.0031308), c));
#endif
}
// The environment's decode: a cubic fitted to the curve outside the reference render (the reflection is a small
// term, well within a level of the exact decode).
vec3 EnvironmentToLinear(vec3 c) {
#ifdef REFERENCE_RENDER
    return SrgbToLinear(c);
#else
    return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878);
#endif
}
// x to the fifth power by multiplication (Schlick's Fresnel).
float Pow5(float x) {
#ifdef REFERENCE_RENDER
    return pow(x, 5.0);
#else
    float x2 = x * x;
    return x2 * x2 * x;
#endif
}

float ShadowFactor(vec3 normal) {
    if (!HAS_SHADOWS) return 1.0;
    float depth = dot(vWorldPos - uCameraPos, uCameraForward);
    if (depth > uShadowDistance) return 1.0;
#ifdef REFERENCE_RENDER
    int cascade = (uCascadeCount > 1 && depth > uCascadeSplit) ? 1 : 0;
    float nl = clamp(dot(normal, -uKeyDir), 0.0, 1.0);
    vec3 offsetPos = vWorldPos + normal * uShadowNormalBias[cascade] * (1.0 - nl * 0.5);
    vec4 p = uShadowMatrix[cascade] * vec4(offsetPos, 1.0);
    if (p.z >= 1.0) return 1.0;
    float ref = p.z - uShadowBias[cascade];
#else
    // The cascade's values picked by selects: an index into a uniform array that varies by pixel is a gather, one
    // lane at a time, on a software rasteriser.
    bool second = uCascadeCount > 1 && depth > uCascadeSplit;
    float nl = clamp(dot(normal, -uKeyDir), 0.0, 1.0);
    vec3 offsetPos = vWorldPos + normal * (second ? uShadowNormalBias[1] : uShadowNormalBias[0]) * (1.0 - nl * 0.5);
    vec4 p = (second ? uShadowMatrix[1] : uShadowMatrix[0]) * vec4(offsetPos, 1.0);
    if (p.z >= 1.0) return 1.0;
    float ref = p.z - (second ? uShadowBias[1] : uShadowBias[0]);
#endif
#ifdef REFERENCE_RENDER
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel * 1.5, ref));
    float lit = sum / 9.0;
#elif defined(STATIC_RECEIVER)
    float lit = texture(uShadowMap, vec3(p.xy, ref));
#else
    // Four filtered taps spread as widely as the nine of a 3 x 3 grid 1.5 texels apart (the same spread, so the
    // same softness) at under half the lookups.
    vec2 d = uShadowTexel * 1.22;
    float lit = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-d.x, -d.y), ref)) +
                        texture(uShadowMap, vec3(p.xy + vec2(d.x, -d.y), ref)) +
                        texture(uShadowMap, vec3(p.xy + vec2(-d.x, d.y), ref)) +
                        texture(uShadowMap, vec3(p.xy + vec2(d.x, d.y), ref)));
#endif
    // Fade out near the end of the shadow distance.
    float fade = clamp((uShadowDistance - depth) / (0.1 * uShadowDistance), 0.0, 1.0);
    return mix(1.0, lit, fade);
}

float DistributionGgx(float nh, float a) {
    float a2 = a * a;
    float d = nh * nh * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d + 1e-7);
}

float VisibilitySmith(float nv, float nl, float a) {
    float k = a * 0.5;
    return 0.25 / ((nv * (1.0 - k) + k) * (nl * (1.0 - k) + k) + 1e-5);
}

vec3 DirectLight(vec3 n, vec3 v, vec3 l, vec3 radiance, vec3 diffuse, vec3 f0, float a) {
    float nl = max(dot(n, l), 0.0);
    if (nl <= 0.0) return vec3(0.0);
    vec3 h = normalize(l + v);
    float nv = max(dot(n, v), 1e-4);
    float nh = max(dot(n, h), 0.0);
    float vh = max(dot(v, h), 0.0);
    vec3 f = f0 + (1.0 - f0) * Pow5(1.0 - vh);
    // The specular lobe is scaled by PI so that it matches the diffuse term, which carries no 1/PI.
    vec3 specular = f * DistributionGgx(nh, a) * VisibilitySmith(nv, nl, a) * PI;
    return (diffuse + specular) * radiance * nl;
}

void main() {
    vec3 v = normalize(uCameraPos - vWorldPos);
    // A mesh without normals is lit as if it faced the viewer (never NaN).
    vec3 n = dot(vNormal, vNormal) > 1e-12 ? normalize(vNormal) : v;
    if (!gl_FrontFacing) n = -n;

#ifdef REFERENCE_RENDER
    vec4 base = uColor * vTint * vec4(SrgbToLinear(vColor.rgb), vColor.a);
#else
    vec4 base = uColor * vTint; // the vertex colour, decoded, is in the tint
#endif
    if (IS_TEXTURED) base *= texture(uMainTex, vUv);
    float smoothness = clamp(vSurface.x, 0.0, 1.0);
    float metallic = clamp(vSurface.y, 0.0, 1.0);
    float perceptual = 1.0 - smoothness;
    float a = max(perceptual * perceptual, 0.002);

    vec3 diffuse = base.rgb * (1.0 - metallic) * 0.96;
    vec3 f0 = mix(vec3(0.04), base.rgb, metallic);

#ifdef REFERENCE_RENDER
    vec3 color = DirectLight(n, v, -uKeyDir, uKeyColor, diffuse, f0, a) *
                 mix(1.0, ShadowFactor(n), uShadowStrength);
#else
    // The shadow map is read only where the key light reaches at all.
    vec3 color = DirectLight(n, v, -uKeyDir, uKeyColor, diffuse, f0, a);
    if (HAS_SHADOWS && color.r + color.g + color.b > 0.0) color *= mix(1.0, ShadowFactor(n), uShadowStrength);
#endif
    if (FILL_AT_VERTEX)
        color += diffuse * vFill;
    else
        color += DirectLight(n, v, -uFillDir, uFillColor, diffuse, f0, a);

    // Three-colour ambient: sky above, equator at the horizon, ground below.
    vec3 ambient = n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y) : mix(uAmbientEquator, uAmbientGround, -n.y);
    color += ambient * diffuse;

    // Environment reflection, blurrier for rougher surfaces.
    float nv = max(dot(n, v), 0.0);
    vec3 r = reflect(-v, n);
#ifdef ENV_PER_VERTEX
    vec3 env = vEnv;
#else
    vec3 env = EnvironmentToLinear(textureLod(uReflection, r, perceptual * uReflectionMaxLod).rgb) * uReflectionIntensity;
#endif
    vec3 fr = f0 + (max(vec3(smoothness), f0) - f0) * Pow5(1.0 - nv);
    color += env * fr * (1.0 - perceptual * 0.6);

    color += uEmission;
    fragColor = vec4(LinearToSrgb(color), base.a);
}
