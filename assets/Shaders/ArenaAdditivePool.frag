#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uMainTex;
uniform vec4 uColor; // tint (sRGB) with its strength in alpha
out vec4 fragColor;
void main() {
    // The texture's alpha is the radial falloff; the result is added to what lies below.
    float falloff = texture(uMainTex, vUv).a * uColor.a;
    fragColor = vec4(uColor.rgb * falloff, falloff);
}
