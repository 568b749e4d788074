/*
 * Parses an XML report with libxml2 and accepts just the one shape that the readers' callers
 * compare against. ReadXmlReport walks the children of the root and hands each certificate element
 * to ReadCertificate, which takes its fields in fixed order through FieldText. White space between
 * elements is skipped, and any other node there, a comment for instance, makes the result nullopt.
 * The smart pointers free the document and the copied texts on each return path.
 */
#include "ReportReadBack.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <climits>
#include <memory>

namespace brackenfold::fuzz {

namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlFree {
    // Memory from libxml2 goes back through xmlFree, which need not be the same as free or delete.
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;
using XmlTextPtr = std::unique_ptr<xmlChar, XmlFree>;

constexpr std::string_view kRoot = "ssl_cert_list";
constexpr std::string_view kCertificate = "ssl_certificate";
// The order counts: ReadCertificate expects the elements in this sequence.
constexpr std::array<std::string_view, 5> kFields{"cert_store_name", "cert_subject_name",
                                                  "cert_issuer_name", "issue_date", "expiry_date"};

std::string_view NameOf(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

bool IsElement(const xmlNode* node, std::string_view name) {
    return node->type == XML_ELEMENT_NODE && NameOf(node) == name;
}

// Layout between the elements: only white space, which the writer puts there itself.
bool IsLayout(const xmlNode* node) {
    if (node->type != XML_TEXT_NODE)
        return false;
    // xmlNodeGetContent returns a copy that the caller must free, hence the owning pointer.
    const XmlTextPtr text(xmlNodeGetContent(node));
    const std::string_view content(reinterpret_cast<const char*>(text.get()));
    return content.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::optional<std::string> FieldText(const xmlNode* field) {
    // Nested elements, comments, CDATA sections and unexpanded entity references are nodes of
    // other types and are refused. An empty field has no children and gives an empty text.
    for (const xmlNode* child = field->children; child; child = child->next) {
        if (child->type != XML_TEXT_NODE)
            return std::nullopt;
    }
    const XmlTextPtr text(xmlNodeGetContent(field));
    return std::string(reinterpret_cast<const char*>(text.get()));
}

std::optional<std::vector<std::string>> ReadCertificate(const xmlNode* certificate) {
    std::vector<std::string> texts;
    for (const xmlNode* child = certificate->children; child; child = child->next) {
        if (IsLayout(child))
            continue;
        // The number of texts read so far is the index of the next field: after two texts,
        // cert_issuer_name must follow. The size test comes first so that a sixth element does not
        // index past the array.
        if (texts.size() == kFields.size() || !IsElement(child, kFields[texts.size()]))
            return std::nullopt;
        auto text = FieldText(child);
        if (!text)
            return std::nullopt;
        texts.push_back(std::move(*text));
    }
    if (texts.size() != kFields.size())
        return std::nullopt;
    return texts;
}

} // namespace

std::optional<Records> ReadXmlReport(std::string_view document) {
    // xmlReadMemory takes the length as an int, so a larger size would not survive the cast.
    if (document.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    // The options keep the parser off the network and silent. A document that is not well-formed
    // gives a null pointer, handled below.
    const DocPtr doc(xmlReadMemory(document.data(), static_cast<int>(document.size()), "report.xml",
                                   nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root || !IsElement(root, kRoot))
        return std::nullopt;
    Records rows;
    for (const xmlNode* child = root->children; child; child = child->next) {
        if (IsLayout(child))
            continue;
        auto row = IsElement(child, kCertificate) ? ReadCertificate(child) : std::nullopt;
        if (!row)
            return std::nullopt;
        rows.push_back(std::move(*row));
    }
    return rows;
}

} // namespace brackenfold::fuzz
