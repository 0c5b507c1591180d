#pragma once
// Records with PDF full texts for the reading benchmarks: a unit with one folder on the data
// server, and records whose full text is a PDF written by the caller, filed where the server
// keeps it (the unit's folder of the sync tree); and the shown 900 x 600 top-level window the
// benchmarks' reading views live in.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

struct ReadingRecords {
    std::wstring user, unit, folder;

    // The unit and its folder; false when the server refuses them.
    bool Begin(ISwitchboard& sb, const std::wstring& userName) {
        user = userName;
        auto u = std::make_shared<SVunInfo>();
        u->sVunName = L"阅读";
        if (sb.AddVun(u, user, 0, 1) != 0) return false;
        unit = u->sVunGuid;
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = L"全文";
        f->sParentGuid = unit;
        f->sVunGuid = unit;
        if (sb.AddCategory(f, unit, user, 1) != 0) return false;
        folder = f->sCategoryGuid;
        return true;
    }

    // A record titled `title` whose full text `write` makes at `source`; its GUID, or "" when
    // it could not be stored.
    std::wstring Add(ISwitchboard& sb, const std::wstring& title, const std::string& source,
                     const std::function<bool(const std::string&)>& write) {
        if (!write(source)) return L"";
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        r->sPath = vemo::text::Utf8ToWide(source);
        RecordList<SLiteratureInfo> records{r};
        if (sb.AddMultiLiterature(records, unit, user, folder, 0) != 0) return L"";
        RecordList<SLiteratureListInfo> rows;
        if (sb.GetLiteratureListInfo(rows, unit, user, folder) != 0) return L"";
        std::wstring guid;
        for (const auto& row : rows)
            if (row->sTitle == title) guid = row->sLiterGuid;
        std::shared_ptr<SLiteratureInfo> stored;
        if (guid.empty() || sb.GetLiteratureInfo(stored, unit, user, guid, 512, 0) != 0 || !stored) return L"";
        std::string filed = vemo::text::WideToUtf8(stored->sPath);
        std::replace(filed.begin(), filed.end(), '\\', '/');
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(filed).parent_path(), ec);
        if (filed != source && !std::filesystem::copy_file(source, filed, std::filesystem::copy_options::overwrite_existing, ec))
            return L"";
        return guid;
    }
};

// One shown pop-up window of 900 x 600 for the process, made on first use.
inline HWND ReadingBenchWindow() {
    static HWND top = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ReadingBenchTop";
        RegisterClassExW(&wc);
        HWND h = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr, nullptr,
                                 nullptr, nullptr);
        ShowWindow(h, SW_SHOW);
        return h;
    }();
    return top;
}
