#pragma once
// A material: a main colour and texture plus named properties. The names the engine itself reads:
//   "_Color"  the main colour (same as Color())
//   "_Alpha"  multiplies the alpha of everything drawn with the material (1 when absent)
//   "_BaseMap" / "_MainTex"  the main texture (same as MainTexture())
// Other properties are kept for game code and for the backend. Materials are shared by pointer:
// changing one changes every renderer using it; Clone() makes an own copy.
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <string>

namespace pg {

class Material {
public:
    static std::shared_ptr<Material> Create(Color color = colors::White, TexturePtr texture = nullptr);
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    const TexturePtr& MainTexture() const { return texture_; }
    void SetMainTexture(TexturePtr t) { texture_ = std::move(t); }

    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name, float fallback = 0) const;
    bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
    void SetColor(const std::string& name, Color value);
    Color GetColor(const std::string& name, Color fallback = colors::White) const;
    void SetTexture(const std::string& name, TexturePtr texture);
    TexturePtr GetTexture(const std::string& name) const;

    // Main colour with "_Alpha" applied: what the draw list multiplies vertex colours by.
    Color Tint() const;

private:
    Color color_ = colors::White;
    TexturePtr texture_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, TexturePtr> textures_;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace pg
