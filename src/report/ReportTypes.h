#pragma once

#include "report/ReportWriters.h"

#include <array>
#include <string>
#include <string_view>

namespace brackenfold {

// How a finished report is shown: the browser for the page, the text editor otherwise.
enum class ReportViewer { Browser, TextEditor };

// One entry of the save dialog's type list. The chosen entry, never the extension the
// user typed, decides the format and the extension.
struct ReportType {
    int filterIndex;            // position in the dialog's list, from 1
    std::string_view label;     // "HTML File (*.html)"
    std::string_view pattern;   // "*.html"
    std::string_view extension; // ".html", appended to the file title
    std::string_view name;      // "html", as --format takes it
    ReportWriter writer;
    ReportViewer viewer;
};

inline constexpr std::array<ReportType, 4> kReportTypes{{
    {1, "HTML File (*.html)", "*.html", ".html", "html", ExportResultToFile, ReportViewer::Browser},
    {2, "Text File (*.txt)", "*.txt", ".txt", "txt", ExportResultToTextFile,
     ReportViewer::TextEditor},
    {3, "XML File (*.xml)", "*.xml", ".xml", "xml", ExportResultToXMLFile,
     ReportViewer::TextEditor},
    {4, "CSV File (*.csv)", "*.csv", ".csv", "csv", ExportResultToCSVFile,
     ReportViewer::TextEditor},
}};

// The name the save dialog offers first, without extension; HTML is the type it selects.
inline constexpr const char* kInitialReportName = "SSLCertificateList";

// Null for an index outside 1 to 4.
const ReportType* FindReportType(int filterIndex);
// By --format name, exactly; null when unknown.
const ReportType* FindReportTypeByName(std::string_view name);

// The dialog's type list as label|pattern pairs joined by '|', the form wxFileDialog takes
// (no closing "||"; its filter index counts from 0, one less than filterIndex).
std::string ReportWildcard();

} // namespace brackenfold
