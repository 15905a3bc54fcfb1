#pragma once
// The library carousel's banners: today's daily picture, and the photo tab's invitation.
#include "menu/BannerScroller.h"

#include <functional>

namespace pg {

class ThumbnailCache;
struct MenuContext;

class DailyBanner final : public Component, public IBanner {
public:
    ImageView* _imageView = nullptr;
    ui::Text* _dateText = nullptr;

    // Today's picture and date; called each time the carousel is shown.
    void UpdateDailyImage();
    void OnClick(const std::string& placement) override;

    static DailyBanner& Create(GameObject& parent, MenuContext& context, ThumbnailCache& cache);

private:
    MenuContext* context_ = nullptr;
};

class ActionBanner final : public Component, public IBanner {
public:
    std::function<void()> Action;
    void OnClick(const std::string&) override {
        if (Action) Action();
    }
    static ActionBanner& Create(GameObject& parent, const std::string& name, const std::string& titleKey,
                                const std::string& textKey, Color tint);
};

// The carousel with its banners and dots, `height` units tall, filling its parent's width.
BannerScroller& CreateLibraryCarousel(GameObject& parent, MenuContext& context, ThumbnailCache& cache, float height,
                                      DailyBanner*& daily, ActionBanner*& camera);

} // namespace pg
