#version 300 es
// Copies a depth texture texel for texel into the bound depth target (the static shadow cache into the shadow
// map): a draw, where a depth blit between framebuffers is slow or missing.
precision highp float;
precision highp sampler2D;
uniform sampler2D uDepth;
void main() {
    gl_FragDepth = texelFetch(uDepth, ivec2(gl_FragCoord.xy), 0).r;
}
