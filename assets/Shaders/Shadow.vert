#version 300 es
// Depth-only pass for the key light's shadow map.
precision highp float;
precision highp int;
layout(location = 0) in vec3 aPosition;
layout(location = 5) in vec4 aBoneIndices;
layout(location = 6) in vec4 aBoneWeights;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform bool uSkinned;
uniform highp sampler2D uBones;
uniform int uBoneRow;
mat4 Bone(float index) {
    int x = int(index) * 4;
    return mat4(texelFetch(uBones, ivec2(x, uBoneRow), 0), texelFetch(uBones, ivec2(x + 1, uBoneRow), 0),
                texelFetch(uBones, ivec2(x + 2, uBoneRow), 0), texelFetch(uBones, ivec2(x + 3, uBoneRow), 0));
}
void main() {
    vec4 world;
    if (uSkinned) {
        float total = dot(aBoneWeights, vec4(1.0));
        mat4 skin = aBoneWeights.x * Bone(aBoneIndices.x) + aBoneWeights.y * Bone(aBoneIndices.y) +
                    aBoneWeights.z * Bone(aBoneIndices.z) + aBoneWeights.w * Bone(aBoneIndices.w);
        skin = total > 0.0 ? skin / total : mat4(1.0);
        world = skin * vec4(aPosition, 1.0);
    } else {
        world = uModel * vec4(aPosition, 1.0);
    }
    gl_Position = uViewProj * world;
}
