/*
 * Checks how the main window and the About box look and are set up, partly from captured pixels
 * and partly from the controls' own properties. The fixture opens a main window over empty fake
 * stores and diverts opened addresses and message boxes, so a test can click links without leaving
 * the process. Pixel tests first wait until the window's picture has really been drawn, then
 * sample colours from that one capture. Tests of the modal About box must queue its closer before
 * they open it.
 */
#include "app/AboutDlg.h"
#include "app/ControlIds.h"
#include "app/DialogUnits.h"
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "app/PixelFont.h"
#include "controls/StaticHyperLink.h"
#include "fakes/FakeStoreServices.h"
#include "gui/Capture.h"
#include "gui/GuiTest.h"

#include <brackenfold/BuildSettings.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::PumpUntil;

// Green must lead red by more than 25 and stay under 170: (0, 100, 50) passes, while white fails
// both conditions. Blue is not looked at. The point must lie inside the image.
bool DarkGreen(const wxImage& image, wxPoint at) {
    return image.GetGreen(at.x, at.y) > image.GetRed(at.x, at.y) + 25 &&
           image.GetGreen(at.x, at.y) < 170;
}

// Shown is not yet on screen, and without a window manager the first drawing of a fresh
// window can be lost: repaint and capture until a dark green mark of the window's own
// picture (banner or logo) appears at probe.
wxImage CaptureWhenDrawn(wxWindow& window, wxPoint probe) {
    // Each try pumps for 150 ms in all, so a window that is never drawn costs about 4.5 seconds.
    constexpr int kTries = 30;
    wxImage shot;
    for (int i = 0; i < kTries; ++i) {
        test::Pump(100ms);
        window.Refresh();
        window.Update();
        test::Pump(50ms);
        shot = test::CaptureClient(window);
        if (DarkGreen(shot, probe))
            return shot;
    }
    // ADD_FAILURE marks the test as failed without leaving it, so the caller still gets the last
    // capture and can save it for inspection.
    ADD_FAILURE() << "the window did not show up on screen";
    return shot;
}

void Save(const wxImage& image, const char* name) {
    // wxImage takes ownership of an added handler and keeps it for the whole process, so it is
    // added just once, however many pictures are saved.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    image.SaveFile(wxString(BRACKENFOLD_TEST_OUTPUT_DIR) + "/" + name, wxBITMAP_TYPE_PNG);
}

// Gives the mean over all three channels, from 0 to 255. A 6 by 6 patch sums 108 values and
// divides by 108. The patch must not be empty, since its area is the divisor, and must lie within
// the image. GetBottom and GetRight are the last pixels inside a wxRect, hence the <= in the
// loops.
int Brightness(const wxImage& image, const wxRect& patch) {
    long sum = 0;
    for (int y = patch.GetTop(); y <= patch.GetBottom(); ++y) {
        for (int x = patch.GetLeft(); x <= patch.GetRight(); ++x)
            sum += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
    }
    return static_cast<int>(sum / (3L * patch.GetWidth() * patch.GetHeight()));
}

// The shaded background leans toward green; the desktop's plain dialog grey does not.
bool OnShadedGround(const wxImage& image, wxPoint at) {
    // For example (190, 200, 190) counts as shaded, while the grey (212, 208, 200) does not
    // because its green is below its red. Dark letter pixels fail on the last condition.
    const int red = image.GetRed(at.x, at.y);
    const int green = image.GetGreen(at.x, at.y);
    const int blue = image.GetBlue(at.x, at.y);
    return green >= red + 5 && green >= blue + 5 && green > 150;
}

// Most of a text line's rectangle is the ground between and beside the letters; it must be
// the shading showing through, not a box of the desktop's plain colour.
bool StandsOnShadedGround(const wxImage& image, const wxWindow& line) {
    // GetRect is relative to the parent, so line must be a direct child of the captured window for
    // the two to share coordinates. The intersection keeps the loops from reading outside the
    // image; a line wholly outside it leaves no width and fails.
    const wxRect rect = line.GetRect().Intersect(wxRect(image.GetSize()));
    int shaded = 0;
    for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y) {
        for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x)
            shaded += OnShadedGround(image, {x, y}) ? 1 : 0;
    }
    // Strictly more than half must be shaded: a line of 100 by 20 pixels needs at least 1001 of
    // its 2000.
    return rect.GetWidth() > 0 && shaded * 2 > rect.GetWidth() * rect.GetHeight();
}

class LookTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
        SetMessageBoxHandler(
            [](wxWindow*, const wxString&, const wxString&, long) { return wxOK; });
        dialog = new CHollinDlg([] { return std::make_unique<test::FakeStoreServices>(); },
                                UpdateChecker{});
        dialog->Move(0, 0);
        dialog->Show();
        ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }, 2s));
    }
    void TearDown() override {
        if (dialog)
            dialog->Destroy();
        // Destroy only schedules the deletion of a top-level window; pumping lets it happen while
        // the handlers are still in place.
        test::Pump(20ms);
        SetUrlOpener(nullptr);
        SetMessageBoxHandler(nullptr);
    }

    // Closes the next About box from inside its modal loop with key, noting its title.
    void CloseAboutWith(int key) {
        // The caller is about to block in the box's modal loop, so the work is queued and runs
        // from inside that loop. When no modal About box is open by then, it does nothing and adds
        // no title.
        wxTheApp->CallAfter([this, key] {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* about = dynamic_cast<CAboutDlg*>(window);
                if (about == nullptr || !about->IsModal())
                    continue;
                aboutTitles.push_back(about->GetTitle());
                // The key event goes straight to the box, so the result does not depend on which
                // window has the keyboard focus.
                wxKeyEvent press(wxEVT_CHAR_HOOK);
                press.m_keyCode = key;
                press.SetEventObject(about);
                about->ProcessWindowEvent(press);
            }
        });
    }

    // The reference becomes null when the window is destroyed, which lets TearDown tell whether
    // there is still something to destroy.
    wxWeakRef<CHollinDlg> dialog;
    std::vector<std::string> opened;
    std::vector<wxString> aboutTitles;
};

TEST_F(LookTest, MainWindowShowsShadingBannerAndLinesOnScreen) {
    const wxImage shot = CaptureWhenDrawn(*dialog, {2, 40});
    Save(shot, "main_window.png");
    const int width = shot.GetWidth();
    const int height = shot.GetHeight();

    const wxRect banner = dialog->Banner().GetRect();
    EXPECT_EQ(banner.GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(banner.GetWidth(), width);
    // At a width of 705 this gives a height of exactly 100. The proportion holds for the starting
    // size only; a wider window keeps the height.
    EXPECT_EQ(banner.GetHeight(), width * 100 / 705);
    for (int x : {1, width / 2, width - 2})
        EXPECT_TRUE(DarkGreen(shot, {x, 30})) << x;

    // With a banner 100 pixels high its last row is 99, so sampling starts at row 102, clear of
    // the banner. The shading must be lighter here, at the upper left, than in the lower right
    // corner by more than 20.
    const int below = banner.GetBottom() + 3;
    EXPECT_GT(Brightness(shot, wxRect(2, below, 6, 6)),
              Brightness(shot, wxRect(width - 8, height - 8, 6, 6)) + 20);
    EXPECT_TRUE(OnShadedGround(shot, {3, below}));
    EXPECT_TRUE(OnShadedGround(shot, {width - 4, height - 4}));

    for (const wxWindow* line : std::initializer_list<const wxWindow*>{
             &dialog->UserLine(), &dialog->PlatformLine(), &dialog->EnterpriseLink()})
        EXPECT_TRUE(StandsOnShadedGround(shot, *line)) << line->GetLabel();
}

TEST_F(LookTest, AboutBoxShowsItsLinesOnTheShading) {
    // Shown without a modal loop, the box leaves the test free to pump, capture and inspect it.
    CAboutDlg about(dialog);
    about.Show();
    ASSERT_TRUE(PumpUntil([&] { return about.IsShownOnScreen(); }, 2s));
    const wxPoint logo = DuRect(23, 48, 43, 39).GetPosition() + wxPoint(32, 58);
    const wxImage shot = CaptureWhenDrawn(about, logo);
    Save(shot, "about_dialog.png");
    about.Hide();

    EXPECT_EQ(about.GetTitle(), "About Brackenfold");
    EXPECT_EQ(about.Title().GetLabel(), "Brackenfold v4.0");
    EXPECT_EQ(about.Title().GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    const int width = shot.GetWidth();
    const int height = shot.GetHeight();
    EXPECT_GT(Brightness(shot, wxRect(2, 2, 6, 6)),
              Brightness(shot, wxRect(width - 8, height - 8, 6, 6)) + 20);
    for (const wxWindow* line :
         std::initializer_list<const wxWindow*>{&about.Title(), &about.ProductLink()})
        EXPECT_TRUE(StandsOnShadedGround(shot, *line)) << line->GetLabel();

    // The link shows one address and opens another, so its label and its target are checked
    // separately.
    CStaticHyperLink& link = about.ProductLink();
    EXPECT_EQ(link.GetLabel(), settings::kMakerUrl);
    EXPECT_EQ(link.GetURL(), settings::kProductUrl);
    EXPECT_EQ(link.GetLinkColor(), wxColour(0, 0, 255));
    EXPECT_TRUE(link.GetFont().GetUnderlined());
    EXPECT_EQ(link.GetToolTipText(), "Click here to get the latest version of Brackenfold");
}

TEST_F(LookTest, AboutOpensFromItsLinkAndItsMenuItemOnly) {
    // The closer has to be queued before the click: ProcessWindowEvent returns only once the box
    // has been closed, which is why the title can be checked right after it.
    CloseAboutWith(WXK_ESCAPE);
    wxMouseEvent click(wxEVT_LEFT_UP);
    click.SetPosition(wxPoint(2, 2));
    dialog->AboutLink().ProcessWindowEvent(click);
    EXPECT_EQ(aboutTitles, std::vector<wxString>{"About Brackenfold"});
    EXPECT_TRUE(opened.empty());

    CloseAboutWith(WXK_RETURN);
    wxCommandEvent menu(wxEVT_MENU, ids::kAboutCommand);
    dialog->ProcessWindowEvent(menu);
    EXPECT_EQ(aboutTitles.size(), 2u);

    // Another link's id changes nothing; the pending closer finds no box to close.
    CloseAboutWith(WXK_ESCAPE);
    wxCommandEvent other(wxEVT_HYPERLINK_NOTIFY, ids::kHelpLink);
    other.SetInt(ids::kHelpLink);
    dialog->ProcessWindowEvent(other);
    // This runs the pending closer while the fixture it refers to still exists, and gives a box
    // opened by mistake the chance to be recorded.
    test::Pump(50ms);
    EXPECT_EQ(aboutTitles.size(), 2u);
}

TEST_F(LookTest, LinksAndButtonsAreSetUpAsDesigned) {
    struct LinkCase {
        CStaticHyperLink& link;
        const char* url;
        wxColour normal;
        wxColour hover;
        const char* tip;
    };
    const wxColour grey(40, 40, 40), black(0, 0, 0), red(255, 0, 0);
    const LinkCase cases[] = {
        {dialog->HelpLink(), settings::kProductUrl, grey, red, "Get more help on Brackenfold"},
        {dialog->AboutLink(), "", grey, red, ""},
        {dialog->NewVersionLink(), settings::kProductUrl, black, red,
         "Click here to download New Version of Brackenfold"},
        {dialog->EnterpriseLink(), settings::kEnterpriseUrl, black, red,
         "Click here to get enterprise version of Ravelmoor software"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.GetId());
        EXPECT_EQ(c.link.GetURL(), c.url);
        EXPECT_EQ(c.link.GetLinkColor(), c.normal);
        EXPECT_EQ(c.link.GetHoverColor(), c.hover);
        EXPECT_EQ(c.link.GetToolTipText(), c.tip);
        EXPECT_EQ(c.link.GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_FALSE(c.link.GetFont().GetUnderlined());
    }
    // The About link has no address and notifies its parent instead, which then opens the box; the
    // Help link opens its address itself.
    EXPECT_TRUE(dialog->AboutLink().IsNotifyParent());
    EXPECT_FALSE(dialog->HelpLink().IsNotifyParent());
    EXPECT_EQ(dialog->NewVersionLink().GetLabel(), "");

    EXPECT_EQ(dialog->ScanButton().GetToolTipText(),
              "Click here to list all SSL Certificates from system store");
    EXPECT_EQ(dialog->DeleteButton().GetToolTipText(),
              "Delete the selected Certificate from system store");
    EXPECT_EQ(dialog->ReportButton().GetToolTipText(),
              "Export the SSL certificate list to HTML/XML/TEXT file");
    EXPECT_TRUE(dialog->ScanButton().IsDefault());
}

// The shortcut through an estimate must land where the toolkit's own search lands, for
// small and large sizes and for weights whose characters are taller. (Below the smallest
// font, the toolkit answers with a point size of 0; ours stays at 1.)
TEST(PixelFont, PicksThePointSizeOfTheToolkitsPixelSizing) {
    for (const wxFontWeight weight :
         {wxFONTWEIGHT_NORMAL, wxFONTWEIGHT_SEMIBOLD, wxFONTWEIGHT_BOLD}) {
        // Nine heights for each of three weights make 27 comparisons. The zero width in the
        // toolkit's request leaves the width to the font, so only the height steers its search.
        for (const int height : {5, 9, 12, 13, 14, 17, 24, 40, 97}) {
            const wxFont toolkit(
                wxFontInfo(wxSize(0, height)).Family(wxFONTFAMILY_SWISS).Weight(weight));
            const wxFont ours = PixelFont(height, weight);
            EXPECT_EQ(ours.GetPointSize(), toolkit.GetPointSize())
                << height << " px, weight " << static_cast<int>(weight);
            EXPECT_EQ(ours.GetWeight(), weight);
        }
    }
}

// The window starts at its smallest size; wider, the banner spans it at its own height.
TEST_F(LookTest, BannerFollowsTheClientWidth) {
    const wxSize client = dialog->GetClientSize();
    // A width of 700 is below the smallest allowed, so the client size must stay as it was and the
    // banner must stay at 705 by 100.
    dialog->SetClientSize(700, client.GetHeight());
    test::Pump(200ms);
    EXPECT_EQ(dialog->GetClientSize(), client);
    EXPECT_EQ(dialog->Banner().GetSize(), wxSize(705, 100));
    dialog->SetClientSize(900, client.GetHeight());
    // Scaling in proportion would give 900 * 100 / 705 = 127, so the expected 100 shows that only
    // the width follows the window. The size is polled because the new layout may arrive with
    // later events.
    EXPECT_TRUE(PumpUntil([&] { return dialog->Banner().GetSize() == wxSize(900, 100); }, 2s))
        << dialog->Banner().GetSize().GetWidth() << "x" << dialog->Banner().GetSize().GetHeight();
    dialog->SetClientSize(client);
    EXPECT_TRUE(PumpUntil([&] { return dialog->Banner().GetSize() == wxSize(705, 100); }, 2s));
}

} // namespace
} // namespace brackenfold
