#include "app/Artwork.h"

#include "controls/PictureBitmaps.h"

#include <wx/icon.h>

namespace brackenfold {

namespace {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128};

} // namespace

wxBitmap MakeBannerBitmap() {
    return ToBitmap(art::BannerPicture());
}

wxIconBundle MakeProgramIcons() {
    wxIconBundle icons;
    for (int size : kIconSizes) {
        wxIcon icon;
        icon.CopyFromBitmap(ToBitmap(art::DrawProgramIcon(size)));
        icons.AddIcon(icon);
    }
    return icons;
}

wxBitmap MakeLogoBitmap() {
    return ToBitmap(art::DrawLogo());
}

ShadeButtonIcons MakeButtonIcons(art::ButtonIcon icon) {
    using art::IconState;
    return {ToBitmap(art::DrawButtonIcon(icon, IconState::Normal)),
            ToBitmap(art::DrawButtonIcon(icon, IconState::Disabled)),
            ToBitmap(art::DrawButtonIcon(icon, IconState::Hover))};
}

wxBitmap MakeRowIconBitmap() {
    return ToBitmap(art::DrawRowIcon());
}

} // namespace brackenfold
