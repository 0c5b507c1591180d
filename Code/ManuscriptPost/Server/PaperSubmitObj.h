#pragma once
// CPaperSubmitObj: the service's one creatable class ("ManuscriptPost.PaperSubmitObj"), on the
// server's main thread. It owns the window definitions read from the configuration (one dialog
// object each, made on the first ShowWindow or SelectNewStyle and kept for the object's life),
// its own task manager (started when the object is made) and a reference of the web-service
// client; running windows are found in the process-wide registry by their entry texts.
//
// Contract (beyond Header/ManuscriptPost/IPaperSubmitObj.h):
//  - ShowWindow runs the entries of its text in order: an entry already open is brought
//    forward (0x467) and ends the call with *pbExist true; otherwise its definition is shown,
//    and in modal mode the next entry follows only after OK, with the hand-on text of the one
//    before as its incoming text. While the journal tables still load, the call waits serving
//    other calls.
//  - SelectNewStyle shows a definition unregistered (mode 1) and answers the first style file
//    of the row chosen in its table view, or null.
//  - Windows are closed with CloseRunningWindow (SharedRoutines.h).

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Header/ManuscriptPost/IPaperSubmitObj.h"
#include "Platform/Com/AtlCom.h"
#include "Platform/Com/ErrorInfo.h"
#include "Platform/Com/TypeLib.h"

class CDataManager;
class CDlgHtmlOper;
using DBCell = std::shared_ptr<std::string>;

class CPaperSubmitObj : public CComObjectRootEx<CComSingleThreadModel>,
                        public CComCoClass<CPaperSubmitObj, &CLSID_PaperSubmitObj>,
                        public ISupportErrorInfo,
                        public IConnectionPointContainer,
                        public IDispatchImpl<IPaperSubmitObj, &IID_IPaperSubmitObj, &LIBID_PaperSubmitLibLib, 1, 0> {
public:
    CPaperSubmitObj();
    ~CPaperSubmitObj();

    DECLARE_REGISTRY_RESOURCEID(103)
    DECLARE_NOT_AGGREGATABLE(CPaperSubmitObj)

    BEGIN_COM_MAP(CPaperSubmitObj)
    COM_INTERFACE_ENTRY(IPaperSubmitObj)
    COM_INTERFACE_ENTRY2(IDispatch, IPaperSubmitObj)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override;

    HRESULT SetLocalCfgPath(BSTR bstrCfg) override;
    HRESULT CheckUpdate(BSTR bstrIP, BSTR bstrPort) override;
    HRESULT ShowWindow(BSTR bstrWndID, VARIANT_BOOL bShowModal, VARIANT_BOOL* pbExist) override;
    HRESULT SelectNewStyle(BSTR bstrWndID, VARIANT_BOOL bShowModal, BSTR* bstrRet) override;
    HRESULT GetDefaultStylePath(BSTR* bstrPath) override;
    HRESULT CloseWindow(BSTR bstrID) override;
    HRESULT IsWindowExist(BSTR bstrID, VARIANT_BOOL* pbExist) override;
    HRESULT CloseWindowContainID(BSTR bstrID, BSTR bstrIDExclude) override;
    HRESULT GetNumContainID(BSTR bstrID, LONG* pNuml) override;

    // One window definition: its dialog, made with the definition.
    struct SDlgHtmlOper {
        SDlgHtmlOper(const std::string& firstFocus, const std::wstring& fileName, int kind);
        // -1 without a dialog; modal: the dialog's end code; modeless: 0.
        int Show(bool modal, std::shared_ptr<CDataManager> manager, std::function<int(unsigned&)> library,
                 std::function<bool(std::map<std::string, DBCell>&, const std::string&, int&)> item,
                 std::function<int(CDlgHtmlOper*, unsigned)> check, int mode, const std::wstring& entry);
        std::shared_ptr<CDlgHtmlOper> m_dialog;
        std::string m_firstFocus;
        std::wstring m_fileName;
        int m_kind = 0;
        // The values a publication dialog shown by ShowWindow starts from (a new journal).
        std::map<std::string, DBCell> m_values;
    };

    // The task manager of the object's dialogs (for hosts that wait for its copies).
    std::shared_ptr<CDataManager> TaskManager() const { return m_manager; }

    int OnOpenJournalLibrary(unsigned& endCode);
    bool OnOpenItemDialog(std::map<std::string, DBCell>& values, const std::string& key, int& endCode);
    int OnCheckStyleFile(CDlgHtmlOper* dialog, unsigned endCode);

private:
    void LoadWindowDefinitions();
    void OnWindowDefinition(const std::wstring& id, const std::wstring& firstFocus, const std::wstring& fileName, int kind);
    std::shared_ptr<SDlgHtmlOper> Definition(const std::wstring& id);
    // EnsureTableTools, the loading waited for while other calls are served.
    void EnsureTables();

    std::shared_ptr<CDataManager> m_manager;
    std::map<std::wstring, std::shared_ptr<SDlgHtmlOper>> m_definitions;
    std::shared_ptr<SDlgHtmlOper> m_library, m_newItem, m_editItem;
    std::recursive_mutex m_definitionsLock;
    vemo::platform::com::ConnectionPoint m_events;
    bool m_courier = false;
    // What a dialog that ended with OK asked to be shown next (GetNextClassify), until taken.
    std::string m_nextClassify;
};
