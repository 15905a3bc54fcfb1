#pragma once
// Draws the engine's draw lists with an SDL_Renderer: each command's own vertices through
// SDL_RenderGeometry (the engine has already projected them to pixels), text runs as glyph
// quads from SdlFonts' atlas,
// off-screen passes into target textures that ReadPixels reads back. The screen is cleared once a
// frame. Engine textures are uploaded on first use and again, by the changed rectangle, when their
// version changes. Rows are flipped on upload (SDL's first row is the top) and v with them, which
// also keeps SDL's software renderer on its copy path for plain quads; commands the engine marks
// opaque are drawn without blending. Every SDL call is checked: a failure is logged once per kind
// with SDL's reason and counted.
#include "engine/render/RenderDevice.h"
#include "base/Image.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pg::backend {

class SdlFonts;

class SdlRenderDevice : public RenderDevice {
public:
    SdlRenderDevice(SDL_Renderer* renderer, SdlFonts* fonts);
    ~SdlRenderDevice() override;
    SdlRenderDevice(const SdlRenderDevice&) = delete;
    SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

    void Draw(const DrawList& list) override;
    Result<std::vector<std::uint8_t>> ReadPixels(const RenderTarget& target) override;

    // The screen as drawn so far this frame (call before presenting); row 0 at the bottom.
    Result<Image> ReadScreen();
    Vec2 OutputSize() const;

    // SDL dropped what was drawn into every render target: their engine targets are told.
    void TargetsLost();

    // Textures alive on the renderer, for tests.
    std::size_t TextureCount() const { return textures_.size(); }
    // SDL calls that failed so far, and texture pixels uploaded so far.
    std::uint64_t Failures() const { return failures_; }
    std::uint64_t UploadedPixels() const { return uploadedPixels_; }
    // Scaled copies crossing the target's edge are cut to it before SDL sees them (the same
    // pixels to a level, drawn without stretching the hidden part); off for comparisons.
    bool CutScaledCopies = true;
    // Wholly opaque textures are stored in the screen's format (a stretch onto the screen then
    // needs no conversion per pixel; the same pixels); off for comparisons.
    bool OpaqueInScreenFormat = true;
    // Rectangles cut (or left out as wholly outside) so far.
    std::uint64_t CutRectangles() const { return cutRectangles_; }
    // A large stretched or shaded command drawn on the screen alike for some frames running
    // (its place aside, by whole pixels) is drawn once into a texture of its size on the screen,
    // which later frames copy as it is (the same pixels to a level); off for comparisons.
    bool KeepDrawnCopies = true;
    // Commands drawn from such a copy so far, and the copies alive.
    std::uint64_t KeptCopiesDrawn() const { return keptDrawn_; }
    std::size_t KeptCopies() const { return kept_.size(); }

private:
    struct Uploaded {
        SDL_Texture* Texture = nullptr;
        std::uint64_t Version = 0;
        std::weak_ptr<pg::Texture> Source;
        SDL_BlendMode Blend = SDL_BLENDMODE_BLEND;
        Uint32 Format = SDL_PIXELFORMAT_RGBA32;
        // What the last upload took (from PreviousVersion to Version), for the mirrored copies.
        PixelRect LastChange;
        std::uint64_t PreviousVersion = 0;
        // Copies stored mirrored in x, in y and in both, made when a draw needs one.
        struct Copy {
            SDL_Texture* Texture = nullptr;
            std::uint64_t Version = 0;
            SDL_BlendMode Blend = SDL_BLENDMODE_BLEND;
        };
        Copy Mirrors[3];
        void Destroy() {
            if (Texture) SDL_DestroyTexture(Texture);
            Texture = nullptr;
            for (Copy& c : Mirrors) {
                if (c.Texture) SDL_DestroyTexture(c.Texture);
                c = {};
            }
        }
    };
    SDL_Texture* Upload(const TexturePtr& texture);
    SDL_Texture* Mirrored(const TexturePtr& texture, int mirror);
    SDL_Texture* CreateStatic(const Texture& texture, SDL_BlendMode& blend, Uint32 format);
    // The format a texture is stored in on the renderer: the screen's for a wholly opaque one.
    Uint32 FormatFor(const Texture& texture) const;
    // Uploads `rect` of the texture into `to`, stored mirrored as `mirror` says, and its filter.
    void UploadRect(SDL_Texture* to, const Texture& texture, const PixelRect& rect, int mirror);
    SDL_Texture* TargetTexture(const RenderTargetPtr& target);
    void DrawOnePass(const DrawList& list, const pg::DrawPass& pass);
    void DrawTriangles(const DrawList& list, const DrawCommand& c, Vec2 target);
    // Draws the command in vertices_ / indices_ from its kept copy (made now when it was drawn
    // alike in the frame before); false when it is to be drawn as it is.
    bool DrawKept(const DrawCommand& c, SDL_Texture* texture, std::uint64_t version, Vec2 target);
    // Lets go of every copy, or of those not drawn in the last `unusedFrames` frames.
    void DropKept(bool all, std::uint64_t unusedFrames);
    bool QuadsApart();
    void ClearScreen(Color color);
    void SetBlend(const DrawCommand& c, SDL_Texture* drawn, SDL_BlendMode mode);
    bool Check(int result, const char* what);
    void Forget();

    SDL_Renderer* renderer_;
    SdlFonts* fonts_;
    std::unordered_map<std::uint64_t, Uploaded> textures_;
    struct Target {
        SDL_Texture* Texture = nullptr;
        std::weak_ptr<RenderTarget> Source;
        SDL_BlendMode Blend = SDL_BLENDMODE_BLEND;
        void Destroy() {
            if (Texture) SDL_DestroyTexture(Texture);
            Texture = nullptr;
        }
    };
    std::unordered_map<std::uint64_t, Target> targets_;
    // A command's copy: what it drew (vertices from the copy's corner, which is at whole pixels),
    // the texture and version it drew from, and the frame it was last drawn in.
    struct Kept {
        SDL_Texture* Texture = nullptr;
        SDL_Texture* From = nullptr;
        std::uint64_t Id = 0, Version = 0;
        int Width = 0, Height = 0;
        std::vector<SDL_Vertex> Vertices;
        std::vector<int> Indices;
        std::uint64_t LastFrame = 0;
        int Alike = 1;        // frames running it was drawn alike
        bool Refused = false; // its parts overlap: drawn as it is
    };
    std::unordered_map<std::uint64_t, Kept> kept_;
    std::uint64_t keptPixels_ = 0;
    std::vector<SDL_FRect> keptBoxes_;
    std::uint64_t keptDrawn_ = 0;
    bool drawingScreen_ = false;
    Uint32 opaqueFormat_ = SDL_PIXELFORMAT_RGBA32; // opaque targets: the screen's format
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<std::uint8_t> upload_;
    std::vector<std::uint8_t> converted_; // upload_ in a texture's own format
    DrawList text_;
    std::uint64_t frames_ = 0;
    bool screenCleared_ = false;
    std::uint64_t cutRectangles_ = 0;
    SDL_BlendMode drawBlend_ = SDL_BLENDMODE_BLEND;
    std::uint64_t failures_ = 0;
    std::uint64_t uploadedPixels_ = 0;
    std::unordered_set<std::string> reported_;
};

} // namespace pg::backend
