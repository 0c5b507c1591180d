#pragma once
// The process-wide resources of the web-access program: the HostBook interface, the class
// names of the scholar result page, the HTTP trace switch, keyword normalisers, the parser
// of the scholar-search reply and the detail links of records.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Code/CloudGate/Resources/ServerNotify.h"
#include "Header/Records/LiteratureInfo.h"
#include "Platform/Base/WinTypes.h"

class IHostBook;

class CGlobalRes {
public:
    // The singleton, built on first use (HostBook through IHostBook::NewObj).
    static CGlobalRes& Instance();

    // An object over a given HostBook (null: IHostBook::NewObj); Instance() uses null.
    explicit CGlobalRes(IHostBook* hostBook = nullptr);
    CGlobalRes(const CGlobalRes&) = delete;
    CGlobalRes& operator=(const CGlobalRes&) = delete;

    // HostBook's value of the key; empty without HostBook.
    std::wstring GetHostBookValue(const std::wstring& key);
    std::wstring GetHostBookText(const std::wstring& key) { return GetHostBookValue(key); }
    // The extension itself when it is an allowed attachment type, else empty.
    std::wstring GetHostBookFileType(const std::wstring& extension);

    // The downloaded scholar configuration XML.
    void SetScholarConfig(const std::wstring& text);
    // The class name of a field key of the scholar result page: the configuration's element
    // of that name when there is one (remembered), else the map's value.
    std::wstring GetScholarField(const std::wstring& key);

    // Unifies author and keyword separators to ";" and drops one trailing ";".
    static std::wstring NormalizeKeywords(const std::wstring& text);
    // Removes a leading keyword label and unifies the separators.
    static std::wstring CleanKeywords(const std::wstring& text);

    // Parses one reply page of the scholar search (UTF-8) into records appended to `out` and
    // sets the task's nMaxCount; false only for an empty reply.
    bool ParseScholarXML(const std::shared_ptr<LiteratureSearchTask>& task, const std::string& reply,
                         std::vector<std::shared_ptr<SLiteratureInfo>>& out);

    // The detail link of a record by its article type; empty without file or table name.
    std::wstring GetDetailUrl(const std::wstring& type, const std::shared_ptr<SLiteratureInfo>& record);

    // Writes an HTTP trace text (console, debugger, log); the blank-lines flag adds
    // "\r\n\r\n". Credentials in the text are masked first.
    void WiteLog(const std::string& text, bool blankLines, UINT codePage);

    // Non-zero: every HTTP request of the process is traced (registry MainSetting\WriteLogSet).
    int32_t m_nWriteLogSet = 0;

private:
    IHostBook* HostBook();

    std::mutex m_lock;  // guards the two members below
    std::map<std::wstring, std::wstring> m_mapScholarField;
    std::wstring m_strScholarConfig;
    std::mutex m_hostBookLock;
    IHostBook* m_pHostBook = nullptr;
    bool m_ownHostBookLookup = true;  // retry IHostBook::NewObj when missing
};

// The sStyle value of an article type ("Book" "1" ... "Opac" "14"); empty when unknown.
std::wstring ScholarTypeToStyle(const std::wstring& type);
// Masks the values of credentials in a trace text: query parameters named like passwords and
// tokens, and the values of the Cookie, Set-Cookie and Authorization headers.
std::wstring RedactTrace(const std::wstring& text);
