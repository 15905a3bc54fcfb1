/*
 * Keeps the main colour and texture in their own fields and sends the reserved names to them, so a
 * value set by name and one set directly are the same value. Other names go to one map per type,
 * where a name never set reads as the fallback, or null for a texture.
 */
#include "engine/render/Material.h"

namespace pg {

std::shared_ptr<Material> Material::Create(Color color, TexturePtr texture) {
    auto m = std::make_shared<Material>();
    m->color_ = color;
    m->texture_ = std::move(texture);
    return m;
}

void Material::SetFloat(const std::string& name, float value) { floats_[name] = value; }

float Material::GetFloat(const std::string& name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

void Material::SetColor(const std::string& name, Color value) {
    if (name == "_Color") color_ = value;
    else colors_[name] = value;
}

// The fallback plays no part for "_Color", which has a value from construction on.
Color Material::GetColor(const std::string& name, Color fallback) const {
    if (name == "_Color") return color_;
    auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
}

void Material::SetTexture(const std::string& name, TexturePtr texture) {
    if (name == "_BaseMap" || name == "_MainTex") texture_ = std::move(texture);
    else textures_[name] = std::move(texture);
}

TexturePtr Material::GetTexture(const std::string& name) const {
    if (name == "_BaseMap" || name == "_MainTex") return texture_;
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

// Scales a copy, so repeated calls don't compound: alpha 0.5 with "_Alpha" 0.5 gives 0.25 each
// time.
Color Material::Tint() const {
    Color c = color_;
    c.a *= GetFloat("_Alpha", 1.0f);
    return c;
}

} // namespace pg
