/*
 * Opens the certificate details window from the main window by double click, by Alt+Enter and by a
 * direct call, and checks what it shows, copies and exports. SetUp writes one certificate into a
 * temporary store folder and scans it, so the tests compare the window's output with known bytes.
 * WhenDetailsOpen does the work on the open window from a timer, because the call that opens it
 * may not return before it is closed. Message boxes and the choice of an export file go to
 * handlers set by the tests.
 */
#include "app/CertificateDetailsDlg.h"
#include "app/ExportDialog.h"
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "certstore/posix/PosixStoreServices.h"
#include "controls/EnhancedListCtrl.h"
#include "gui/Capture.h"
#include "gui/GuiTest.h"
#include "gui/ScannedWindow.h"
#include "util/TempDir.h"
#include "util/TestCerts.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <fstream>
#include <sstream>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;

// Binary mode keeps the DER bytes unchanged on every platform. A file that cannot be opened gives
// an empty string, which then fails the comparison with the certificate.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The window over one store folder that holds a detailed certificate.
class DetailsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandler([this](wxWindow*, const wxString& text, const wxString&, long) {
            boxes.push_back(text.utf8_string());
            return wxOK;
        });
        test::DetailedCertSpec recipe;
        // The organisation comes first in the certificate, while the details text is expected to
        // start with the common name: CN=Details Example,O=Brackenfold Tests.
        recipe.subject = {{{"O", V_ASN1_UTF8STRING, "Brackenfold Tests"}},
                          {{"CN", V_ASN1_UTF8STRING, "Details Example"}}};
        recipe.serial = 0x1234;
        recipe.extensions = {{"subjectAltName", "DNS:details.example,IP:192.0.2.7"}};
        der = test::MakeDetailedCertDer(recipe);
        test::WriteFile(home / "stores" / "MY" / "details.pem", test::PemFromDer(der));
        PosixStoreConfig config;
        config.storesRoot = home / "stores";
        // Neither anchor path exists, so the machine's own trust anchors stay out of the list and
        // the scan finds exactly one certificate.
        config.anchorFile = home / "no-anchors.pem";
        config.anchorDir = home / "no-anchors";
        dialog = test::OpenWindowOver(config);
        // The simulated mouse works in screen coordinates, so the window is put in the corner and
        // must be showing before a test clicks in it.
        dialog->Move(0, 0);
        ASSERT_TRUE(test::PumpUntil([&] { return dialog->IsShownOnScreen(); }, 2s));
        ASSERT_TRUE(test::ScanToEnd(*dialog));
        ASSERT_EQ(dialog->List().GetItemCount(), 1);
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        // The chooser set by a test refers to local variables of its body, which are gone by now,
        // so it must not stay in place.
        SetExportFileChooser(nullptr);
        if (dialog)
            dialog->Destroy();
        test::Pump(20ms);
    }

    // Runs open (which makes the details window open), then inspect on the details window
    // once it shows, then closes it with Escape; returns once it is closed.
    void WhenDetailsOpen(const std::function<void(CCertificateDetailsDlg&)>& inspect,
                         const std::function<void()>& open) {
        bool inspected = false;
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            auto* details = dynamic_cast<CCertificateDetailsDlg*>(dialog->DetailsDialog());
            // The timer keeps firing while the window is being opened and after it was inspected;
            // those ticks do nothing.
            if (inspected || details == nullptr || !details->IsShownOnScreen())
                return;
            // Set before inspect runs: if inspect handles events, the timer can fire again, and a
            // second tick must not inspect the window twice.
            inspected = true;
            inspect(*details);
            wxUIActionSimulator keyboard;
            const wxRect rect = details->GetScreenRect();
            // The pointer goes to the middle of the window first, for desktops where keys go to
            // the window under the pointer.
            keyboard.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
            keyboard.Char(WXK_ESCAPE);
        });
        poll.Start(100);
        open();
        // DetailsDialog is also null before the window opens, and open may only have queued input,
        // so the wait needs inspected as well.
        test::PumpUntil([&] { return inspected && dialog->DetailsDialog() == nullptr; }, 5s);
        poll.Stop();
        EXPECT_TRUE(inspected);
        EXPECT_EQ(dialog->DetailsDialog(), nullptr);
    }

    wxPoint RowOnScreen() const {
        wxRect rect;
        EXPECT_TRUE(dialog->List().GetItemRect(0, rect));
        // Aims 40 pixels into the row and at half its height, clear of the row's edges.
        return dialog->List().ClientToScreen(rect.GetPosition() + wxPoint(40, rect.height / 2));
    }

    test::TempDir home;
    std::string der;
    wxWeakRef<CHollinDlg> dialog;
    std::vector<std::string> boxes;
};

TEST_F(DetailsWindowTest, DoubleClickShowsTheCertificateReadAgainAndCopyGivesItsPem) {
    std::string text;
    WhenDetailsOpen(
        [&](CCertificateDetailsDlg& details) {
            EXPECT_EQ(details.GetTitle(), "Certificate - Details Example");
            // The text is copied out here because the window is gone by the time it is checked
            // below.
            text = details.Text().GetValue().utf8_string();
            details.OnBnClickedButtonCopy();
            // Image handlers are global to the process, so the PNG one is added only if it is not
            // there yet; wxImage then owns it.
            if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
                wxImage::AddHandler(new wxPNGHandler);
            test::CaptureClient(details).SaveFile(
                wxString(BRACKENFOLD_TEST_OUTPUT_DIR) + "/details-window.png", wxBITMAP_TYPE_PNG);
        },
        [&] {
            wxUIActionSimulator mouse;
            mouse.MouseMove(RowOnScreen());
            // Lets the list handle the pointer's arrival before the double click comes.
            test::Pump(50ms);
            mouse.MouseDblClick();
        });
    // The serial 0x1234 has to appear in hexadecimal, and both alternative names under their own
    // labels. The place in the file is byte 0 because the PEM block is all that details.pem holds.
    for (const char* expected :
         {"CN=Details Example,O=Brackenfold Tests", "1234", "DNS: details.example", "IP: 192.0.2.7",
          "details.pem, at byte 0", "Valid to", "2030-01-14T00:00:00Z", "SHA-256 fingerprint"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;

    wxClipboardLocker locker;
    // wxClipboardLocker offers only operator!, hence the double negation. The clipboard is read
    // after the details window has closed, so the copied text must outlast it.
    ASSERT_TRUE(!!locker);
    wxTextDataObject pem;
    ASSERT_TRUE(wxTheClipboard->GetData(pem));
    EXPECT_EQ(pem.GetText().utf8_string(), test::PemFromDer(der));
}

TEST_F(DetailsWindowTest, AltEnterOpensItAndExportWritesDer) {
    dialog->List().SelectRow(0, true);
    dialog->List().SetFocus();
    const auto target = home / "exported.cer";
    SetExportFileChooser([&](wxWindow*, const std::string& name) {
        // The suggested name is made from the common name and ends in .pem, but the choice
        // returned asks for DER. The file must then hold exactly the DER bytes, so the chosen type
        // decides the format.
        EXPECT_EQ(name, "Details Example.pem");
        return ExportFileChoice{target.string(), CertificateFileType::Der};
    });
    WhenDetailsOpen([&](CCertificateDetailsDlg& details) { details.OnBnClickedButtonExport(); },
                    [&] {
                        wxUIActionSimulator keyboard;
                        const wxRect rect = dialog->GetScreenRect();
                        // Keeps the pointer over the main window, near its top edge, so that
                        // Alt+Enter goes there. The selected row tells which certificate to open.
                        keyboard.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, 20));
                        keyboard.Char(WXK_RETURN, wxMOD_ALT);
                    });
    EXPECT_EQ(ReadWhole(target), der);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DetailsWindowTest, ACertificateGoneSinceTheScanIsSaidSo) {
    // The row stays in the list after its file is gone. The details are read from the store again,
    // so the window has to notice the loss and say so in a single box.
    std::filesystem::remove(home / "stores" / "MY" / "details.pem");
    dialog->List().SelectRow(0, true);
    dialog->ShowCertificateDetails();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Specified Certificate is no longer present in the System Store");
}

} // namespace
} // namespace brackenfold
