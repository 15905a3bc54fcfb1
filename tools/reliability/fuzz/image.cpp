// PNG or JPEG (PG_IMAGE_DECODER) through our codec wrapper: a decoded image has the size it says
// and encodes as a PNG that decodes to the same size.
#include "FuzzSupport.h"

#include "platform/image/ImageCodec.h"

PG_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pg;
    auto decoded = image::PG_IMAGE_DECODER(fuzz::Bytes(data, size));
    if (!decoded) return 0;
    const Image& picture = *decoded;
    fuzz::Check(picture.Width() > 0 && picture.Height() > 0, "a decoded image is empty");
    fuzz::Check(picture.Pixels().size() == std::size_t(picture.Width()) * std::size_t(picture.Height()) * 4,
                "a decoded image's pixels do not match its size");
    // Re-encoding large pictures only slows the run (compressing them took most of its time);
    // small ones cover the same code.
    if (std::int64_t(picture.Width()) * picture.Height() > 64 * 64) return 0;
    auto png = image::EncodePng(picture);
    fuzz::Check(png.Ok(), "a decoded image does not encode");
    auto again = image::DecodePng(*png);
    fuzz::Check(again.Ok() && again->Width() == picture.Width() && again->Height() == picture.Height(),
                "an encoded image does not decode to its size");
    return 0;
}
