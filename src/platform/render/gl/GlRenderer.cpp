// Frame drawing: gather, cull, shadow pass, opaque and transparent passes, effects, UI.
#include "platform/render/gl/GlRenderer.h"

#include <epoxy/gl.h>  // OpenGL through libepoxy

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawnPoses.h"
#include "platform/render/Light.h"
#include "platform/render/RendererDrawable.h"
#include "platform/render/RendererFrame.h"
#include "platform/render/gl/GlEffects.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlShadowMap.h"
#include "platform/render/gl/GlSurface.h"
#include "platform/render/gl/GlTargets.h"
#include "platform/render/gl/GlUi.h"

namespace hewn {

namespace {

using gl::Instance;

// A point p lies on the inner side when dot(n, p) + d >= 0. The normals are not unit length, which
// does no harm while only signs or equally scaled values are compared.
struct Plane {
    Vec3 n;
    float d;
};

// The six planes of a view-projection's clip volume, pointing inwards.
void frustumPlanes(const Mat4& vp, Plane out[6]) {
    // Matrices are stored by column, so row r is made of every fourth value starting at r.
    auto row = [&](int r) {
        return std::array<float, 4>{vp.m[r], vp.m[4 + r], vp.m[8 + r], vp.m[12 + r]};
    };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto make = [](std::array<float, 4> a, std::array<float, 4> b, float s) {
        return Plane{{a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]}, a[3] + s * b[3]};
    };
    // OpenGL keeps a point when -w <= x, y, z <= w. Each bound becomes a plane: w + x >= 0 is the
    // fourth row plus the first, w - x >= 0 the fourth minus the first, and so on for y and z.
    out[0] = make(r3, r0, 1);
    out[1] = make(r3, r0, -1);
    out[2] = make(r3, r1, 1);
    out[3] = make(r3, r1, -1);
    out[4] = make(r3, r2, 1);
    out[5] = make(r3, r2, -1);
}

// Rejects a box only when it lies wholly behind one plane; r is how far the box reaches along that
// plane's normal. For n = (1, 0, 0), d = 5 and a reach of 1, a centre at x = -7 gives -2 < -1 and
// is culled, while x = -5.5 gives -0.5 and stays. A box near a corner of the volume may pass
// although it is outside, which costs a draw but loses nothing.
bool boxVisible(const Plane planes[6], const Bounds& b) {
    Vec3 c = b.center(), e = b.extents();
    for (int i = 0; i < 6; ++i) {
        const Plane& p = planes[i];
        float r = std::fabs(p.n.x) * e.x + std::fabs(p.n.y) * e.y + std::fabs(p.n.z) * e.z;
        if (dot(p.n, c) + p.d < -r) return false;
    }
    return true;
}

GLenum glBlend(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate:
            return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
    }
    // Reached only by a value outside the enum, which a cast from the packed key could produce.
    return GL_ONE;
}

// The box a caster's shadow can fall in: the caster swept along the light until it is
// kShadowDrop below its base. A caster whose sweep misses the view darkens nothing seen.
constexpr float kShadowDrop = 10;
Bounds shadowSweep(const Bounds& b, Vec3 lightDir) {
    float down = std::max(-lightDir.y, 0.1f);
    Vec3 d = lightDir * ((b.max.y - b.min.y + kShadowDrop) / down);
    Bounds s = b;
    s.min = {std::min(b.min.x, b.min.x + d.x), std::min(b.min.y, b.min.y + d.y),
             std::min(b.min.z, b.min.z + d.z)};
    s.max = {std::max(b.max.x, b.max.x + d.x), std::max(b.max.y, b.max.y + d.y),
             std::max(b.max.z, b.max.z + d.z)};
    return s;
}

// The sign of the determinant of the upper 3x3: a scale of (-1, 1, 1) gives a negative value and
// turns the winding round, while two negative axes cancel out.
bool mirrored(const Mat4& m) {
    Vec3 x{m.m[0], m.m[1], m.m[2]}, y{m.m[4], m.m[5], m.m[6]}, z{m.m[8], m.m[9], m.m[10]};
    return dot(cross(x, y), z) < 0;
}

// A drawn item after culling, with what sorting and batching need.
struct Visible {
    // Points into frame.meshItems, so it holds only until the next gather() clears that list.
    const MeshDrawItem* item;
    float depth;     // along the camera's forward axis
    uint32_t blend;  // src, dst, z-write and winding packed
};

// Bits 0 to 3 hold the source factor, 4 to 7 the destination factor and 8 the depth write; the
// flags start above them at bit 9. applyBlend and drawBatches unpack the same layout.
constexpr uint32_t kFlipBit = 1u << 9;     // mirrored: front faces wind the other way
constexpr uint32_t kCutoutBit = 1u << 10;  // alpha-tested: the program that may discard
constexpr uint32_t kPatchBit = 1u << 11;   // the ground's patches
constexpr uint32_t kUnlitBit = 1u << 12;
constexpr uint32_t kGlossyBit = 1u << 13;

// Items with equal keys can share a draw as far as state goes. Each factor must fit in 4 bits and
// zWrite must be 0 or 1, or they would spill into their neighbours. Gloss is dropped for unlit
// materials, so that it does not split their batches or call for another program variant.
uint32_t blendKey(const MaterialState& s, bool flip, bool patches, bool glossy) {
    return static_cast<uint32_t>(s.src) | (static_cast<uint32_t>(s.dst) << 4) |
           (static_cast<uint32_t>(s.zWrite) << 8) | (flip ? kFlipBit : 0) |
           (s.alphaTest ? kCutoutBit : 0) | (patches ? kPatchBit : 0) | (s.unlit ? kUnlitBit : 0) |
           (glossy && !s.unlit ? kGlossyBit : 0);
}

Instance toInstance(const MeshDrawItem& it) {
    Instance in;
    std::memcpy(in.model, it.model.m, sizeof(in.model));
    in.color[0] = it.color.r;
    in.color[1] = it.color.g;
    in.color[2] = it.color.b;
    in.color[3] = it.color.a;
    const MaterialState& s = it.state;
    // A cutoff of -1 means no alpha test.
    in.params[0] = s.alphaTest ? s.cutoff : -1.0f;
    // Alpha mode: 0 opaque, 1 blended, 2 premultiplied; premultiply wins when both are set.
    in.params[1] = s.premultiply ? 2.0f : (s.alphaBlend ? 1.0f : 0.0f);
    in.params[2] = std::clamp(it.glossiness, 0.0f, 1.0f);
    // The flags are distinct powers of two added as floats: a shadowed, unlit item carries 1 + 2 =
    // 3.
    in.params[3] =
        (it.receiveShadows ? gl::kFlagReceiveShadows : 0) + (s.unlit ? gl::kFlagUnlit : 0);
    in.extra[0] = it.patches;
    in.extra[1] = in.extra[2] = in.extra[3] = 0;
    return in;
}

// A run of instances drawn with one call.
struct Batch {
    MeshPtr mesh;
    int submesh;
    uint32_t blend;
    bool dither;  // shadow pass: see-through or alpha-tested casters
    // Index into Impl::instances, not a byte offset. Sorting batches leaves the instances where
    // they are, so this alone ties a batch to its data.
    size_t first;
    int count;
    int queue;
    float nearest;  // depth of its first (nearest) instance
};

}  // namespace

// Holds the GL state and the lists reused from frame to frame. drawFrame gathers the scene's items
// into frame, and drawWorld culls them into three sorted lists, cuts those into batches over one
// shared instance buffer, and draws the shadow map, the opaque and transparent items and the
// effects. The UI goes on top before the targets are resolved. The surface is declared ahead of
// the GL members, so it is destroyed after them and their context still exists when they release
// their objects.
struct GlRenderer::Impl {
    Engine& engine;
    std::unique_ptr<GlSurface> surface;
    RenderOptions options;
    RenderStats stats;
    bool ready = false;

    MeshLibrary meshes;
    RendererFrame frame;
    gl::GlMeshCache gpuMeshes;
    gl::GlTargets targets;
    gl::GlShadowMap shadowMap;
    gl::GlEffects effects;
    gl::GlUi ui;
    // Lit program variants, built when first drawn with: bit 0 shadows, 1 ground patches,
    // 2 alpha test, 3 unlit, 4 glossy.
    static constexpr int kVariants = 32;
    std::array<std::unique_ptr<gl::Program>, kVariants> lit;
    // Starts at 0, while drawWorld raises frameNumber to 1 before the first draw, so a new variant
    // is never taken as already set.
    std::array<uint64_t, kVariants> litUniformsFrame{};  // the frame their uniforms were set for
    uint64_t frameNumber = 0;
    gl::Program shadow, shadowDither;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;

    std::vector<RendererDrawable*> drawables;
    DrawnPoses drawn;
    // Compared with the main camera each frame, so that tracking is asked for again only when it
    // changes.
    Ref<Component> trackedCamera;  // the camera the step motion follows for us
    std::vector<Visible> opaque, transparent, casters;
    std::vector<Instance> instances;
    std::vector<Batch> batches;

    // The baseline's copy of one frame: its casters and visible items grouped by mesh and
    // submesh, with their instances uploaded once, and what the lit programs read.
    struct Recorded {
        struct Group {
            MeshPtr mesh;
            int submesh = 0;
            size_t first = 0;
            int count = 0;
        };
        bool ready = false;
        std::vector<Group> casters, visible;
        bool shadows = false;
        gl::ShadowView sv;
        Color clear;
        int uiW = 1, uiH = 1;
        GLuint vbo = 0;
    } recorded;
    bool recordNext = false;

    Impl(Engine& e, std::unique_ptr<GlSurface> s, RenderOptions o)
        : engine(e),
          surface(std::move(s)),
          options(o),
          meshes(e.resources().roots(), e.log()),
          frame(meshes, 0) {}

    // The context is made current first because these deletes, and the member destructors that run
    // after this body, act on whichever context is current.
    ~Impl() {
        if (surface) surface->makeCurrent();
        if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
        if (recorded.vbo) glDeleteBuffers(1, &recorded.vbo);
    }

    // Nothing here works without a current context, so that comes first. litProgram logs its own
    // failure; the others leave their message in error, and the first to fail ends the chain. The
    // settings come last as they ask the driver for its name.
    bool init() {
        if (!surface->makeCurrent()) {
            engine.log().error("renderer: cannot make the GL context current");
            return false;
        }
        std::string error;
        // The plainest variant proves the sources compile.
        if (!litProgram(0)) return false;
        if (!shadow.build(gl::kShadowVertex, gl::kShadowFragment, error) ||
            !shadowDither.build(gl::kShadowVertex, gl::kShadowDitherFragment, error) ||
            !effects.init(error) || !ui.init(engine, error)) {
            engine.log().error("renderer: " + error);
            return false;
        }
        glGenBuffers(1, &instanceVbo);
        chooseAutomaticSettings();
        return true;
    }

    // Returns the program for a set of variant bits, building it on first use. Variant 5 is bits 0
    // and 2, so its source starts with defines for SHADOWS and ALPHA_TEST. The order of kDefines
    // must match the bits drawBatches puts together. A failed build is not stored: null comes
    // back, and the next request tries and logs again.
    gl::Program* litProgram(int variant) {
        auto& p = lit[static_cast<size_t>(variant)];
        if (p) return p.get();
        static constexpr const char* kDefines[] = {"SHADOWS", "PATCHES", "ALPHA_TEST", "UNLIT",
                                                   "GLOSSY"};
        std::string defines;
        for (int bit = 0; bit < 5; ++bit)
            if (variant & (1 << bit)) defines += std::string("#define ") + kDefines[bit] + "\n";
        auto built = std::make_unique<gl::Program>();
        std::string error;
        if (!built->build(gl::kLitVertex, gl::kLitFragment, error, defines.c_str())) {
            engine.log().error("renderer: lit shader " + defines + ": " + error);
            return nullptr;
        }
        p = std::move(built);
        return p.get();
    }

    // Fills in only settings left at 0 or below; a value given by the caller stays. A software
    // rasteriser, known by its name, gets no multisampling and a 1024 shadow map, anything else 4
    // samples and 2048. A driver that gives no name counts as hardware.
    void chooseAutomaticSettings() {
        const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        std::string renderer = name ? name : "";
        bool software = renderer.find("llvmpipe") != std::string::npos ||
                        renderer.find("softpipe") != std::string::npos ||
                        renderer.find("SwiftShader") != std::string::npos;
        if (options.msaaSamples <= 0) options.msaaSamples = software ? 1 : 4;
        if (options.shadowMapSize <= 0) options.shadowMapSize = software ? 1024 : 2048;
    }

    void gather() {
        frame.clear(engine.time().time);
        drawn.prepare(engine);
        // The scene's per-type lists: no walk over every component, no cast per component.
        engine.scene().findObjectsOfType(drawables);
        for (RendererDrawable* d : drawables) {
            // An index, not a pointer, because submit may make meshItems grow and move. Everything
            // from here to the end of the list belongs to this drawable.
            const size_t first = frame.meshItems.size();
            d->submit(frame);
            // What the last physics step moved is drawn part of the way back, between steps.
            if (drawn.empty()) continue;
            if (const StepMotion::Correction* c = drawn.of(d->transform()))
                for (size_t i = first; i < frame.meshItems.size(); ++i)
                    frame.meshItems[i].model = c->matrix * frame.meshItems[i].model;
        }
        stats.meshItems = static_cast<int>(frame.meshItems.size());
        stats.particles = static_cast<int>(frame.particles.size());
        stats.trails = static_cast<int>(frame.trails.size());
    }

    void cull(const Mat4& viewProj, Vec3 camPos, Vec3 camForward, const Plane* shadowPlanes,
              Vec3 lightDir) {
        // These are the camera's planes; shadowPlanes are the light's, and null when there are no
        // shadows, which leaves casters empty.
        Plane planes[6];
        frustumPlanes(viewProj, planes);
        opaque.clear();
        transparent.clear();
        casters.clear();
        for (const MeshDrawItem& it : frame.meshItems) {
            // World-space box, shared by the shadow and view tests. The caster test runs before
            // the view test can skip the item, because something off screen may still throw its
            // shadow into the picture.
            Bounds b = it.mesh->bounds.transformed(it.model);
            uint32_t key =
                blendKey(it.state, mirrored(it.model), it.patches > 0, it.glossiness > 0);
            // In the light's box, and throwing its shadow into the view.
            if (shadowPlanes && it.castShadows && boxVisible(shadowPlanes, b) &&
                boxVisible(planes, shadowSweep(b, lightDir)))
                casters.push_back({&it, 0, key});
            if (!boxVisible(planes, b)) continue;
            Visible v{&it, dot(b.center() - camPos, camForward), key};
            (it.state.transparentQueue() ? transparent : opaque).push_back(v);
        }
        // Opaque: by queue, then by what can share a draw, nearest first inside a draw.
        std::sort(opaque.begin(), opaque.end(), [](const Visible& a, const Visible& b) {
            const MeshDrawItem &x = *a.item, &y = *b.item;
            if (x.state.queue != y.state.queue) return x.state.queue < y.state.queue;
            // Comparing addresses gives no meaningful order, but it brings equal meshes together,
            // which is all that batching needs.
            if (x.mesh != y.mesh) return x.mesh.get() < y.mesh.get();
            if (x.submesh != y.submesh) return x.submesh < y.submesh;
            if (a.blend != b.blend) return a.blend < b.blend;
            // Puts the nearest item first in each run, which batch() relies on when it takes the
            // first depth as Batch::nearest.
            return a.depth < b.depth;
        });
        // Transparent: by queue, then farthest first.
        std::stable_sort(transparent.begin(), transparent.end(),
                         [](const Visible& a, const Visible& b) {
                             if (a.item->state.queue != b.item->state.queue)
                                 return a.item->state.queue < b.item->state.queue;
                             // Blending needs what lies behind to be drawn first. The sort is
                             // stable, so items at equal depth keep the order they were submitted
                             // in and do not flicker between frames.
                             return a.depth > b.depth;
                         });
        std::sort(casters.begin(), casters.end(), [](const Visible& a, const Visible& b) {
            const MeshDrawItem &x = *a.item, &y = *b.item;
            if (x.mesh != y.mesh) return x.mesh.get() < y.mesh.get();
            // Flip and dither are not sorted by, so they can split a run of casters into more
            // batches.
            return x.submesh < y.submesh;
        });
        stats.drawnItems = static_cast<int>(opaque.size() + transparent.size());
        stats.transparentItems = static_cast<int>(transparent.size());
        stats.shadowCasters = static_cast<int>(casters.size());
    }

    static bool castsDithered(const MeshDrawItem& it) {
        // True for cutouts and for transparent items that write alpha; a transparent item without
        // alpha casts a full shadow.
        return it.state.alphaTest || (it.state.transparentQueue() && it.state.writesAlpha());
    }

    // Appends instances for a sorted list and cuts it into batches of consecutive equals.
    void batch(const std::vector<Visible>& list, bool forShadow) {
        for (const Visible& v : list) {
            const MeshDrawItem& it = *v.item;
            bool dither = forShadow && castsDithered(it);
            // Blend factors and depth writes mean nothing in the shadow map, so only the winding
            // separates casters there.
            uint32_t key = forShadow ? (v.blend & kFlipBit) : v.blend;
            if (!batches.empty()) {
                Batch& b = batches.back();
                // The last condition matters once the opaque batches have been re-sorted:
                // batches.back() may then cover instances from the middle of the array. With first
                // 10 and count 3, a new instance at index 20 cannot join, since 13 is not 20,
                // although mesh and state agree.
                if (b.mesh == it.mesh && b.submesh == it.submesh && b.blend == key &&
                    b.dither == dither &&
                    b.first + static_cast<size_t>(b.count) == instances.size()) {
                    ++b.count;
                    instances.push_back(toInstance(it));
                    continue;
                }
            }
            batches.push_back(
                {it.mesh, it.submesh, key, dither, instances.size(), 1, it.state.queue, v.depth});
            instances.push_back(toInstance(it));
        }
    }

    void uploadInstances() {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        size_t bytes = instances.size() * sizeof(Instance);
        if (bytes > instanceCapacity) {
            // At least doubles, so a slowly growing scene does not need new room each frame: from
            // 1000 bytes, a need of 1200 gives 2000.
            instanceCapacity = std::max(bytes, instanceCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr,
                         GL_STREAM_DRAW);
        } else {
            // Orphan the old storage so the driver need not wait for the last frame.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr,
                         GL_STREAM_DRAW);
        }
        if (bytes)
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    }

    void applyBlend(uint32_t key) {
        auto src = static_cast<BlendFactor>(key & 15),
             dst = static_cast<BlendFactor>((key >> 4) & 15);
        // Source times one plus destination times zero is a plain overwrite, so blending can be
        // off.
        if (src == BlendFactor::One && dst == BlendFactor::Zero) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(glBlend(src), glBlend(dst));
        }
        glDepthMask((key >> 8) & 1 ? GL_TRUE : GL_FALSE);
        glFrontFace(key & kFlipBit ? GL_CW : GL_CCW);
    }

    // Draws batches [from, to) and adds the number of calls made. Relies on the caller for the
    // framebuffer, depth test and culling, and, in the shadow pass, for the light matrix in both
    // shadow programs. Outside it, litFrame must already be filled.
    void drawBatches(size_t from, size_t to, bool shadowPass, bool shadowsOn, int& calls) {
        const gl::Program* current = nullptr;
        for (size_t i = from; i < to; ++i) {
            const Batch& b = batches[i];
            if (shadowPass) {
                const gl::Program* p = b.dither ? &shadowDither : &shadow;
                if (p != current) {
                    p->use();
                    current = p;
                }
                glFrontFace(b.blend & kFlipBit ? GL_CW : GL_CCW);
            } else {
                // Translates key bits into variant bits: a cutout with shadows on gives 1 | 4 = 5.
                // The shadow bit is the same for the whole pass and comes from the light, not from
                // the material.
                int variant = (shadowsOn ? 1 : 0) | (b.blend & kPatchBit ? 2 : 0) |
                              (b.blend & kCutoutBit ? 4 : 0) | (b.blend & kUnlitBit ? 8 : 0) |
                              (b.blend & kGlossyBit ? 16 : 0);
                const gl::Program* p = litProgram(variant);
                // A variant that does not build loses its own batches; the rest of the frame is
                // still drawn.
                if (!p) continue;
                if (p != current) {
                    // Uniform values stay with their program, so once per variant and frame is
                    // enough, however often the batches switch between programs.
                    if (litUniformsFrame[static_cast<size_t>(variant)] != frameNumber) {
                        setLitUniforms(*p, litFrame);
                        litUniformsFrame[static_cast<size_t>(variant)] = frameNumber;
                    }
                    p->use();
                    current = p;
                }
                applyBlend(b.blend);
            }
            // OpenGL 3.3 has no draw call with a base instance, so the instance attributes are
            // pointed at b.first for each batch.
            gpuMeshes.bind(b.mesh, instanceVbo, b.first, shadowPass);
            gpuMeshes.draw(b.mesh, b.submesh, b.count);
            ++calls;
        }
    }

    struct LightSetup {
        Vec3 dir;
        Vec3 color;
        Vec3 sky, ground;
        bool shadows = false;
        float strength = 0, softness = 1, distance = 45;
    };

    // Turns the scene's main light into values the shaders and the shadow fit can use as they are:
    // strength within 0 to 1, softness not negative, distance at least 1. Shadows need the light,
    // the options and a positive intensity to agree.
    LightSetup lightSetup() {
        LightSetup l;
        if (Light* light = Light::main(engine.scene())) {
            l.dir = light->direction();
            Color c = light->color;
            l.color = Vec3{c.r, c.g, c.b} * light->intensity;
            l.sky = {light->ambientSky.r, light->ambientSky.g, light->ambientSky.b};
            l.ground = {light->ambientGround.r, light->ambientGround.g, light->ambientGround.b};
            l.shadows = light->shadows && options.shadows && light->intensity > 0;
            l.strength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
            l.softness = std::max(light->shadowSoftness, 0.0f);
            l.distance = std::max(light->shadowDistance, 1.0f);
        } else {
            // No light in the scene: an even sky light, so that something still shows.
            l.dir = Quat::euler({50, -30, 0}) * Vec3::forward();
            l.color = {0.35f, 0.35f, 0.35f};
            l.sky = {0.75f, 0.78f, 0.82f};
            l.ground = {0.55f, 0.55f, 0.55f};
        }
        return l;
    }

    // Does nothing unless init succeeded and the context can be made current. Without a camera the
    // picture is just the clear colour and the UI.
    void drawFrame() {
        if (!ready || !surface->makeCurrent()) return;
        stats = {};
        int w = surface->width(), h = surface->height();
        targets.ensure(w, h, options.msaaSamples, surface->defaultFramebuffer());
        Camera* cam = Camera::main(engine.scene());
        // The camera is drawn between steps too: a follow that moves it in the physics ticks
        // would otherwise shake the whole world at 10 Hz.
        if (cam && trackedCamera.get() != cam) {
            engine.stepMotion().track(*cam);
            trackedCamera = cam->ref();
        }
        gather();

        Color clear = cam ? cam->backgroundColor : Color{0.53f, 0.78f, 0.95f, 1};
        glBindFramebuffer(GL_FRAMEBUFFER, targets.drawBuffer());
        glViewport(0, 0, w, h);
        // glClear respects the depth mask, so with writes off the old depth would stay. The shadow
        // pass relies on this setting too.
        glDepthMask(GL_TRUE);
        glClearColor(clear.r, clear.g, clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (cam) drawWorld(*cam, w, h, clear);
        // UI positions are the engine's screen pixels, stretched onto the picture.
        if (options.drawUi)
            stats.uiQuads = ui.draw(engine, std::max(engine.screenWidth(), 1),
                                    std::max(engine.screenHeight(), 1));
        targets.resolve();
        // Marked ready only now, after ui.draw has built the quads that the baseline draws again.
        if (recordNext) {
            recordNext = false;
            recorded.ready = true;
            recorded.clear = clear;
            recorded.uiW = std::max(engine.screenWidth(), 1);
            recorded.uiH = std::max(engine.screenHeight(), 1);
        }
    }

    // Copies what this frame draws, each (mesh, submesh) once per pass.
    void record(const LightSetup& light, const gl::ShadowView& sv) {
        // Must run after cull() in the same frame, as it reads the culled lists, whose items point
        // into frame.meshItems. Casters and visible items share this one array and so one buffer.
        std::vector<Instance> all;
        auto group = [&](const std::vector<Visible>& from, std::vector<Recorded::Group>& to) {
            // Regroups by mesh and submesh alone, ignoring blend state and depth order, so five
            // items of two meshes, three and two, become two groups of 3 and 2 instances.
            std::map<std::pair<const Mesh*, int>, std::vector<const MeshDrawItem*>> byMesh;
            for (const Visible& v : from)
                byMesh[{v.item->mesh.get(), v.item->submesh}].push_back(v.item);
            to.clear();
            for (auto& [key, items] : byMesh) {
                // all.size() is read before this group's instances are appended, so it is the
                // index of its first one.
                to.push_back(
                    {items.front()->mesh, key.second, all.size(), static_cast<int>(items.size())});
                for (const MeshDrawItem* it : items) all.push_back(toInstance(*it));
            }
        };
        group(casters, recorded.casters);
        std::vector<Visible> seen = opaque;
        seen.insert(seen.end(), transparent.begin(), transparent.end());
        group(seen, recorded.visible);
        recorded.shadows = light.shadows;
        recorded.sv = sv;
        if (!recorded.vbo) glGenBuffers(1, &recorded.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, recorded.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Instance)),
                     all.data(), GL_STATIC_DRAW);
    }

    // The recorded frame drawn bare: no gather, culling, sorting or instance upload, one
    // instanced draw per mesh in each pass with one program, the UI's quads drawn again as
    // they were built. The same targets, shadow map and multisampling as the renderer's.
    void drawBaseline() {
        // Needs a frame drawn after recordNextFrame(). The lit uniforms come from litFrame, which
        // the latest drawWorld filled in, so a frame drawn in between changes the camera and light
        // used here.
        if (!ready || !recorded.ready || !surface->makeCurrent()) return;
        int w = surface->width(), h = surface->height();
        targets.ensure(w, h, options.msaaSamples, surface->defaultFramebuffer());
        glBindFramebuffer(GL_FRAMEBUFFER, targets.drawBuffer());
        glViewport(0, 0, w, h);
        glDepthMask(GL_TRUE);
        glClearColor(recorded.clear.r, recorded.clear.g, recorded.clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glDisable(GL_BLEND);
        if (recorded.shadows) {
            shadowMap.begin();
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 2.0f);
            shadow.use();
            glUniformMatrix4fv(shadow.uniform("uLightViewProj"), 1, GL_FALSE,
                               recorded.sv.viewProj.m);
            for (const auto& g : recorded.casters) {
                gpuMeshes.bind(g.mesh, recorded.vbo, g.first, true);
                gpuMeshes.draw(g.mesh, g.submesh, g.count);
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
            glBindFramebuffer(GL_FRAMEBUFFER, targets.drawBuffer());
            glViewport(0, 0, w, h);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowMap.texture());
        // Variant 1 or 0 stands in for all materials: no patches, alpha test, unlit or glossy code
        // runs here.
        if (gl::Program* p = litProgram(recorded.shadows ? 1 : 0)) {
            // Set without touching litUniformsFrame; the next drawWorld raises frameNumber and so
            // sets them again anyway.
            setLitUniforms(*p, litFrame);
            for (const auto& g : recorded.visible) {
                gpuMeshes.bind(g.mesh, recorded.vbo, g.first, false);
                gpuMeshes.draw(g.mesh, g.submesh, g.count);
            }
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(0);
        if (options.drawUi) ui.redraw(recorded.uiW, recorded.uiH);
        targets.resolve();
        // Waits until the GPU is done, so that time measured around this call includes its work.
        glFinish();
    }

    // What every lit program reads this frame.
    struct LitFrame {
        Mat4 viewProj;
        gl::ShadowView sv;
        LightSetup light;
        Vec3 camPos;
        Color fog;
        float far = 1000;
    } litFrame;

    static void setLitUniforms(const gl::Program& p, const LitFrame& f) {
        const Mat4& viewProj = f.viewProj;
        const gl::ShadowView& sv = f.sv;
        const LightSetup& light = f.light;
        Vec3 camPos = f.camPos;
        Color fog = f.fog;
        float far = f.far;
        p.use();
        glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
        glUniformMatrix4fv(p.uniform("uLightViewProj"), 1, GL_FALSE, sv.viewProj.m);
        glUniform3f(p.uniform("uLightDir"), light.dir.x, light.dir.y, light.dir.z);
        glUniform3f(p.uniform("uLightColor"), light.color.x, light.color.y, light.color.z);
        glUniform3f(p.uniform("uSky"), light.sky.x, light.sky.y, light.sky.z);
        glUniform3f(p.uniform("uGround"), light.ground.x, light.ground.y, light.ground.z);
        glUniform3f(p.uniform("uCameraPos"), camPos.x, camPos.y, camPos.z);
        glUniform1f(p.uniform("uShadowStrength"), light.strength);
        glUniform2f(p.uniform("uShadowTexel"), sv.texel, sv.texel);
        glUniform1f(p.uniform("uShadowSoftness"), light.softness);
        glUniform3f(p.uniform("uFogColor"), fog.r, fog.g, fog.b);
        // Both distances shrink with the far plane: a far of 1000 gives 60 and 160, a far of 50
        // gives 30 and 50.
        glUniform2f(p.uniform("uFog"), std::min(60.0f, far * 0.6f), std::min(160.0f, far));
        // Texture unit 0, where drawWorld and drawBaseline bind the shadow map.
        glUniform1i(p.uniform("uShadowMap"), 0);
    }

    void drawWorld(Camera& cam, int w, int h, Color fog) {
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        // The camera's pose is taken from drawn, like the corrections in gather(), so that camera
        // and moving objects agree about the moment shown between two physics steps.
        Vec3 camPos = drawn.position(cam.transform());
        Quat camRot = drawn.rotation(cam.transform());
        Mat4 view = viewMatrix(camPos, camRot);
        // The view matrix is applied first, then the projection.
        Mat4 viewProj = cam.projectionMatrix(aspect) * view;
        Vec3 forward = camRot * Vec3::forward();
        LightSetup light = lightSetup();

        gl::ShadowView sv;
        Plane shadowPlanes[6];
        if (light.shadows) {
            // The same limits as in shadowMap.ensure below; the fit must assume the size the map
            // really gets.
            int size = std::clamp(options.shadowMapSize, 256, 8192);
            // Fits the light's box to the part of the view that can show shadows, ending at the
            // shadow distance or the far plane, whichever is nearer.
            sv = gl::GlShadowMap::fit(camPos, camRot, cam.verticalFieldOfView(aspect), aspect,
                                      std::max(cam.nearClipPlane, 0.01f),
                                      std::min(light.distance, cam.farClipPlane), light.dir, size);
            frustumPlanes(sv.viewProj, shadowPlanes);
        }
        // shadowPlanes is filled in only when there are shadows, hence the null otherwise.
        cull(viewProj, camPos, forward, light.shadows ? shadowPlanes : nullptr, light.dir);
        if (recordNext) record(light, sv);

        // All passes share one instance array and one upload. Batches are appended in pass order:
        // casters up to shadowEnd, opaque up to opaqueEnd, then transparent.
        instances.clear();
        batches.clear();
        batch(casters, true);
        size_t shadowEnd = batches.size();
        batch(opaque, false);
        size_t opaqueEnd = batches.size();
        // Nearest batches first, so that what they hide (the ground) fails the depth test early.
        std::stable_sort(batches.begin() + static_cast<std::ptrdiff_t>(shadowEnd),
                         batches.begin() + static_cast<std::ptrdiff_t>(opaqueEnd),
                         [](const Batch& a, const Batch& b) {
                             // The queue still decides first; depth only orders batches within a
                             // queue.
                             return a.queue != b.queue ? a.queue < b.queue : a.nearest < b.nearest;
                         });
        batch(transparent, false);
        uploadInstances();

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        if (light.shadows) {
            shadowMap.ensure(std::clamp(options.shadowMapSize, 256, 8192));
            shadowMap.begin();
            // Only faces towards the sun can be the nearest to it.
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glDisable(GL_BLEND);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes the stored depth slightly away from the light, so that lit surfaces do not
            // shadow themselves in speckles.
            glPolygonOffset(1.5f, 2.0f);
            shadow.use();
            // glUniform writes to the program in use, and drawBatches switches between these two
            // without setting the matrix, so both get it here.
            glUniformMatrix4fv(shadow.uniform("uLightViewProj"), 1, GL_FALSE, sv.viewProj.m);
            shadowDither.use();
            glUniformMatrix4fv(shadowDither.uniform("uLightViewProj"), 1, GL_FALSE, sv.viewProj.m);
            drawBatches(0, shadowEnd, true, true, stats.shadowDrawCalls);
            glDisable(GL_POLYGON_OFFSET_FILL);
        } else {
            // The lit shader samples the map either way.
            shadowMap.ensure(shadowMap.size() ? shadowMap.size() : 256);
        }
        // The shadow pass drew into its own map, so the scene's framebuffer and viewport are set
        // again.
        glBindFramebuffer(GL_FRAMEBUFFER, targets.drawBuffer());
        glViewport(0, 0, w, h);

        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowMap.texture());
        // Makes every entry of litUniformsFrame out of date, so each variant takes the new
        // litFrame when first used. Both lines must come before the lit drawBatches calls.
        ++frameNumber;
        litFrame = {viewProj, sv, light, camPos, fog, cam.farClipPlane};

        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        drawBatches(shadowEnd, opaqueEnd, false, light.shadows, stats.drawCalls);
        // Transparent batches keep the back-to-front order from cull(); sorting them like the
        // opaque ones would blend them wrongly.
        drawBatches(opaqueEnd, batches.size(), false, light.shadows, stats.drawCalls);
        // The last batch may have been a mirrored one and left the winding reversed.
        glFrontFace(GL_CCW);

        // Effects: blended, depth-tested, not writing depth, both sides.
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        gl::EffectView ev{viewProj, camPos,   camRot * Vec3::right(), camRot * Vec3::up(),
                          forward,  light.dir};
        stats.drawCalls += effects.drawParticles(frame.particles, ev);
        stats.drawCalls += effects.drawTrails(frame.trails, ev);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        // With no vertex array bound, later buffer bindings cannot alter a mesh's array by
        // accident.
        glBindVertexArray(0);
    }
};

GlRenderer::GlRenderer(Engine& engine, std::unique_ptr<GlSurface> surface, RenderOptions options)
    : Renderer(engine), impl_(std::make_unique<Impl>(engine, std::move(surface), options)) {
    // A failed init leaves a complete object whose ready() is false: drawFrame and drawBaseline
    // then return at once and readPixels gives nothing.
    impl_->ready = impl_->init();
}

// Defined here, where Impl is a complete type, as unique_ptr needs that to delete it.
GlRenderer::~GlRenderer() = default;

int GlRenderer::width() const {
    return impl_->surface->width();
}
int GlRenderer::height() const {
    return impl_->surface->height();
}
void GlRenderer::drawFrame() {
    impl_->drawFrame();
}
bool GlRenderer::ready() const {
    return impl_->ready;
}

// Returns the picture the targets hold from earlier drawing and draws nothing itself; empty when
// the renderer is not ready or the context cannot be made current.
std::vector<uint8_t> GlRenderer::readPixels() {
    if (!impl_->ready || !impl_->surface->makeCurrent()) return {};
    return impl_->targets.read();
}

void GlRenderer::finish() {
    if (impl_->surface->makeCurrent()) glFinish();
}

// The caller may change these between frames, and the next frame reads them. The automatic choices
// were made once in init, so a shadow size set to 0 later is not chosen again but raised to 256.
RenderOptions& GlRenderer::options() {
    return impl_->options;
}
// A copy of the counts from the last drawFrame, which resets them at its start; drawBaseline adds
// nothing to them.
RenderStats GlRenderer::stats() const {
    return impl_->stats;
}

// Only sets a flag; the copy is made during the next drawFrame, which clears it again.
void GlRenderer::recordNextFrame() {
    impl_->recordNext = true;
}

void GlRenderer::drawBaseline() {
    impl_->drawBaseline();
}

}  // namespace hewn
