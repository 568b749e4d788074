/*
 * Turns drawn RGBA pictures into the images, bitmaps and icons that the windows show. The program
 * and button icon pictures live in function-local statics, so the first call draws them and later
 * calls share them. DrawWindowPicturesAhead fills these from a second thread, while the Make
 * functions convert to toolkit objects on their caller's thread.
 */
#include "app/Artwork.h"

#include "app/ToolkitStart.h"
#include "controls/PictureBitmaps.h"

#include <algorithm>
#include <iterator>
#include <vector>
#include <wx/icon.h>

namespace brackenfold {

namespace {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128};

// Drawn once per process, by whichever thread asks first.
const std::vector<art::RgbaImage>& ProgramIconPictures() {
    // The language runs this initialiser once even with several threads: a second caller arriving
    // during the drawing waits here until it is finished.
    static const std::vector<art::RgbaImage> pictures = [] {
        std::vector<art::RgbaImage> drawn;
        for (int size : kIconSizes)
            drawn.push_back(art::DrawProgramIcon(size));
        return drawn;
    }();
    return pictures;
}

constexpr art::ButtonIcon kButtonIcons[] = {art::ButtonIcon::Scan, art::ButtonIcon::Delete,
                                            art::ButtonIcon::Report};
constexpr art::IconState kIconStates[] = {art::IconState::Normal, art::IconState::Disabled,
                                          art::IconState::Hover};

// Every state of every button icon, in the order of kButtonIcons and kIconStates.
const std::vector<art::RgbaImage>& ButtonIconPictures() {
    static const std::vector<art::RgbaImage> pictures = [] {
        std::vector<art::RgbaImage> drawn;
        for (art::ButtonIcon icon : kButtonIcons) {
            for (art::IconState state : kIconStates)
                drawn.push_back(art::DrawButtonIcon(icon, state));
        }
        return drawn;
    }();
    return pictures;
}

// Finds a picture by row and column: Delete is row 1 and Hover column 2, so the index is 1 * 3 + 2
// = 5. An icon missing from kButtonIcons would give row 3, past the nine pictures, and at() would
// throw. A state must be listed in kIconStates.
wxBitmap ButtonIconBitmap(art::ButtonIcon icon, art::IconState state) {
    const auto row = std::ranges::find(kButtonIcons, icon) - std::begin(kButtonIcons);
    const auto column = std::ranges::find(kIconStates, state) - std::begin(kIconStates);
    const auto index = static_cast<std::size_t>(row * std::ssize(kIconStates) + column);
    return ToBitmap(ButtonIconPictures().at(index));
}

} // namespace

wxImage MakeBannerImage() {
    return ToImage(art::BannerPicture());
}

wxIconBundle MakeProgramIcons() {
    wxIconBundle icons;
    for (const art::RgbaImage& picture : ProgramIconPictures()) {
        wxIcon icon;
        icon.CopyFromBitmap(ToBitmap(picture));
        icons.AddIcon(icon);
    }
    return icons;
}

wxBitmap MakeLogoBitmap() {
    return ToBitmap(art::DrawLogo());
}

ShadeButtonIcons MakeButtonIcons(art::ButtonIcon icon) {
    using art::IconState;
    return {ButtonIconBitmap(icon, IconState::Normal), ButtonIconBitmap(icon, IconState::Disabled),
            ButtonIconBitmap(icon, IconState::Hover)};
}

wxBitmap MakeRowIconBitmap(art::RowBadge badge) {
    return ToBitmap(art::DrawRowIcon(badge));
}

// The caller has to keep the returned thread object, because its destructor joins: dropping it at
// once would wait for all the drawing.
std::jthread DrawWindowPicturesAhead() {
    return std::jthread([] {
        LoadFontConfigurationAhead();
        static_cast<void>(art::BannerPicture());
        // The result is discarded because the call is made only to fill the static that
        // MakeProgramIcons reads later.
        static_cast<void>(ProgramIconPictures());
        static_cast<void>(ButtonIconPictures());
    });
}

} // namespace brackenfold
