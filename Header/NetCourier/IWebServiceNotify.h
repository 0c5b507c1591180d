#pragma once
// Observer of the web-access program's notifications, as NetCourier delivers them.
//
// Every operation has an empty body, so an observer overrides only what it needs. They are
// called on the thread that first called INetCourier::Initialize, one notification at a
// time, while that thread runs a message loop. Records, vectors and texts are valid only
// during the call: an observer may read them, copy them or take their contents, but keeps
// no reference. Observers detach themselves (INetCourier::DetachNotify) before they go;
// NetCourier never owns or frees them. The slot order is fixed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Header/NetCourier/NetCourierExport.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"

class NETCOURIER_API IWebServiceNotify {
public:
    // Kind 2: result of a literature search for one record of a learning unit.
    virtual void OnSearchLiteratureNotify(const std::wstring& vunGuid, const std::wstring& literGuid,
                                          std::vector<std::shared_ptr<SLiteratureInfo>>& found) {
        (void)vunGuid, (void)literGuid, (void)found;
    }
    // Kind 6.
    virtual void OnTrelDataNotify(const std::wstring& text1, const std::wstring& text2, int32_t number) {
        (void)text1, (void)text2, (void)number;
    }
    // Kinds 16 and 17: scholar search results.
    virtual void OnScholarSearchNotify(const std::wstring& query, int32_t count, int32_t searchType,
                                       std::vector<std::shared_ptr<SLiteratureInfo>>& found) {
        (void)query, (void)count, (void)searchType, (void)found;
    }
    // Kind 57: records found for a file.
    virtual void OnFileLiteratureNotify(const std::wstring& text,
                                        std::vector<std::shared_ptr<SLiteratureInfo>>& found) {
        (void)text, (void)found;
    }
    // Kind 64: push data loaded.
    virtual void OnLoadPushDataNotify(const std::wstring& vunGuid, const std::wstring& literGuid,
                                      int32_t pushType) {
        (void)vunGuid, (void)literGuid, (void)pushType;
    }
    // Kind 43: the pictures of an account (large, medium, small).
    virtual void OnUserImageInfoNotify(const std::wstring& account, const std::wstring& large,
                                       const std::wstring& medium, const std::wstring& small) {
        (void)account, (void)large, (void)medium, (void)small;
    }
    // Kind 132.
    virtual void OnAnalyPushDataNotify(std::vector<std::shared_ptr<SAnalyPushData>>& items,
                                       const std::wstring& text, int32_t number) {
        (void)items, (void)text, (void)number;
    }
    // Kind 134.
    virtual void OnAnalyPushListNotify(std::vector<std::shared_ptr<SAnalyPushData>>& items,
                                       const std::wstring& text) {
        (void)items, (void)text;
    }
    // Kind 159: an upload has ended.
    virtual void OnUploadFileNotify(const std::wstring& text, std::shared_ptr<SAdjunctInfo>& adjunct,
                                    std::shared_ptr<SWebApiResult>& result) {
        (void)text, (void)adjunct, (void)result;
    }
    // Kind 161: a download has ended.
    virtual void OnDownloadFileNotify(const std::wstring& text, std::shared_ptr<SAdjunctInfo>& adjunct,
                                      std::shared_ptr<SWebApiResult>& result) {
        (void)text, (void)adjunct, (void)result;
    }
    // Kind 164: brief search results.
    virtual void OnBriefSearchNotify(const std::wstring& text, int32_t count,
                                     std::vector<std::shared_ptr<SLiteratureInfo>>& found) {
        (void)text, (void)count, (void)found;
    }

protected:
    // Not deleted through this interface.
    ~IWebServiceNotify() = default;
};
