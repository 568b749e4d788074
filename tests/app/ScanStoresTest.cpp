/*
 * Runs the window over real files, through the POSIX backend and not a fake, so that parsing,
 * store order, row colours and deletion are tested together. The first test lays out store
 * directories with PEM, DER and plain text files; the second builds one working NSS database and
 * one damaged one. Both describe the sources in a PosixStoreConfig, open the window over it, scan
 * to the end and then read the list. The files must be in place before the scan, which reads them.
 */
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "certstore/CertScan.h"
#include "certstore/posix/PosixStoreServices.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadeButton.h"
#include "gui/GuiTest.h"
#include "gui/ScannedWindow.h"
#include "util/NssTestDb.h"
#include "util/TempDir.h"
#include "util/TestCerts.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;

// The window over real store directories, read by the POSIX backend.
TEST(ScanStores, RowsAppearInCatalogueAndFileOrderWithExpiredRowsRed) {
    test::TempDir home;
    const auto stores = home / "brackenfold" / "stores";
    test::CertSpec expired = test::CertNamed("Expired Intermediate");
    expired.notAfter = {2021, 6, 30};
    // Two certificates in one file with stray text between them: the reader has to skip the text
    // and keep the order of the blocks.
    test::WriteFile(stores / "CA" / "bundle.pem",
                    test::MakeCertPem(test::CertNamed("Current Intermediate")) +
                        "junk between blocks\n" + test::MakeCertPem(expired));
    test::WriteFile(stores / "ROOT" / "root.der", test::MakeCertDer(test::CertNamed("My Root")));
    // Not a certificate, so it must add no row; the three rows expected below leave no space for
    // it.
    test::WriteFile(stores / "MY" / "notes.txt", "not a certificate");

    PosixStoreConfig config;
    config.storesRoot = stores;
    // Neither path exists, so no trust anchors of the machine add rows to the count.
    config.anchorFile = home / "no-anchors.pem";
    config.anchorDir = home / "no-anchors";
    wxWeakRef<CHollinDlg> dialog = test::OpenWindowOver(config);
    ASSERT_TRUE(test::ScanToEnd(*dialog));

    auto& list = dialog->List();
    ASSERT_EQ(list.GetItemCount(), 3);
    // Store name, subject and expiry date, which are columns 0, 1 and 4. The issue date in column
    // 3 is the same for all and is checked apart.
    const char* expected[][3] = {{"CA Certificates", "Current Intermediate", "01/14/2030"},
                                 {"CA Certificates", "Expired Intermediate", "06/30/2021"},
                                 {"Root Certificates", "My Root", "01/14/2030"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list.GetItemText(row, 0), expected[row][0]);
        EXPECT_EQ(list.GetItemText(row, 1), expected[row][1]);
        EXPECT_EQ(list.GetItemText(row, 3), "01/15/2020");
        EXPECT_EQ(list.GetItemText(row, 4), expected[row][2]);
        int text = 0, back = 0;
        list.Model().GetRowColors(row, &text, &back);
        // Only row 1 expired, on 06/30/2021, so it alone has red text (255); its background stays
        // white like the others.
        EXPECT_EQ(text, row == 1 ? 255 : 0) << row;
        EXPECT_EQ(back, 16777215);
    }
    EXPECT_TRUE(dialog->ReportButton().IsEnabled());
    dialog->Destroy();
    test::Pump(20ms);
}

// A browser's database in the window: its rows, a deletion that certutil confirms, and one
// message naming the database that could not be read.
TEST(ScanStores, ListsAndDeletesFromNssDatabasesAndNamesTheUnreadableOnce) {
    test::TempDir home;
    test::NssTestDb db(home / "profile");
    // The trust flags decide the store shown. C in the first field marks a trusted authority for
    // servers, listed under Root; P in the second marks a trusted mail peer, listed under
    // Enterprise Trust.
    db.AddCertificate("browser root", test::MakeCertPem(test::CertNamed("Browser Root")), "C,,");
    db.AddCertificate("mail peer", test::MakeCertPem(test::CertNamed("Mail Peer")), ",P,");
    test::NssTestDb broken(home / "broken");
    // Overwrites the database just created, so the directory still looks like a profile but its
    // contents cannot be read.
    test::WriteFile(broken.Directory() / "cert9.db", "not a database");
    PosixStoreConfig config;
    config.storesRoot = home / "stores";
    config.trashRoot = home / "Trash";
    config.nssDatabases = {db.Directory(), broken.Directory()};
    std::vector<std::string> boxes;
    // Captures the local vector by reference, so the handler has to be removed before this test
    // returns.
    SetMessageBoxHandler([&](wxWindow*, const wxString& text, const wxString&, long) {
        boxes.push_back(text.utf8_string());
        return wxOK;
    });

    wxWeakRef<CHollinDlg> dialog = test::OpenWindowOver(config);
    ASSERT_TRUE(test::ScanToEnd(*dialog));
    auto& list = dialog->List();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 0), "Root Certificates");
    EXPECT_EQ(list.GetItemText(0, 1), "Browser Root");
    EXPECT_EQ(list.GetItemText(1, 0), "Enterprise Trust Certificates");
    ASSERT_EQ(boxes.size(), 1u);
    // The wording of the reason after the last colon is taken from the box itself and so left
    // open. What is pinned is the opening message, the blank line and the path of the broken
    // database.
    EXPECT_EQ(boxes[0], std::string(kUnreadableSourcesMessage) + "\n\n" +
                            broken.Directory().string() + ": " +
                            boxes[0].substr(boxes[0].rfind(": ") + 2));

    // Row 0 is Browser Root. The selection handler is called by hand after the row is selected,
    // and before the deletion that relies on the selection.
    list.SelectRow(0, true);
    dialog->OnLvnItemchangedCertList();
    dialog->OnBnClickedButtonDelete();
    // The row goes only when its removal has run its course, so the count is not read before then.
    ASSERT_TRUE(test::PumpUntil([&] { return !dialog->IsRemovingRow(); }, 3s));
    EXPECT_EQ(list.GetItemCount(), 1);
    // Asks the database itself, since a row gone from the window would not prove that the
    // certificate is gone.
    EXPECT_EQ(db.Nicknames(), std::vector<std::string>{"mail peer"});
    // Still the one box from the scan: the deletion raised no message of its own.
    EXPECT_EQ(boxes.size(), 1u);
    SetMessageBoxHandler(nullptr);
    dialog->Destroy();
    test::Pump(20ms);
}

} // namespace
} // namespace brackenfold
