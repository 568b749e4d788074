/*
 * Writes certificates with awkward names as PEM files into a temporary store, scans that store
 * through the POSIX services and compares the window's cells with the expected texts. The names
 * therefore pass through the real path from file to parser to list, with no fake in between. A
 * last repaint sends the same texts through the drawing code.
 */
#include "app/HollinDlg.h"
#include "certstore/posix/PosixStoreServices.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadeButton.h"
#include "gui/GuiTest.h"
#include "gui/ScannedWindow.h"
#include "util/TempDir.h"
#include "util/TestCerts.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

const std::string kReplacement = "\xEF\xBF\xBD";

std::string Repeat(std::string_view unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

struct Shown {
    test::NameSpec name; // of the subject and the issuer
    std::string text;    // what the cells show
};

// The window's cells hold exactly the converted names, painted without harm.
TEST(HostileNamesWindow, CellsShowTheSafeTexts) {
    constexpr int kUtf8 = V_ASN1_UTF8STRING;
    // The s suffix keeps embedded NUL bytes that a plain literal would end at. The BMPSTRING value
    // has five bytes: two pairs give O and d, and the odd last byte becomes one replacement
    // character.
    const std::vector<Shown> names{
        {{{"CN", kUtf8, "nul\0inside"s}}, "nul" + kReplacement + "inside"},
        {{{"CN", kUtf8, "bad\xFFutf8", true}}, "bad" + kReplacement + "utf8"},
        {{{"CN", V_ASN1_BMPSTRING, "\0O\0d\0"s, true}}, "Od" + kReplacement},
        {{{"CN", kUtf8, "invoice\u202Egpj.exe"}}, "invoice" + kReplacement + "gpj.exe"},
        {{{"CN", kUtf8, "ze\u200Bro\u200Dwidth"}}, "ze\u200Bro\u200Dwidth"},
        {{{"CN", kUtf8, Repeat("\xC3\xA9", 32768)}}, Repeat("\xC3\xA9", 2499)},
        {{{"CN", kUtf8, "<b>bold</b> &amp; %n%s%x"}}, "<b>bold</b> &amp; %n%s%x"},
    };
    test::TempDir home;
    const auto stores = home / "brackenfold" / "stores";
    // The checks below pair row i with names[i], so the rows must come in the order of these file
    // numbers. Seven names give 0.pem to 6.pem, where text order and numeric order agree; from
    // 10.pem on they would differ.
    for (std::size_t i = 0; i < names.size(); ++i) {
        test::CertSpec recipe;
        recipe.subject = names[i].name;
        test::WriteFile(stores / "CA" / (std::to_string(i) + ".pem"), test::MakeCertPem(recipe));
    }

    PosixStoreConfig config;
    config.storesRoot = stores;
    config.anchorFile = home / "no-anchors.pem";
    config.anchorDir = home / "no-anchors";
    wxWeakRef<CHollinDlg> dialog = test::OpenWindowOver(config);
    ASSERT_TRUE(test::ScanToEnd(*dialog));

    auto& list = dialog->List();
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(names.size()));
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const std::string& text = names[static_cast<std::size_t>(row)].text;
        EXPECT_EQ(list.GetItemText(row, 1).utf8_string(), text) << row;
        EXPECT_EQ(list.GetItemText(row, 2).utf8_string(), text) << row;
    }
    // GetItemText does not need the cells to be painted, so the repaint is forced here.
    list.Refresh();
    list.Update();
    test::Pump(100ms);
    dialog->Destroy();
    test::Pump(20ms);
}

} // namespace
} // namespace brackenfold
