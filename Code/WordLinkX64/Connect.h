#pragma once
// CConnect: the object the word processor creates when it loads the add-in (one per process).
// It is the host's add-in (_IDTExtensibility2), the ribbon's provider (IRibbonExtensibility),
// the automation object the ribbon and other programs call by name (ICallbackInterface), the
// task-pane factory's consumer, the sink of the application's events and an observer of the
// data server's notices (which it ignores).
//
// Contract:
// - Every call arrives on the host's UI thread, one at a time; nothing is locked.
// - Order of life: FinalConstruct (data middle layer for client kind 2, or the sync-path box
//   and S_FALSE), OnConnection (publishes the object as its COMAddIn's Object, fills the type
//   table, builds the command bar below version "12.0", advises the application events),
//   GetCustomUI / RibbonLoaded / OnGetLabel / OnGetImage, commands by OnButtonClicked or the
//   command bar's clicks, then OnDisconnection and FinalRelease (data server left, submission
//   windows closed by "closeAll|111", companions ended by the user's exit setting).
// - One Invoke serves every dispatch face: a riid other than IID_NULL (or the platform's
//   IID_IUnknown for it) is E_INVALIDARG, ids 51
//   to 56 go to ICallbackInterface's type information, every other id to the application-event
//   map (4 DocumentOpen, 6 DocumentBeforeClose, 10 WindowActivate; others S_OK).
// - QueryInterface: IDispatch (the ICallbackInterface face), _IDTExtensibility2,
//   IRibbonExtensibility, ICallbackInterface, ISupportErrorInfo, ICustomTaskPaneConsumer.
// - Log entries go to the module's CxLog with the source file "Connect" and the function
//   "CConnect::<method>"; the loading trace goes to the debugger output ("WordLinkX64::..." or
//   "WordLink::...", by the build).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Header/CiteForge/LiteralStyle.h"
#include "Code/WordLinkX64/CitationData.h"
#include "Code/WordLinkX64/ModuleText.h"
#include "Code/WordLinkX64/WordCalls.h"
#include "Code/WordLinkX64/WordLinkX64Lib.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Com/AtlCom.h"
#include "Platform/Com/ComPtr.h"
#include "Platform/Com/DispEvent.h"
#include "Platform/Word/Word.h"

namespace wordlink {

// Type libraries of the host's interfaces (their IDispatch is answered from them when they are
// registered).
inline const GUID LIBID_AddInDesignerObjects = {0xAC0714F2, 0x3D04, 0x11D1, {0xAE, 0x7D, 0x00, 0xA0, 0xC9, 0x0F, 0x26, 0xF4}};
inline const GUID LIBID_Office = {0x2DF8D04C, 0x5BFA, 0x101B, {0xBD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0xDE, 0x52}};

// The add-in's ProgID, under which it finds its own entry in the host's COMAddIns (this
// build's).
using identity::kProgId;
// The style name shown before any document was read.
inline constexpr const wchar_t* kDefaultStyleName = L"国标7714-2005";
inline constexpr const wchar_t* kStyleLabelId = L"CurrentStyle";

// Whether a field code is the style field's: "ADDIN VemoSM.UserStyle" without case, blanks
// around it trimmed.
bool IsStyleFieldCode(const std::wstring& code);
// A style's name (common_info.name) as wide text.
std::wstring StyleName(const literalstyle::Style& style);

// The ICallbackInterface face's IDispatch, answered from the add-in's registered type library.
// Callers of this platform's automation layer name "no interface" with IID_IUnknown where
// COM uses IID_NULL; both are taken as IID_NULL, any other interface id is refused.
class CallbackFace : public IDispatchImpl<ICallbackInterface, &IID_ICallbackInterface, &LIBID_AddInLib, 1, 0> {
public:
    using Base = IDispatchImpl<ICallbackInterface, &IID_ICallbackInterface, &LIBID_AddInLib, 1, 0>;
    static bool NoInterface(REFIID riid) { return IsEqualIID(riid, IID_NULL) || IsEqualIID(riid, IID_IUnknown); }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        if (!NoInterface(riid)) return DISP_E_UNKNOWNINTERFACE;
        return Base::GetIDsOfNames(IID_NULL, names, count, lcid, ids);
    }
};

class CConnect : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CConnect, &CLSID_Connect>,
                 public ISupportErrorInfo,
                 public IDispatchImpl<_IDTExtensibility2, &IID__IDTExtensibility2, &LIBID_AddInDesignerObjects, 1, 0>,
                 public IDispEventSimpleImpl<1, CConnect, &vemo::platform::word::DIID_ApplicationEvents2>,
                 public IDispatchImpl<IRibbonExtensibility, &IID_IRibbonExtensibility, &LIBID_Office, 2, 4>,
                 public CallbackFace,
                 public IZyDataNotice,
                 public IDispatchImpl<ICustomTaskPaneConsumer, &IID_ICustomTaskPaneConsumer, &LIBID_Office, 2, 4> {
public:
    using CallbackDispatch = CallbackFace::Base;
    using EventSink = IDispEventSimpleImpl<1, CConnect, &vemo::platform::word::DIID_ApplicationEvents2>;

    CConnect();
    ~CConnect();

    DECLARE_REGISTRY_RESOURCEID(101)
    DECLARE_NOT_AGGREGATABLE(CConnect)

    BEGIN_COM_MAP(CConnect)
    COM_INTERFACE_ENTRY2(IDispatch, ICallbackInterface)
    COM_INTERFACE_ENTRY(_IDTExtensibility2)
    COM_INTERFACE_ENTRY(IRibbonExtensibility)
    COM_INTERFACE_ENTRY(ICallbackInterface)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(ICustomTaskPaneConsumer)
    END_COM_MAP()

    BEGIN_SINK_MAP(CConnect)
    SINK_ENTRY_INFO(1, vemo::platform::word::DIID_ApplicationEvents2, 4, &CConnect::OnDocumentOpenRef, &kOneObject)
    SINK_ENTRY_INFO(1, vemo::platform::word::DIID_ApplicationEvents2, 6, &CConnect::OnDocumentBeforeClose, &kObjectAndFlag)
    SINK_ENTRY_INFO(1, vemo::platform::word::DIID_ApplicationEvents2, 10, &CConnect::OnWindowActivate, &kTwoObjects)
    END_SINK_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    // The one Invoke of every dispatch face (see the contract above).
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // ISupportErrorInfo: S_OK for ICallbackInterface only.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    // _IDTExtensibility2.
    HRESULT OnConnection(IDispatch* application, int connectMode, IDispatch* addInInst, tagSAFEARRAY** custom) override;
    HRESULT OnDisconnection(int removeMode, tagSAFEARRAY** custom) override;
    HRESULT OnAddInsUpdate(tagSAFEARRAY** custom) override;
    HRESULT OnStartupComplete(tagSAFEARRAY** custom) override;
    HRESULT OnBeginShutdown(tagSAFEARRAY** custom) override;

    // IRibbonExtensibility (Ribbon.cpp).
    HRESULT GetCustomUI(BSTR ribbonId, BSTR* ribbonXml) override;

    // ICallbackInterface (Ribbon.cpp; UpdateStyle in StyleCommands.cpp, InsertReferences in
    // InsertByAutomation.cpp).
    HRESULT OnButtonClicked(IDispatch* pRibbonControl) override;
    HRESULT OnGetImage(BSTR strValue, IDispatch** ppdispImage) override;
    HRESULT OnGetLabel(IDispatch* pRibbonControl, BSTR* pbsLabel) override;
    HRESULT RibbonLoaded(IDispatch* pRibbonControl) override;
    HRESULT UpdateStyle(BSTR bsPath, VARIANT_BOOL* bRet) override;
    HRESULT InsertReferences(BSTR bsRefsXML, VARIANT_BOOL* pRet) override;

    // ICustomTaskPaneConsumer: keeps the factory.
    HRESULT CTPFactoryAvailable(ICTPFactory* factory) override;

    // Application events.
    void OnDocumentOpenRef(IDispatch* document);
    void OnDocumentBeforeClose(IDispatch* document, VARIANT_BOOL* cancel);
    void OnWindowActivate(IDispatch* document, IDispatch* window);

    // The document citation style (DocumentStyle.cpp): 1 done, 0 not.
    int ParseStyleFromField();
    int SaveStyleToWord(const literalstyle::Style& style);
    int ParseFormFile(const std::wstring& path, literalstyle::Style& style);
    int LoadDefaultStyle(const std::wstring& caption);
    // Takes the style's name into m_styleName and asks the ribbon for the label again.
    void PublishStyleName();

    // ---- Style commands (StyleCommands.cpp) ----------------------------------------------
    void ChangeStyle();
    void EditStyle();
    // Applies a style file (read, stored into the document, read back); false with the log
    // entry of the failed step under `function` (the read-back's only when asked).
    bool ApplyStyleFile(const std::wstring& path, const wchar_t* function, bool logReadBack);
    // Every mark and the list formatted anew with screen updating off, the saved selection
    // selected again and the style name published.
    void RefreshAfterStyleChange(IDispatch* savedSelection);

    // ---- Removing field codes and the submission commands (PlainCopy.cpp, Submission.cpp) --
    // A copy of the document in which the add-in's fields are plain text.
    void RemoveFormat();
    void Contribute();
    void Write();
    void ContributionPlatform();
    void ManageMyLib();
    // Starts HandIn with "show|NAME@111" or "close|NAME@111" and does not wait.
    void ShowSubmitWindow(const std::wstring& name);
    void CloseSubmitWindow(const std::wstring& name);

    // The command guard: true when the host has an open document; otherwise the box of string
    // 148 and false.
    bool CommandGuard();
    // Runs the command of the command table's position (1 to 12); false for another position.
    bool RunCommand(int position);

    // Closes every submission window the add-in opened ("closeAll|111" to HandIn).
    void CloseAllSubmitWindows();
    // By the exit setting "ExitProgramSet" 2, with neither the main program nor the download
    // service running for this account, ends Bulletin, CloudGate and RecordVault of the
    // add-in's folder, in that order (each asked first; terminated after 5 s).
    void EndCompanionsBySetting();

    // ---- Citations (Citations.cpp, CitationFields.cpp, ReferenceList.cpp) ----------------
    // The insert command: chosen records into the citation field at the cursor, then every
    // mark renumbered and the reference list rebuilt.
    void InsertRef();
    bool GetInsertPosition(Object* field, Object* range);
    bool GatherChosenCitations(IDispatch* field, std::wstring& xml, CitationEntries& added);
    bool WriteCitationField(Object* field, const std::wstring& xml, IDispatch* range, int& cut, unsigned& kept);
    std::wstring MakeChooserAnswerPath();

    // Whether the field is an ADDIN field whose code contains `text`.
    bool IsDefinedField(IDispatch* field, const std::wstring& text);
    // Reads the field's citation data into the map (repaired in memory when cut).
    bool ReadCitationField(IDispatch* field, CitationKeys& keys, CitationEntries& entries);
    bool ReadCitationKeys(IDispatch* field, CitationKeys& keys);
    bool FindCachedRecordByDoi(const std::wstring& doi, std::wstring& literGuid, std::wstring& unit);

    // The numbering pass over every citation field of the active document: 1 done, 0 failed.
    int SummarizingAllCitationData(CitationKeys& order, CitationEntries& data, const CitationEntries& overrides,
                                   int refresh);
    void MergeFieldCitations(const CitationKeys& fieldKeys, CitationKeys& order, CitationEntries& fieldMap,
                             CitationEntries& data, const CitationEntries& overrides, int refresh);
    // The library refresh of one unlocked record (refresh passes): by unit and DOI, else by
    // title, normalised authors, year and source among m_libraryRecords.
    void RefreshFromLibrary(SCitationEntry& fieldEntry, SCitationEntry& dataEntry);
    int MatchLibraryRecord(const std::vector<std::shared_ptr<SLiteratureInfo>>& library, SCitationEntry& fieldEntry,
                           int& matched, SCitationEntry& dataEntry);
    std::wstring FormatCandidateText(const SLiteratureInfo& record);
    // One candidate of several, as the record chooser picks it: its index (one past the list
    // takes the first), or -1 when the chooser was cancelled and the document's data stays.
    // Set by the dialogs; without it the document's data stays.
    struct LibraryCandidate {
        std::shared_ptr<SLiteratureInfo> record;
        std::wstring folderPath, referenceText;
    };
    std::function<int(const std::vector<LibraryCandidate>&)> m_chooseLibraryRecord;
    // The candidate dialog over the candidates (EditCitations.cpp).
    static int ChooseLibraryCandidate(const std::vector<LibraryCandidate>& candidates);
    std::wstring FormatNumericMark(const CitationKeys& fieldKeys, const CitationKeys& order, int& superscript);
    bool IsNumericStyle();
    void ApplyMarkFonts(IDispatch* field);
    int SetScreenUpdating(int mode);
    // The style's font (typeface, size, flags; far-east typeface) and paragraph format on a
    // Font or ParagraphFormat object (StyleFormat.cpp); a refused typeface, size, indent or
    // line unit gets its old value back and the rest goes on. Other refusals are returned.
    HRESULT ApplyFont(IDispatch* font, const literalstyle::Font* primary, const literalstyle::Font* farEast);
    HRESULT ApplyParagraphFormat(IDispatch* format, const literalstyle::Paragraph* paragraph);

    // The reference list: 1 written (or removed for an empty order), 0 otherwise; the document
    // is left as it was when the build fails.
    int CreateReferenceList(CitationKeys& order, CitationEntries& data);
    int CreateReferenceListAndRemember(CitationKeys& order, CitationEntries& data);
    void SortReferenceOrder(CitationKeys& order, const CitationEntries& data);
    void BuildFieldMap(const SLiteratureInfo& record, std::map<std::wstring, std::wstring>& fields);
    std::wstring FormatReferenceIndex(int number);
    bool AddEntryBookmark(const std::wstring& name, IDispatch* range);
    IDispatch* FindReferenceListField();
    void ClearListBookmarks();
    // One stretch of a list entry's text with its fonts.
    struct EntryRun {
        int start = 0, end = 0;
        const literalstyle::Font* font = nullptr;     // typeface, size and flags
        const literalstyle::Font* farEast = nullptr;  // typeface of East Asian text
        const literalstyle::Font* flags = nullptr;    // bold, italic, underline over `font`'s
    };
    // Appends one record's list entry to `text` as the list builder types it: in a numeric
    // style the label of `number` (none for 0), then the template pieces of the record's type.
    void ComposeReferenceEntry(const SLiteratureInfo& record, int number, std::wstring& text, std::vector<EntryRun>& runs);
    HRESULT ApplyEntryRuns(IDispatch* document, long base, const std::vector<EntryRun>& runs);

    // ---- Editing, refreshing and locating (EditCitations.cpp) ----------------------------
    void EditRef();
    void UpdateRef();
    void EditCommonFormat();
    void LocateRef();
    // The refresh pass: with `library` every unlocked record is refreshed from the user's
    // library first; then marks and list are rebuilt (the list removed when nothing is cited).
    void RefreshCitations(bool library);
    // The document style, else the default style stored into the document; false when neither.
    bool EnsureDocumentStyle(const std::wstring& caption);
    bool PrepareFormatDialog(class CStyleDlg& dialog, const literalstyle::Style& copy, std::wstring& error);
    // The key the user picks among a citation's records in the location dialog (empty: none).
    std::wstring ChooseCitedLiteral(const CitationKeys& keys, const CitationEntries& entries);
    // Rewrites the list entry of one record in place, over its bookmark.
    void RefreshReferenceEntries(const std::wstring& key, const CitationEntries& records);
    void WriteReferenceEntry(int number, IDispatch* range, const std::wstring& key, const CitationEntries& records);
    // Loads the user's library (every unit's records) into m_libraryRecords.
    void LoadLibraryRecords();

    // ---- Insertion by automation (InsertByAutomation.cpp) --------------------------------
    // Unit GUID to its DOIs, in ordinal order of the GUID texts.
    using UnitDois = std::map<std::wstring, std::vector<std::wstring>>;
    bool GatherCitationsByDoi(IDispatch* field, const UnitDois& units, std::wstring& xml, CitationEntries& added);
    HRESULT AutomationFailure(const std::wstring& description, VARIANT_BOOL* pRet);
    void BringWordToFront();

    // Lookups (owned references, null for none).
    bool IsFieldhasLiteral(IDispatch* field, const std::wstring& key);
    // Every citation field citing the key in document order (the first only when asked).
    std::vector<Object> GetFieldsCitingLiteral(const std::wstring& key, bool firstOnly = false);
    Object FindFirstFieldCitingLiteral(const std::wstring& key);
    Object GetSelectedField(IDispatch* selection);
    Object FindFieldAroundRange(IDispatch* range);
    Object FindCitationFieldNextTo(IDispatch* range);
    void ScanLiteralBookmarks();
    bool HasOpenDocument();
    int CountFieldsInRange(IDispatch* range);
    bool RangeHasFields(IDispatch* range) { return CountFieldsInRange(range) != 0; }
    IDispatch* FindBookmark(const std::wstring& name);

    // The active document (an added reference), null without one.
    IDispatch* ActiveDocument();
    int DocumentCount();

    // Members (see the data model of the connection object).
    CComPtr<IDispatch> m_spApplication;
    CComPtr<IRibbonUI> m_spRibbonUI;
    CComPtr<IDispatch> m_spAddInInstance;
    CComPtr<IRibbonControl> m_spLabelControl;
    CComPtr<IDispatch> m_spCommandBar;
    std::vector<std::shared_ptr<class CBtnEvent>> m_buttonEvents;
    CComBSTR m_ribbonXml;
    std::wstring m_styleName = kDefaultStyleName;
    std::wstring m_labelControlId;
    literalstyle::Style m_style;
    std::map<std::wstring, std::wstring> m_literatureTypes;
    int m_dataNoticeAttached = 0;
    CitationKeys m_citationOrder;
    CitationEntries m_citationData;
    std::vector<std::shared_ptr<SLiteratureInfo>> m_libraryRecords;
    // The library's author lists normalised once per refresh pass (same order as the records;
    // each when first asked for, see LibraryAuthors), and the records' places by (title, year)
    // and by (unit, literature GUID) and (unit, DOI).
    std::vector<std::wstring> m_libraryAuthors;
    std::vector<char> m_libraryAuthorsMade;
    std::multimap<std::pair<std::wstring, std::wstring>, size_t> m_libraryByTitleYear, m_libraryByUnitGuid,
        m_libraryByUnitDoi;
    const void* m_libraryIndexed = nullptr;
    bool m_libraryIndexValid = false;
    void IndexLibrary(const std::vector<std::shared_ptr<SLiteratureInfo>>& library);
    const std::wstring& LibraryAuthors(const std::vector<std::shared_ptr<SLiteratureInfo>>& library, size_t i);
    std::map<std::wstring, std::wstring> m_literalBookmarks;
    int m_bLiteralBookmarksKnown = 0;
    CComPtr<ICTPFactory> m_spCtpFactory;
    // A document's identity (not counted) to its task pane.
    std::map<IUnknown*, CComPtr<_CustomTaskPane>> m_taskPanes;
    // The connect mode given at OnConnection (tests of the host's modes read nothing else).
    int m_connectMode = -1;

private:
    HRESULT BuildCommandBar();
    void TearDownCommandBar();
    // The middle layer was initialised but the client not registered (left in FinalRelease).
    bool m_middleLayerOnly = false;
    static _ATL_FUNC_INFO kOneObject;
    static _ATL_FUNC_INFO kObjectAndFlag;
    static _ATL_FUNC_INFO kTwoObjects;
};

}  // namespace wordlink
