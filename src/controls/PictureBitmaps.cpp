/*
 * Copies pixels from the program's own picture formats into wxImage, and makes each wxBitmap from
 * such an image. An empty picture gives an invalid image or bitmap, so callers test IsOk.
 */
#include "controls/PictureBitmaps.h"

#include <algorithm>

namespace brackenfold {

wxImage ToImage(const art::RgbaImage& picture) {
    if (picture.width <= 0 || picture.height <= 0)
        return wxImage();
    wxImage image(picture.width, picture.height, false);
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    // Each pixel is 0xAARRGGBB: 0x80FF0000 gives red 255, green 0, blue 0 and alpha 128. The loop
    // runs by pixels, so its length must equal width * height.
    for (const std::uint32_t pixel : picture.pixels) {
        *rgb++ = static_cast<unsigned char>(pixel >> 16);
        *rgb++ = static_cast<unsigned char>(pixel >> 8);
        *rgb++ = static_cast<unsigned char>(pixel);
        *alpha++ = static_cast<unsigned char>(pixel >> 24);
    }
    return image;
}

wxBitmap ToBitmap(const art::RgbaImage& picture) {
    const wxImage image = ToImage(picture);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxBitmap ToBitmap(const PaletteImage& shaded) {
    if (shaded.Empty())
        return wxBitmap();
    return wxBitmap(RgbToImage(shaded.width, shaded.height, ToRgbTopDown(shaded)));
}

wxImage RgbToImage(int width, int height, const std::vector<std::uint8_t>& rgb) {
    wxImage image(width, height, false);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    return image;
}

} // namespace brackenfold
