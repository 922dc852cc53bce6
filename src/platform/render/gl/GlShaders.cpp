// The renderer's shaders: lit meshes with soft shadows, shadow casters, particles, trails, UI.
#include "platform/render/gl/GlShaders.h"

#include <vector>

namespace hewn::gl {

// Low-poly faces are flat, so lighting, highlight and fog are worked out per vertex, leaving
// the pixels only the shadow lookup and the ground's patches: the final colour is
// `lit - shadowed * (1 - light reaching)`.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;  // cutoff (< 0: none), alpha mode, glossiness, flags
layout(location = 9) in vec4 iExtra;   // ground patches
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uCameraPos;
uniform vec2 uFog;       // start and end distance
uniform vec3 uFogColor;
uniform vec3 uLightDir;  // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uShadowStrength;
out vec3 vLit;       // fully lit colour, fogged
out vec3 vShadowed;  // what full shadow takes away from it
out float vAlpha;
out vec3 vLightPos;  // in the shadow map, 0..1, depth less its bias
out vec2 vGroundXZ;
flat out vec4 vParams;
flat out vec2 vAlphaMode;
flat out float vPatches;
// A soft shoulder above 0.8 on the brightest channel: bright sun on light colours rolls off
// instead of clipping to white, and the hue stays.
float shoulderScale(vec3 x) {
    float peak = max(max(x.r, x.g), max(x.b, 1e-4));
    float over = max(peak - 0.8, 0.0);
    return (min(peak, 0.8) + over / (1.0 + over * 5.0)) / peak;
}

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // Inverse-transpose for a rotation times a scale, without inverting a matrix per vertex.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-8))));
    vec4 base = aColor * iColor;
    int flags = int(iParams.w + 0.5);
    float fog = clamp((distance(uCameraPos, world.xyz) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0) * 0.55;
    float ndl = dot(n, -uLightDir);
#ifdef UNLIT
    vec3 lit = base.rgb;
    vec3 shadowed = vec3(0.0);
#else
    // A soft terminator keeps the toy look: faces turned away still catch a little sun.
    vec3 direct = uLightColor * clamp(ndl * 0.8 + 0.2, 0.0, 1.0);
    vec3 v = normalize(uCameraPos - world.xyz);
    float edge = 1.0 - max(dot(n, v), 0.0);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5) + uSky * (edge * edge * edge * 0.15);
#ifdef GLOSSY
    float gloss = iParams.z;
    vec3 h = normalize(v - uLightDir);
    vec3 spec = uLightColor * (pow(max(dot(n, h), 0.0), mix(8.0, 60.0, gloss)) * gloss * 0.5 * step(0.0, ndl));
#else
    vec3 spec = vec3(0.0);
#endif
    vec3 lit = base.rgb * (ambient + direct) + spec;
    // Faces turned from the sun get no direct light for a shadow to take.
    float receives = float(flags & 1) * step(0.0, ndl);
    vec3 shadowed = (base.rgb * direct * uShadowStrength + spec) * receives;
#endif
#ifndef UNLIT
    // The shadow takes the same share of the rolled-off colour as of the plain one.
    float roll = shoulderScale(lit);
    lit *= roll;
    shadowed *= roll;
#endif
    vLit = mix(lit, uFogColor, fog);
    vShadowed = shadowed * (1.0 - fog);
    vAlpha = base.a;
    vLightPos = (uLightViewProj * world).xyz * 0.5 + 0.5;  // orthographic: w is 1
    vLightPos.z -= 0.0008 + 0.0025 * (1.0 - clamp(ndl, 0.0, 1.0));  // slope-scaled bias
    vGroundXZ = world.xz;
    vParams = iParams;
    int mode = int(iParams.y + 0.5);
    vAlphaMode = vec2(mode != 0 ? 1.0 : 0.0, mode == 2 ? 1.0 : 0.0);
    vPatches = iExtra.x;
    gl_Position = uViewProj * world;
}
)";

// Variants by define instead of branches: llvmpipe runs both sides of a branch, so a feature a
// material does not use must not be in its program at all. SHADOWS samples the sun's map,
// PATCHES darkens the ground in soft patches, ALPHA_TEST drops fragments below the cutoff (and
// only that variant may discard, keeping the early depth test for the others); UNLIT and
// GLOSSY shape the vertex stage.
const char* const kLitFragment = R"(#version 330 core
in vec3 vLit;
in vec3 vShadowed;
in float vAlpha;
in vec3 vLightPos;
in vec2 vGroundXZ;
flat in vec4 vParams;
flat in vec2 vAlphaMode;  // (write alpha, premultiply) as 0 or 1
flat in float vPatches;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform float uShadowSoftness;
out vec4 fragColor;

#ifdef PATCHES
// Arithmetic only: a sine costs a software rasteriser a long polynomial, four times per noise.
float hash(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}
float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x),
               mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
#endif

#ifdef SHADOWS
// Two hardware-filtered taps on a rotated grid (each already a 2 x 2 comparison) give a soft
// edge; each tap is dear on a software rasteriser. Outside the map the border reads as lit.
float lightReaching() {
    float depth = min(vLightPos.z, 1.0);
    vec2 s = uShadowTexel * uShadowSoftness;
    vec2 p = vLightPos.xy;
    return 0.5 * (texture(uShadowMap, vec3(p + vec2(-s.x, 0.5 * s.y), depth)) +
                  texture(uShadowMap, vec3(p + vec2(s.x, -0.5 * s.y), depth)));
}
#endif

void main() {
#ifdef ALPHA_TEST
    if (vAlpha < vParams.x) discard;
#endif
    vec3 color = vLit;
#ifdef SHADOWS
    color -= vShadowed * (1.0 - lightReaching());
#endif
#ifdef PATCHES
    float k = noise(vGroundXZ * 0.45) * 0.65 + noise(vGroundXZ * 1.6) * 0.35;
    color *= 1.0 - vPatches * smoothstep(0.45, 0.7, k);
#endif
    color *= mix(1.0, vAlpha, vAlphaMode.y);
    fragColor = vec4(color, mix(1.0, vAlpha, vAlphaMode.x));
}
)";

// Positions, colours, model columns and params sit at the same attribute locations as in
// kLitVertex, so the same mesh and instance data can feed both; the normal and the patch input are
// left out. The alpha is the same product, mesh colour times instance colour, so a cutoff test
// here agrees with the one in the lit pass. The matrix must be the one the lit pass gets as
// uLightViewProj, or its lookups land beside the depths drawn here. The depth bias is taken off in
// kLitVertex, so this stage writes plain depth.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
uniform mat4 uLightViewProj;
out float vAlpha;
flat out vec4 vParams;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vAlpha = aColor.a * iColor.a;
    vParams = iParams;
    gl_Position = uLightViewProj * (model * vec4(aPosition, 1.0));
}
)";

// The depth is written by the fixed pipeline, so nothing has to be computed here and no colour
// output is declared. With no discard the early depth test stays available. The alpha and params
// that kShadowVertex puts out may go unread, which GLSL allows when linking. Casters with a cutoff
// or see-through alpha need kShadowDitherFragment instead, since this one gives them a solid
// shadow.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// See-through casters drop a dithered share of their shadow, so a faded wall casts a faint one.
const char* const kShadowDitherFragment = R"(#version 330 core
in float vAlpha;
flat in vec4 vParams;
const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                   3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
void main() {
    if (vParams.x >= 0.0 && vAlpha < vParams.x) discard;
    if (int(vParams.y + 0.5) != 0) {
        ivec2 p = ivec2(gl_FragCoord.xy) & 3;
        if (vAlpha < (kBayer[p.y * 4 + p.x] + 0.5) / 16.0) discard;
    }
}
)";

// Spreads one shared quad into a particle per instance. Shape 1 is turned in world space by axis
// and angle; other shapes face the camera, spin by the angle alone and ignore the axis. The axis
// must have unit length, or turn() also scales the flake. At angle 0 the flake lies flat in the XZ
// plane. Its brightness uses abs(), so both sides look alike: square to the sun it is 0.6 + 0.5 =
// 1.1, edge on 0.6. The corners of -0.5 to 0.5 are doubled, so vUv runs from -1 to 1.
const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;  // -0.5 .. 0.5
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iAxisAngle;
layout(location = 4) in float iShape;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uLightDir;
out vec2 vUv;
out vec4 vColor;
flat out int vShape;
vec3 turn(vec3 v, vec3 k, float a) {
    float c = cos(a), s = sin(a);
    return v * c + cross(k, v) * s + k * dot(k, v) * (1.0 - c);
}
void main() {
    int shape = int(iShape + 0.5);
    vec3 p;
    vec4 col = iColor;
    if (shape == 1) {
        // A paper flake, 1 x 0.6, tumbling; it flashes as it turns to the sun.
        vec3 u = turn(vec3(1.0, 0.0, 0.0), iAxisAngle.xyz, iAxisAngle.w);
        vec3 v = turn(vec3(0.0, 0.0, 0.6), iAxisAngle.xyz, iAxisAngle.w);
        p = iPosSize.xyz + (u * aCorner.x + v * aCorner.y) * iPosSize.w;
        vec3 n = normalize(cross(u, v));
        col.rgb *= 0.6 + 0.5 * abs(dot(n, -uLightDir));
    } else {
        float a = iAxisAngle.w;
        vec2 c = vec2(cos(a) * aCorner.x - sin(a) * aCorner.y, sin(a) * aCorner.x + cos(a) * aCorner.y);
        p = iPosSize.xyz + (uCamRight * c.x + uCamUp * c.y) * iPosSize.w;
    }
    vUv = aCorner * 2.0;
    vColor = col;
    vShape = shape;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Shape 0 is a disc, solid out to radius 0.55 and faded to nothing at 1, so the quad's corners
// drop out. Shape 2 is a star, a soft core plus two thin crossing rays: at (0.5, 0) the core is
// already 0 and the ray along x gives 1 - 0.5 = 0.5, while at the centre the sum of 3 is clamped
// to 1. Other shapes fill the whole quad. The colour is not multiplied by alpha, unlike in
// kUiFragment, so the blend function has to do that.
const char* const kParticleFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in int vShape;
out vec4 fragColor;
void main() {
    float a = 1.0;
    if (vShape == 0) {
        a = 1.0 - smoothstep(0.55, 1.0, length(vUv));
    } else if (vShape == 2) {
        vec2 q = abs(vUv);
        float core = 1.0 - smoothstep(0.0, 0.45, length(q));
        float rays = (1.0 - q.x) * (1.0 - smoothstep(0.0, 0.12, q.y)) +
                     (1.0 - q.y) * (1.0 - smoothstep(0.0, 0.12, q.x));
        a = clamp(core + rays, 0.0, 1.0);
    }
    a *= vColor.a;
    if (a < 0.01) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Positions go straight through the view-projection with no model matrix, so the ribbon must
// arrive in world space, already given its width and turned as it should be seen. The two long
// edges need -1 and 1 in aAcross, so that interpolation gives 0 along the middle.
const char* const kTrailVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aAcross;  // -1 .. 1 over the ribbon's width
uniform mat4 uViewProj;
out vec4 vColor;
out float vAcross;
void main() {
    vColor = aColor;
    vAcross = aAcross;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The ribbon keeps its full alpha over the inner 60% of its half width and then fades smoothly to
// its edges: at 0.8 across, smoothstep gives 0.5, so half the alpha is left. The cut at 0.004 is
// about one step of an 8-bit channel, so what it drops would hardly show. As with particles, the
// colour is not multiplied by alpha.
const char* const kTrailFragment = R"(#version 330 core
in vec4 vColor;
in float vAcross;
out vec4 fragColor;
void main() {
    float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, abs(vAcross)));
    if (a < 0.004) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Pixels become clip space by dividing by uScreen: on a screen 1280 wide, x = 320 gives 0.25 * 2 -
// 1 = -0.5. Depth is constant, so overlapping elements are layered by the order they are drawn in.
// Params, fill, size and outline are flat and come from one vertex of each triangle, so all
// corners of an element must carry the same values; the colour is interpolated and may differ per
// corner. aUv addresses the texture while aLocal spans the element itself, which keeps fills and
// shapes independent of where a picture sits in its texture.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;  // pixels from the bottom left
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;  // mode, edge softness, outline width, shape
layout(location = 4) in vec2 aLocal;   // 0..1 across the element's rectangle
layout(location = 5) in vec4 aFill;    // method, amount, origin, clockwise
layout(location = 6) in vec2 aSize;    // the rectangle in its own units
layout(location = 7) in vec4 aOutline;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vParams;
out vec2 vLocal;
flat out vec4 vFill;
flat out vec2 vSize;
flat out vec4 vOutline;
void main() {
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    vLocal = aLocal;
    vFill = aFill;
    vSize = aSize;
    vOutline = aOutline;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Output is premultiplied by alpha. The fill test matches Image::filledAt. Variants by define
// (TEXT, SHAPE, or a plain picture; FILL for partial fills), since a software rasteriser pays
// for every branch.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in vec4 vParams;
in vec2 vLocal;
flat in vec4 vFill;
flat in vec2 vSize;
flat in vec4 vOutline;
uniform sampler2D uTexture;
out vec4 fragColor;

bool filled() {
    int method = int(vFill.x + 0.5);
    float amount = clamp(vFill.y, 0.0, 1.0);
    int origin = int(vFill.z + 0.5);
    if (method == 0) return true;
    if (method == 1) return (origin == 1 ? 1.0 - vLocal.x : vLocal.x) <= amount;
    if (method == 2) return (origin == 1 ? 1.0 - vLocal.y : vLocal.y) <= amount;
    if (amount >= 1.0) return true;
    if (amount <= 0.0) return false;
    vec2 d = (vLocal - 0.5) * vSize;
    float start = origin == 0 ? -90.0 : (origin == 1 ? 0.0 : (origin == 2 ? 90.0 : 180.0));
    float a = degrees(atan(d.y, d.x));
    float swept = vFill.w > 0.5 ? start - a : a - start;
    swept = mod(mod(swept, 360.0) + 360.0, 360.0);
    return swept / 360.0 <= amount;
}

float capsule(vec2 p, vec2 a, vec2 b, float r) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h) - r;
}
float roundBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - (halfSize - vec2(r));
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// Built-in pictures drawn from distance functions, crisp at any size.
vec4 shape(int kind, vec2 p, float R, float px) {
    vec3 rgb = vec3(1.0);
    float d;
    float line = 0.0;  // distance to a dark outline band, when the picture has one
    if (kind == 1) {  // circle
        d = length(p) - R;
    } else if (kind == 2) {  // ring
        d = abs(length(p) - R * 0.86) - R * 0.14;
    } else if (kind == 3) {  // rounded rectangle
        d = roundBox(p, vSize * 0.5, 0.22 * min(vSize.x, vSize.y));
    } else if (kind == 4) {  // coin: a gold disc with a lighter rim
        d = length(p) - R;
        float t = length(p) / R;
        rgb = t < 0.7 ? vec3(1.0, 0.76, 0.16) : (t < 0.78 ? vec3(0.86, 0.58, 0.08) : vec3(1.0, 0.9, 0.5));
    } else if (kind == 5) {  // gear
        float th = atan(p.y, p.x);
        float teeth = smoothstep(-0.25, 0.25, cos(8.0 * th));
        d = max(length(p) - R * (0.74 + 0.24 * teeth), R * 0.3 - length(p));
    } else if (kind == 7) {  // focus ring: a bright band with dark edges, read on any ground
        float w = 16.0;
        float box = roundBox(p, vSize * 0.5 - vec2(w * 0.5 + px), 0.22 * min(vSize.x, vSize.y));
        d = abs(box) - w * 0.5;
        line = abs(box) - w * 0.25;
    } else {  // pointing hand
        vec2 q = p / R;
        float palm = roundBox(q - vec2(0.05, -0.42), vec2(0.42, 0.42), 0.2);
        float finger = capsule(q, vec2(-0.16, -0.1), vec2(-0.16, 0.82), 0.15);
        float thumb = capsule(q, vec2(0.32, -0.35), vec2(0.62, 0.0), 0.13);
        d = min(min(palm, finger), thumb) * R;
        line = d + R * 0.08;
    }
    float a = clamp(0.5 - d / px, 0.0, 1.0);
    if (kind == 6 || kind == 7)
        rgb = mix(vec3(0.12, 0.12, 0.16), rgb, clamp(0.5 - line / px, 0.0, 1.0));
    return vec4(rgb, a);
}

void main() {
#ifdef FILL
    if (!filled()) discard;
#endif
    vec4 c;
#if defined(TEXT)
    // Text from a distance field: 0.5 is the glyph's edge.
    float d = texture(uTexture, vUv).r;
    float w = max(vParams.y, 1e-3);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float outlined = vParams.z > 0.0 ? smoothstep(0.5 - vParams.z - w, 0.5 - vParams.z + w, d) : 0.0;
    float aFill = fill * vColor.a;
    float aLine = outlined * vOutline.a;
    float a = max(aFill, aLine);
    vec3 rgb = mix(vOutline.rgb, vColor.rgb, a > 0.0 ? aFill / a : 1.0);
    c = vec4(rgb, a);
#elif defined(SHAPE)
    vec2 p = (vLocal - 0.5) * vSize;
    vec4 s = shape(int(vParams.w + 0.5), p, 0.5 * min(vSize.x, vSize.y), max(vParams.y, 1e-4));
    c = vec4(s.rgb * vColor.rgb, s.a * vColor.a);
#else
    c = vColor * texture(uTexture, vUv);
#endif
    fragColor = vec4(c.rgb * c.a, c.a);
}
)";

// Looks the name up in the cached list first and asks GL on a miss. Call it after build() has
// succeeded: an answer is kept once given, so a -1 obtained too early would be returned from then
// on. It is const yet appends to the cache.
GLint Program::uniform(const char* name) const {
    for (const auto& [n, at] : uniforms_)
        if (n == name) return at;
    // Gives -1 for a uniform the linked program does not use, as happens when a variant's defines
    // leave out the code reading it. The glUniform calls ignore -1, so callers can set it without
    // checking.
    GLint at = glGetUniformLocation(id_, name);
    // A -1 is stored as well, so an absent uniform costs one query to the driver and not one per
    // call.
    uniforms_.emplace_back(name, at);
    return at;
}

// The GL context that owns the program must still be current here. An id of 0 means no program was
// built, or that linking failed and build() already deleted it.
Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

namespace {
// Returns a shader the caller must delete, or 0 with the stage and the driver's log in error. On
// success error is left as it was.
GLuint compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    // A null length array tells GL the source ends at its terminating zero. GL copies the text
    // during this call, so the caller's string may go away afterwards.
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The length counts the terminating zero but is 0 when there is no log. The extra zeroed
        // byte keeps the buffer a valid, empty string in that case.
        std::vector<char> log(static_cast<size_t>(len) + 1);
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

namespace {
// Defines go right after the #version line.
std::string withDefines(const char* source, const char* defines) {
    std::string s = source;
    // GLSL wants #version before anything but comments and blank space, so the defines go in after
    // the first newline: "#version 330 core" has 17 characters, so they start at index 18. They
    // must end in a newline themselves, or the last one swallows the source line that follows.
    // Line numbers in the driver's log shift by the lines added.
    if (defines && *defines) s.insert(s.find('\n') + 1, defines);
    return s;
}
}  // namespace

// Compiles both stages with the same defines, so one variant name can shape either stage, and
// links them. False means error holds the reason; id_ is assigned only once both stages have
// compiled.
bool Program::build(const char* vertex, const char* fragment, std::string& error,
                    const char* defines) {
    // The temporary string lives until the end of this statement, long enough for compile() to
    // hand it to GL.
    GLuint vs = compile(GL_VERTEX_SHADER, withDefines(vertex, defines).c_str(), error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, withDefines(fragment, defines).c_str(), error);
    if (!fs) {
        // The vertex shader is not attached to a program yet, so nothing else would release it.
        glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Deleting an attached shader only marks it; GL frees it together with the program. Doing this
    // before the link check covers both outcomes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    // Two stages that compile can still fail to link, for instance when an input of the fragment
    // stage has no output of the same type in the vertex stage.
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len) + 1);
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(id_);
        // Cleared so that the destructor does not delete the same name again, which GL may by then
        // have given to another program.
        id_ = 0;
        return false;
    }
    return true;
}

}  // namespace hewn::gl
