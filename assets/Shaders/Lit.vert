#version 300 es
// Standard lit surface: world-space position and normal, optional GPU skinning from a bone texture. A slotted draw
// covers several flat-colour sub-meshes at once: each vertex names its sub-mesh, whose colour and surface come
// from small uniform arrays.
//
// Outside the reference render the program is built once per combination of the switches below, as defines,
// rather than branching on uniforms: a software rasteriser runs both sides of every branch, so the skinning,
// slot and per-vertex fill work would be paid by every vertex that never uses it.
#ifdef REFERENCE_RENDER
#define IS_SKINNED uSkinned
#define IS_SLOTTED uSlotted
#define FILL_AT_VERTEX uFillPerVertex
#else
#ifdef SKINNED
#define IS_SKINNED true
#else
#define IS_SKINNED false
#endif
#ifdef SLOTTED
#define IS_SLOTTED true
#else
#define IS_SLOTTED false
#endif
#if defined(FILL_PER_VERTEX) || defined(STATIC_RECEIVER)
#define FILL_AT_VERTEX true
#else
#define FILL_AT_VERTEX false
#endif
#endif
precision highp float;
precision highp int;

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aSurface; // smoothness, metallic
layout(location = 5) in vec4 aBoneIndices;
layout(location = 6) in vec4 aBoneWeights;
layout(location = 7) in float aSlot; // sub-mesh index, for slotted draws

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform bool uSkinned;
uniform highp sampler2D uBones; // 4 texels (matrix columns) per bone, one row per skinned draw
uniform int uBoneRow;
uniform bool uFillPerVertex;
uniform vec3 uFillDir;   // direction the fill light shines along
uniform vec3 uFillColor; // linear colour times intensity
uniform bool uSlotted;
uniform vec4 uSlotColor[16];  // linear, per sub-mesh
uniform vec2 uSlotSurface[16]; // smoothness, metallic per sub-mesh

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec2 vSurface;
out vec3 vFill;
out vec4 vTint; // linear; multiplies the material colour
#ifdef ENV_PER_VERTEX
// A rough, non-metallic surface's reflection: so blurred and so faint (Fresnel-weighted) that it is read from the
// cube map once a vertex and interpolated (see Lit.frag).
uniform vec3 uCameraPos;
uniform samplerCube uReflection;
uniform float uReflectionIntensity;
uniform float uReflectionMaxLod;
out vec3 vEnv;
#endif

vec3 SrgbToLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

mat4 Bone(float index) {
    int x = int(index) * 4;
    return mat4(texelFetch(uBones, ivec2(x, uBoneRow), 0), texelFetch(uBones, ivec2(x + 1, uBoneRow), 0),
                texelFetch(uBones, ivec2(x + 2, uBoneRow), 0), texelFetch(uBones, ivec2(x + 3, uBoneRow), 0));
}

void main() {
    vec4 world;
    vec3 normal;
    if (IS_SKINNED) {
        float total = dot(aBoneWeights, vec4(1.0));
        mat4 skin = aBoneWeights.x * Bone(aBoneIndices.x) + aBoneWeights.y * Bone(aBoneIndices.y) +
                    aBoneWeights.z * Bone(aBoneIndices.z) + aBoneWeights.w * Bone(aBoneIndices.w);
        skin = total > 0.0 ? skin / total : mat4(1.0);
        world = skin * vec4(aPosition, 1.0);
        normal = mat3(skin) * aNormal;
    } else {
        world = uModel * vec4(aPosition, 1.0);
        normal = uNormalMatrix * aNormal;
    }
    vWorldPos = world.xyz;
    vNormal = normal;
    vUv = aUv;
#ifdef REFERENCE_RENDER
    vColor = aColor;
#else
    // Decoded here, once a vertex, rather than once a pixel: vertex colours are flat over each part they colour.
    vColor = vec4(SrgbToLinear(aColor.rgb), aColor.a);
#endif
    if (IS_SLOTTED) {
        int slot = clamp(int(aSlot + 0.5), 0, 15);
        vTint = uSlotColor[slot];
        vSurface = uSlotSurface[slot];
    } else {
        vTint = vec4(1.0);
        vSurface = aSurface;
    }
#ifndef REFERENCE_RENDER
    // One varying fewer to set up and interpolate: the slot's tint is the same at the three corners of any of its
    // triangles, so the product interpolates as the two did.
    vTint *= vColor;
#endif
    float len = length(normal);
#ifdef ENV_PER_VERTEX
    {
        vec3 v = normalize(uCameraPos - world.xyz);
        vec3 n = len > 1e-6 ? normal / len : v;
        float perceptual = 1.0 - clamp(vSurface.x, 0.0, 1.0);
        vec3 c = textureLod(uReflection, reflect(-v, n), perceptual * uReflectionMaxLod).rgb;
        // The fragment shader's fitted decode.
        vEnv = c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878) * uReflectionIntensity;
    }
#endif
    vFill = FILL_AT_VERTEX && len > 1e-6 ? uFillColor * max(dot(normal / len, -uFillDir), 0.0) : vec3(0.0);
    gl_Position = uViewProj * world;
}
