#pragma once
// The split of a picture into pages (zones): columns of pages from left to right, and within a
// column the pages from bottom to top; page k of Pages has Index k.
#include "model/PageInfo.h"

#include <cstdint>
#include <vector>

namespace pg {

// Preferred page size in cells.
struct PageSize {
    float X = 10.0f;
    float Y = 20.0f;
};

class PageArea {
public:
    PageArea() = default;
    PageArea(std::vector<PageInfo> pages, std::int32_t pagesInRaw, std::int32_t pagesInColumn)
        : Pages(std::move(pages)), pagesInRaw_(pagesInRaw), pagesInColumn_(pagesInColumn) {}

    std::vector<PageInfo> Pages;

    // Number of page rows (bands along the height) and of page columns.
    std::int32_t PagesInRaw() const { return pagesInRaw_; }
    std::int32_t PagesInColumn() const { return pagesInColumn_; }

    PageInfo* CurrentPage() { return current_ >= 0 ? &Pages[std::size_t(current_)] : nullptr; }
    const PageInfo* CurrentPage() const { return current_ >= 0 ? &Pages[std::size_t(current_)] : nullptr; }
    // `page` must be one of Pages, or none.
    void SetSelectPage(const PageInfo* page);

    bool IsComplete() const;
    PageInfo* FirstWorkPage();
    void InitWorkPageToGurrent() { SetSelectPage(FirstWorkPage()); }
    PageInfo* GetPageByIndex(std::int32_t index);
    // The pages touching `page`, diagonals included, in index order.
    std::vector<PageInfo*> GetClosestPages(const PageInfo& page);

private:
    std::int32_t pagesInRaw_ = 0;
    std::int32_t pagesInColumn_ = 0;
    // Position of the current page in Pages, -1 for none (an index survives copying the model).
    std::int32_t current_ = -1;
};

// Rounds to the nearest integer, a value exactly halfway going to the even one.
std::int32_t RoundHalfEven(float value);

// The page split of a width × height picture for the preferred page size.
PageArea CreatePageInfos(std::int32_t width, std::int32_t height, PageSize defaultImageSize);

} // namespace pg
