#pragma once
// The GLSL sources of the renderer (GLSL 3.30 core).

namespace sb::shaders {

// Lit meshes, drawn instanced: per instance the model matrix and the normal matrix's columns.
// Compiled in variants, by a prelude of #defines: MAIN_TEXTURE, EMISSION, FOG_MODE (1 linear,
// which also serves scenes without fog, 2 exponential, 3 exponential squared), BOX_UV (textures
// laid on a box's faces by its size, material.h), PIXEL_HIGHLIGHT.
//
// Software GL pays for every instruction of every pixel, so the light is worked out per vertex:
// our shapes are flat-faced or finely enough divided that the sun's diffuse light is the same,
// and the fog changes slowly over a surface. The vertex passes on what multiplies the surface's
// texture (its colour with the light and the fog's share) and what adds to it (highlight, fog
// colour). Only a sharp highlight (smooth materials: PIXEL_HIGHLIGHT) is worked out per pixel,
// since between the vertices of a wide face it would be lost.
inline constexpr const char* kLitVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
in vec4 aModel0;
in vec4 aModel1;
in vec4 aModel2;
in vec4 aModel3;
in vec3 aNormal0;
in vec3 aNormal1;
in vec3 aNormal2;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;   // scale xy, offset zw
uniform vec4 uColor;
uniform vec3 uCameraPos;
uniform vec4 uFog;           // start, end, density, 1 / (end - start)
uniform vec3 uFogColor;
uniform vec3 uLightDir;      // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSurface;       // specular strength, specular power, metallic
uniform vec3 uEmission;
uniform vec2 uTile;          // BOX_UV: metres of one repeat across and up
out vec4 vMultiply;          // rgb times the texture; alpha the surface's
out vec3 vAdd;
out vec2 vUv;                // BOX_UV: repeats from the face's bottom left corner
#if EMISSION
out vec3 vEmission;          // times the emission map
#endif
#if PIXEL_HIGHLIGHT
out vec3 vNormal;
out vec3 vHalf;              // between the light and the eye
out vec3 vSpecular;          // the highlight's colour, with the fog's share
#endif
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vec3 toEye = uCameraPos - world.xyz;
  float distance = length(toEye);
#if FOG_MODE == 1
  float fog = clamp((uFog.y - distance) * uFog.w, 0.0, 1.0);
#elif FOG_MODE == 2
  float fog = exp(-uFog.z * distance);
#elif FOG_MODE == 3
  float k = uFog.z * distance;
  float fog = exp(-k * k);
#else
  float fog = 1.0;
#endif
  vec3 n = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
  float diffuse = max(dot(n, uLightDir), 0.0);
  vec4 albedo = uColor * aColor;
  vMultiply = vec4(albedo.rgb * (uAmbient + uLightColor * diffuse * (1.0 - 0.6 * uSurface.z)) * fog,
                   albedo.a);
  // Lit from the front only; the texture's colour is not in a metal's highlight here.
  vec3 specularColor = uLightColor * mix(vec3(1.0), albedo.rgb, uSurface.z) * step(0.0001, diffuse);
  vec3 halfway = uLightDir + toEye / max(distance, 1e-6);
#if PIXEL_HIGHLIGHT
  vNormal = n;
  vHalf = halfway;
  vSpecular = specularColor * (uSurface.x * fog);
  vAdd = uFogColor * (1.0 - fog);
#else
  // Schlick's stand-in for pow(x, power): cheaper, and as good at these powers.
  float x = max(dot(n, normalize(halfway)), 0.0);
  float highlight = x / (uSurface.y - (uSurface.y - 1.0) * x) * uSurface.x;
  vAdd = specularColor * (highlight * fog) + uFogColor * (1.0 - fog);
#endif
#if EMISSION
  vEmission = uEmission * fog;
#endif
#if BOX_UV
  // The face's size in metres from the object's scale; whole repeats across and up.
  vec3 size = vec3(length(aModel0.xyz), length(aModel1.xyz), length(aModel2.xyz));
  vec3 q = aPosition * size;
  vec3 an = abs(aNormal);
  vec2 face, at;
  if (an.y > 0.5) {
    face = size.xz;
    at = q.xz;
  } else if (an.x > 0.5) {
    face = size.zy;
    at = vec2(sign(aNormal.x) * q.z, q.y);
  } else {
    face = size.xy;
    at = vec2(-sign(aNormal.z) * q.x, q.y);
  }
  vUv = (at / max(face, vec2(1e-4)) + 0.5) * max(floor(face / uTile + 0.5), vec2(1.0));
#else
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#endif
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec4 vMultiply;
in vec3 vAdd;
in vec2 vUv;
#if EMISSION
in vec3 vEmission;
#endif
#if PIXEL_HIGHLIGHT
in vec3 vNormal;
in vec3 vHalf;
in vec3 vSpecular;
uniform vec3 uSurface;       // specular strength, specular power, metallic
#endif
uniform sampler2D uMainTex;
uniform sampler2D uEmissionMap;
uniform float uRows;         // BOX_UV: rows the picture holds, the lowest for the bottom row
out vec4 fragColor;
void main() {
#if BOX_UV
  // The bottom row takes the picture's lowest row, the rows above cycle through the others.
  // The gradients are those of the unbroken coordinates, so the seams keep their mipmap level.
  float upper = max(uRows - 1.0, 1.0);
  float row = vUv.y < 1.0 || uRows < 1.5 ? vUv.y : 1.0 + mod(vUv.y - 1.0, upper);
  vec2 uv = vec2(vUv.x, row / uRows);
  vec2 dx = dFdx(vUv) * vec2(1.0, 1.0 / uRows), dy = dFdy(vUv) * vec2(1.0, 1.0 / uRows);
#define SAMPLE(map) textureGrad(map, uv, dx, dy)
#else
#define SAMPLE(map) texture(map, vUv)
#endif
  vec4 color = vMultiply;
#if MAIN_TEXTURE
  color *= SAMPLE(uMainTex);
#endif
  color.rgb += vAdd;
#if PIXEL_HIGHLIGHT
  float x = max(dot(normalize(vNormal), normalize(vHalf)), 0.0);
  color.rgb += vSpecular * (x / (uSurface.y - (uSurface.y - 1.0) * x));
#endif
#if EMISSION
  color.rgb += vEmission * SAMPLE(uEmissionMap).rgb;
#endif
  fragColor = color;
}
)";

// The sky behind everything, for cameras that clear with it: a dome around the eye drawn at
// the far plane, coloured per vertex (up: sky, level: horizon, down: ground).
inline constexpr const char* kSkyVertex = R"(#version 330 core
in vec3 aDirection;
uniform mat4 uViewProj;      // without the camera's position
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec3 vColor;
void main() {
  float y = aDirection.y;
  vColor = y >= 0.0 ? mix(uHorizon, uSky, pow(y, 0.6))
                    : mix(uHorizon, uGround, pow(min(-y * 4.0, 1.0), 0.5));
  gl_Position = (uViewProj * vec4(aDirection, 1.0)).xyww;
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Camera-facing particles, drawn instanced: centre and size, colour.
inline constexpr const char* kParticleVertex = R"(#version 330 core
in vec4 aCentreSize;
in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec2 corner = vec2((gl_VertexID & 1) == 0 ? -1.0 : 1.0, gl_VertexID < 2 ? -1.0 : 1.0);
  vec3 world = aCentreSize.xyz + (uRight * corner.x + uUp * corner.y) * (aCentreSize.w * 0.5);
  vCorner = corner;
  vColor = aColor;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uTextured;
out vec4 fragColor;
void main() {
  if (uTextured == 1) {
    fragColor = vColor * texture(uTexture, vCorner * 0.5 + 0.5);
  } else {
    float edge = clamp((1.0 - length(vCorner)) * 3.0, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * edge);
  }
}
)";

// Interface quads: canvas positions mapped by uTransform, a texture and a colour per vertex.
inline constexpr const char* kUiVertex = R"(#version 330 core
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// The scaled 3D view stretched over the window: a plain lookup and nothing else, which the
// software driver draws on its fast path for window-aligned textured rectangles.
inline constexpr const char* kUpscaleVertex = R"(#version 330 core
in vec2 aCorner;
uniform vec2 uPart;  // the part of the target the view fills
out vec2 vUv;
void main() {
  vUv = aCorner * uPart;
  gl_Position = vec4(aCorner * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUpscaleFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uView;
out vec4 fragColor;
void main() { fragColor = texture(uView, vUv); }
)";

}  // namespace sb::shaders
