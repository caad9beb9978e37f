#version 300 es
precision mediump float;
// The font atlas holds coverage in its red channel: it becomes the alpha of the text colour.
uniform sampler2D uMainTex;
uniform vec4 uColor;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float coverage = texture(uMainTex, vUv).r;
    vec4 colour = uColor * vColor;
    fragColor = vec4(colour.rgb, colour.a * coverage);
    if (fragColor.a < 0.01) discard;
}
