// A material: main colour, numeric shader properties, shader keywords and a render queue.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace hewn {

// Blend factors, numbered as materials store them in "_SrcBlend" and "_DstBlend".
enum class BlendFactor {
    Zero = 0,
    One = 1,
    DstColor = 2,
    SrcColor = 3,
    OneMinusDstColor = 4,
    SrcAlpha = 5,
    OneMinusSrcColor = 6,
    DstAlpha = 7,
    OneMinusDstAlpha = 8,
    SrcAlphaSaturate = 9,
    OneMinusSrcAlpha = 10,
};

// Render queues: lower draws first; above kQueueOpaqueLast draws after every opaque object,
// sorted back to front.
constexpr int kQueueShaderDefault = -1;
constexpr int kQueueGeometry = 2000;
constexpr int kQueueAlphaTest = 2450;
constexpr int kQueueOpaqueLast = 2500;
constexpr int kQueueTransparent = 3000;

// How the lit shader reads a material, resolved from its properties and keywords.
struct MaterialState {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::Zero;
    bool zWrite = true;
    bool alphaTest = false;    // "_ALPHATEST_ON": drop fragments below "_Cutoff"
    bool alphaBlend = false;   // "_ALPHABLEND_ON": output straight alpha
    bool premultiply = false;  // "_ALPHAPREMULTIPLY_ON": output colour times alpha
    float cutoff = 0.5f;
    bool unlit = false;
    int queue = kQueueGeometry;
    bool transparentQueue() const { return queue > kQueueOpaqueLast; }
    // Without a blend keyword the shader writes alpha 1, so blending changes nothing.
    bool writesAlpha() const { return alphaBlend || premultiply; }
};

class Material {
  public:
    Material() = default;
    explicit Material(std::string name) : name_(std::move(name)) {}
    // A copy is a material instance: same look, changed independently.
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // "Standard" (lit, the default) or "Unlit".
    const std::string& shader() const { return shader_; }
    void setShader(std::string s);

    // The main colour, "_Color".
    Color color() const { return color_; }
    void setColor(Color c);

    // Numeric properties. Integers are stored as floats, as shaders read them.
    bool hasProperty(std::string_view name) const;
    float getFloat(std::string_view name, float fallback = 0) const;
    void setFloat(std::string_view name, float value);
    int getInt(std::string_view name, int fallback = 0) const;
    void setInt(std::string_view name, int value) { setFloat(name, static_cast<float>(value)); }

    void enableKeyword(std::string_view keyword);
    void disableKeyword(std::string_view keyword);
    bool isKeywordEnabled(std::string_view keyword) const;
    std::span<const std::string> keywords() const { return {keywords_.data(), enabled_}; }

    // The queue it draws in; a stored -1 reads as the shader's own queue.
    int renderQueue() const;
    void setRenderQueue(int queue);
    int storedRenderQueue() const { return queue_; }

    MaterialState state() const;
    // Grows on every change, so that drawing can cache what it derives.
    uint32_t version() const { return version_; }

  private:
    std::string name_;
    std::string shader_ = "Standard";
    Color color_{1, 1, 1, 1};
    std::map<std::string, float, std::less<>> properties_;
    // The enabled keywords in the order they were enabled, then disabled ones kept for their
    // text: a fade turns the same keywords on and off every few frames.
    std::vector<std::string> keywords_;
    size_t enabled_ = 0;
    int queue_ = kQueueShaderDefault;
    uint32_t version_ = 0;
};

using MaterialPtr = std::shared_ptr<Material>;

// Reads a material file's JSON text. On a bad field, returns null and fills `error` with the
// field's name; `source` names the file in the message.
MaterialPtr parseMaterial(std::string_view jsonText, std::string name, std::string_view source,
                          std::string& error);

}  // namespace hewn
