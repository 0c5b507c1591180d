#pragma once
// The rewriting of a saved web page: which references it has, where they point, and the
// local names they get in the page's resource folder.
//
// Contract:
// - ParsePage rewrites the page text and registers its resources, in one pass over the
//   text: "lz_src" inside a tag becomes "src"; "self.close()" inside an inline "<script>"
//   block is removed; the first <base href="..."> is taken out and becomes the base of
//   relative references; then every <link ... href="V"> and every src="V" attribute (links
//   first) is resolved. A resource (a name with a ".") is registered with a unique local
//   name and V becomes "./NAME/LOCAL"; a name holding ".swf", ".php" or ".wav" empties V;
//   anything else stays as written. Only http(s) URLs are registered, and local files
//   ("file:///" or relative ones) only when the page itself is a local file. At most
//   kMaxResources per page; the rest stay as written.
// - Local names are the last path segment with "\ / : * ? \" < > | #" and control
//   characters replaced by "_", never only dots, at most 120 characters; a name taken (letter
//   case ignored) gets "(1)", "(2)" ... before its extension. They never leave the folder.
// - ResolveUrl resolves by the page's folder, its site root (both keep the page's scheme)
//   and the base: "//host/x" keeps the page's scheme, "/x" is below the site root, "../"
//   never climbs above it; the query of the file part is dropped ("?" then "&"), and so is a
//   fragment. "file:///" references give the local path; another scheme (data:,
//   javascript:, ...) is returned as it stands.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace citeforge {

constexpr size_t kMaxResources = 5000;

struct SPageResource {
    std::wstring source;  // an absolute http(s) URL, or a local path
    std::wstring name;    // the unique local name
};

// The local names given so far (kept upper-cased for the case-blind comparison).
class CUsedNames {
public:
    // A unique name for `name` (made safe first); "" when it cannot be a file name.
    std::wstring Take(const std::wstring& name);
    size_t Count() const { return m_taken.size(); }

private:
    std::set<std::wstring> m_taken;
    std::map<std::wstring, int> m_next;  // the next number to try, by the upper-cased name
};

// The page's base for relative references.
struct SPageBase {
    std::wstring root;    // "http://host", "https://host", or "file://" for a local page
    std::wstring folder;  // the page's folder without a trailing "/"
    bool local = false;   // the page is a local file
};
SPageBase PageBaseOf(const std::wstring& pageUrl);

std::wstring ResolveUrl(const std::wstring& v, const std::wstring& siteRoot, const std::wstring& pageFolder,
                        const std::wstring& base);
std::wstring GetSiteRoot(const std::wstring& url);
std::wstring GetUrlFileName(const std::wstring& url);
std::wstring GetUrlExtension(const std::wstring& url);
// A name not in `used` (letter case ignored): the name for n = 0, else base(n).ext.
std::wstring MakeUniqueName(const std::wstring& name, const std::set<std::wstring>& used, int n = 0);
// A local path of a "file:///" URL ("file:///C:/x" gives "C:/x", "file:///tmp/x" "/tmp/x").
std::wstring LocalPathOfFileUrl(const std::wstring& url);
bool IsHttpUrl(const std::wstring& url);

std::wstring TrimBlanks(const std::wstring& text);
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
std::wstring ReplaceAll(std::wstring text, const std::wstring& sought, const std::wstring& replacement);
// Lower-cases ASCII letters only (so positions stay the same).
std::wstring LowerAscii(std::wstring text);

// The steps of ParsePage, each on its own.
std::wstring FixLazySrc(const std::wstring& text);
std::wstring RemoveSelfClose(const std::wstring& text);
// Removes the first base tag with an href; its value ("" when there is none).
std::wstring TakeBaseHref(std::wstring& text);

// Rewrites the page (as fetched from pageUrl, saved as NAME.html) and registers its resources.
void ParsePage(std::wstring& text, const std::wstring& pageUrl, const std::wstring& pageName,
               std::vector<SPageResource>& resources, CUsedNames& used);

}  // namespace citeforge
