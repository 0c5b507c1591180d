#pragma once
// The document reader engine as the data server uses it: the metadata of a document file and
// the DOI it carries. Only PDF documents are read; any other file answers empty.

#include <map>
#include <string>

namespace vemo::platform::reader {

// The metadata of a PDF file: every entry of its information dictionary under its own name
// ("Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate", ... and
// custom ones), its XMP packet as "XMP" when it has one, and "doi" when a DOI was found (see
// DocumentDoi). Empty for a missing file, a file that is not a PDF, or one that cannot be
// opened (damaged, or encrypted with a password, or when the PDF engine cannot be loaded).
std::map<std::wstring, std::wstring> PdfMetadata(const std::wstring& path);

// The DOI of a document: in this order, an information entry named "doi" (any letter case);
// the XMP properties prism:doi, pdfx:doi or any element or attribute named DOI, and
// dc:identifier values that are DOIs; then a DOI written in the subject, the keywords or the
// title. "doi:" and resolver prefixes (https://doi.org/) are taken off. Empty when there is
// none, or the file is not a readable PDF.
std::wstring DocumentDoi(const std::wstring& path);

// The DOI within a text ("10." followed by a registrant code, "/" and a suffix), with trailing
// punctuation taken off; empty when the text holds none.
std::wstring FindDoiInText(const std::wstring& text);

}  // namespace vemo::platform::reader
