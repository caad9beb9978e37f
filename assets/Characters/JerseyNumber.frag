#version 300 es
precision mediump float;
// The glyph page reads as white with the glyph coverage in alpha; the text colour (per vertex) and the material
// colour tint it.
uniform sampler2D uMainTex;
uniform vec4 uColor;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float coverage = texture(uMainTex, vUv).a;
    vec4 colour = uColor * vColor;
    fragColor = vec4(colour.rgb, colour.a * coverage);
    if (fragColor.a < 0.01) discard;
}
