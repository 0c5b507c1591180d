#pragma once
// The configuration document: XML look-ups, loading and saving, and its download.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemo::hostbook {

// One parsed XML document.
class CConfigXml {
public:
    CConfigXml();
    ~CConfigXml();
    CConfigXml(const CConfigXml&) = delete;
    CConfigXml& operator=(const CConfigXml&) = delete;

    // False when the text or file is not well-formed XML.
    bool LoadText(const std::wstring& text);
    bool LoadFile(const std::wstring& path);
    // Writes the document to a file beside `path` and moves it over `path` once complete.
    bool SaveFile(const std::wstring& path) const;
    // The document as XML text.
    std::wstring Xml() const;

    // The text of the first element named `name` in document order (".//name"); empty when
    // there is none or the name is not an element name.
    std::wstring FirstText(const std::wstring& name) const;
    // The texts of every element named `name`, in document order.
    std::vector<std::wstring> AllTexts(const std::wstring& name) const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};

struct SHttpAnswer {
    bool answered = false;  // a response arrived
    long status = 0;
    std::wstring text;      // the body, decoded per its charset
};

// Lets another thread end a download in progress.
class CDownloadStop {
public:
    // Ends a download in progress soon; downloads not started yet do not start.
    void Stop();
    bool Stopped() const;

private:
    friend SHttpAnswer HttpGet(const std::wstring& url, long timeoutMs, CDownloadStop& stop);
    mutable std::mutex m_mutex;
    bool m_stopped = false;
    std::function<void()> m_abort;  // of the download in progress
};

// A GET of `url`; each phase (connecting, sending, waiting for and receiving the answer) gives
// up after `timeoutMs`.
SHttpAnswer HttpGet(const std::wstring& url, long timeoutMs, CDownloadStop& stop);

}  // namespace vemo::hostbook
