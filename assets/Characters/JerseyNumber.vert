#version 300 es
// Back jersey number: glyph quads in the number's own space, depth-tested so the chest hides a number on the far
// side. The renderer sets uModel and uViewProj like for every draw.
uniform mat4 uViewProj;
uniform mat4 uModel;
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0));
}
