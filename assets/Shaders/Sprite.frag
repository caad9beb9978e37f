#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform bool uTexSrgb; // the sampler decoded the texture to linear; encode it back
uniform vec4 uColor;   // as authored
out vec4 fragColor;
vec3 LinearToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main() {
    // Unlit colours go to the screen as painted.
    vec4 t = texture(uMainTex, vUv);
    if (uTexSrgb) t.rgb = LinearToSrgb(t.rgb);
    fragColor = t * uColor * vColor;
}
