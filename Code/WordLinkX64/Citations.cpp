// The insert command: the position at the cursor, the records chosen through the record
// chooser's answer file, the citation field written, then every mark renumbered and the
// reference list rebuilt.

#include <cwctype>
#include <filesystem>
#include <fstream>

#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Code/WordLinkX64/Commands.h"
#include "Code/WordLinkX64/Connect.h"
#include "Code/WordLinkX64/ToolBridge.h"
#include "Code/WordLinkX64/WordCalls.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

using vemo::platform::com::IntVariant;
using vemo::platform::com::LentObjectVariant;
using vemo::platform::com::TextVariant;

constexpr int kRoom = 20;
// An answer file holds at most kRoom pairs of two GUIDs; anything much larger is not one.
constexpr uintmax_t kMaxAnswerBytes = 1 << 20;

// The position of the last key equal to `key` without case (0 when none).
size_t PositionOf(const CitationKeys& order, const std::wstring& key) {
    size_t at = 0;
    for (size_t i = 0; i < order.size(); ++i)
        if (vemo::text::EqualsNoCaseInLocale(order[i], key)) at = i + 1;
    return at;
}

}  // namespace

std::wstring CConnect::MakeChooserAnswerPath() {
    const std::wstring folder = GetProductFolder();
    std::error_code ec;
    std::filesystem::create_directories(vemo::platform::NativePath(folder), ec);
    return folder + NewHexGuid() + L".tmp";
}

bool CConnect::GetInsertPosition(Object* fieldOut, Object* rangeOut) {
    *fieldOut = Object();
    *rangeOut = Object();
    Object selection = Member(m_spApplication, L"Selection");
    if (!selection) {
        VEMO_LOG_AS(L"Connect", L"CConnect::GetInsertPosition", CXLOG_LEVEL_MESSAGE, L"no select");
        return false;
    }
    Value type;
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(selection.get(), L"Type", type);
    if (type.number() != 1 && type.number() != 2) {
        VEMO_LOG_AS(L"Connect", L"CConnect::GetInsertPosition", CXLOG_LEVEL_MESSAGE,
                    L"wdSelectionIP != nType && wdSelectionNormal !=nType");
        return false;
    }
    Object range = Member(selection.get(), L"Range");
    if (!range) return false;
    Object field = FindFieldAroundRange(range.get());
    if (field) {
        if (!IsDefinedField(field.get(), kCitationCodeMark)) {
            VEMO_LOG_AS(L"Connect", L"CConnect::GetInsertPosition", CXLOG_LEVEL_MESSAGE, L"!IsDefinedField");
            return false;
        }
        VEMO_LOG_AS(L"Connect", L"CConnect::GetInsertPosition", CXLOG_LEVEL_MESSAGE, L"IsDefinedField");
    } else if (type.number() == 2 && RangeHasFields(range.get())) {
        return false;
    } else {
        field = FindCitationFieldNextTo(range.get());
    }
    *fieldOut = std::move(field);
    *rangeOut = std::move(range);
    return true;
}

// Reads the answer file: false when it cannot be opened or does not hold what its count says.
static bool ReadAnswerFile(const std::wstring& path, std::vector<std::pair<std::wstring, std::wstring>>& pairs,
                           bool& nothing) {
    namespace fs = std::filesystem;
    const fs::path file = vemo::platform::NativePath(path);
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    nothing = ec || size == 0;
    if (nothing) {
        fs::remove(file, ec);
        return true;
    }
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        if (!in || size > kMaxAnswerBytes) {
            in.close();
            fs::remove(file, ec);
            return false;
        }
        bytes.resize(size);
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        bytes.resize(static_cast<size_t>(in.gcount()));
    }
    fs::remove(file, ec);
    CMsgBuffer buffer(static_cast<DWORD>(bytes.size() + 16));
    buffer.WriteBytes(bytes.data(), static_cast<DWORD>(bytes.size()));
    buffer.SetCursor(0);
    try {
        const uint32_t count = static_cast<uint32_t>(buffer.ReadInt32());
        for (uint32_t i = 0; i < count; ++i) {
            std::wstring unit, literature;
            buffer.ReadString(unit).ReadString(literature);
            pairs.emplace_back(unit, literature);
        }
    } catch (const CMsgBufferError&) {
        // A count that the file does not hold: an unreadable answer, nothing is inserted.
        pairs.clear();
        return false;
    }
    return true;
}

bool CConnect::GatherChosenCitations(IDispatch* field, std::wstring& xml, CitationEntries& added) {
    CitationKeys keys;
    CitationEntries working;
    if (field && !ReadCitationField(field, keys, working)) return false;
    const int room = kRoom - static_cast<int>(keys.size());
    if (room <= 0) return false;

    const std::wstring path = MakeChooserAnswerPath();
    {
        CHideDialog dialog;
        dialog.SetCommand(L"插入引文", path, room);
        dialog.DoModal(::GetActiveWindow());
    }
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    bool nothing = false;
    if (!ReadAnswerFile(path, pairs, nothing)) return false;
    if (nothing) return true;

    const std::wstring user = ZySysUser::Instance().GetUser();
    for (const auto& [unit, literature] : pairs) {
        SCitationEntry found;
        bool inDocument = false;
        if (const Object citing = FindFirstFieldCitingLiteral(literature)) {
            CitationKeys k;
            CitationEntries m;
            if (ReadCitationField(citing.get(), k, m)) {
                const auto it = m.find(literature);
                if (it != m.end()) {
                    found = it->second;
                    inDocument = true;
                }
            }
        }
        std::shared_ptr<SLiteratureInfo> record;
        if (!inDocument) {
            if (!IsGuidText(unit) || !IsGuidText(literature)) continue;
            if (ISwitchboard::Instance().GetLiteratureInfo(record, unit, user, literature, -1, -1) != 0 || !record) continue;
            record->sAuthors = NormalizeAuthorList(record->sAuthors, L";");
            record->sEAuthor = NormalizeAuthorList(record->sEAuthor, L";");
        }
        const std::wstring key = inDocument ? CitationKeyOf(*found.record) : CitationKeyOf(*record);
        if (!working.count(key)) keys.push_back(key);
        if (inDocument) {
            CopyCitationEntry(found, working[key]);
            CopyCitationEntry(found, added[key]);
        } else {
            CopyLiteratureInfo(*record, *working[key].record);
            CopyLiteratureInfo(*record, *added[key].record);
        }
    }
    xml = CreateXML(working, keys);
    return true;
}

bool CConnect::WriteCitationField(Object* fieldHeld, const std::wstring& xmlIn, IDispatch* range, int& cut,
                                  unsigned& kept) {
    cut = 0;
    kept = 0;
    std::wstring xml = xmlIn;
    if (!*fieldHeld) {
        Object doc(ActiveDocument());
        Object fields = Member(doc.get(), L"Fields");
        Value collapsed;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(range, L"Collapse", collapsed, {IntVariant(0)});
        Value added;
        if (SUCCEEDED(Get(fields.get(), L"Add", added, {LentObjectVariant(range), IntVariant(93), Omitted(), Omitted()})))
            *fieldHeld = Object(added.release());
    }
    if (!*fieldHeld) return false;
    IDispatch* field = fieldHeld->get();
    Object code = Member(field, L"Code");
    // HRESULT dropped: a refused setting leaves the property as it was.
    (void)Put(code.get(), L"Text", TextVariant(NewCitationFieldCode()));
    Value updated, type;
    // HRESULT dropped: refused, the document stays as it was and the command goes on.
    (void)Get(field, L"Update", updated);
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(field, L"Type", type);
    if (type.number() != 81) {
        Value deleted;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(field, L"Delete", deleted);
        *fieldHeld = Object();
        return false;
    }
    if (xml.size() > kMaxCitationData) {
        xml = RepairCitationXml(xml.substr(0, kMaxCitationData));
        cut = 1;
        const int n = CountCitationLiterals(xml);
        if (n < 0) return false;
        kept = static_cast<unsigned>(n);
    }
    const HRESULT hr = Put(field, L"Data", TextVariant(xml));
    if (FAILED(hr)) {
        wchar_t text[2048];
        std::swprintf(text, 2048, L"引文域信息设置失败。\r\n%ls\r\n请确保Word是否激活。", SystemText(hr).c_str());
        MessageBoxW(nullptr, text, L"CConnect::SaveStyleToWord", MB_OK | MB_TASKMODAL);
        return false;
    }
    Object result = Member(field, L"Result");
    // HRESULT dropped: a refused setting leaves the property as it was.
    (void)Put(result.get(), L"Text", TextVariant(L""));
    ApplyMarkFonts(field);
    // HRESULT dropped: a refused setting leaves the property as it was.
    (void)Put(field, L"ShowCodes", Flag(false));
    return true;
}

void CConnect::InsertRef() {
    const std::wstring caption = LoadText(150);
    auto box = [&](const std::wstring& text, const wchar_t* title, UINT flags) {
        // HRESULT dropped: a processor that refuses to show itself stays as it is; the message comes all the same.
        if (m_spApplication) (void)Put(m_spApplication, L"Visible", Flag(true));
        MessageBoxW(nullptr, text.c_str(), title, flags);
    };
    auto say = [&](UINT id) { box(LoadText(id), caption.c_str(), MB_OK | MB_TOPMOST | MB_TASKMODAL); };

    if (DocumentCount() == 0) return say(151);
    if (!ParseStyleFromField()) {
        VEMO_LOG_AS(L"Connect", L"CConnect::InsertRef", CXLOG_LEVEL_MESSAGE, L"style is not Initialized");
        if (!LoadDefaultStyle(caption)) {
            VEMO_LOG_AS(L"Connect", L"CConnect::InsertRef", CXLOG_LEVEL_MESSAGE, L"LoadDefaultStyle false");
            return say(152);
        }
    }
    Object field, range;
    if (!GetInsertPosition(&field, &range)) return say(154);
    std::wstring xml;
    CitationEntries added;
    if (!GatherChosenCitations(field.get(), xml, added)) return say(155);
    if (added.empty()) return;
    const int screen = SetScreenUpdating(-1);
    int cut = 0;
    unsigned kept = 0;
    if (!WriteCitationField(&field, xml, range.get(), cut, kept)) {
        SetScreenUpdating(screen);
        return say(156);
    }

    const CitationKeys before = m_citationOrder;
    m_citationOrder.clear();
    m_citationData.clear();
    // A failed pass leaves marks that do not match the list, whether or not the document was
    // numbered before: the new field goes again and the user is told.
    if (!SummarizingAllCitationData(m_citationOrder, m_citationData, added, 0)) {
        Value deleted;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(field.get(), L"Delete", deleted);
        SetScreenUpdating(screen);
        m_citationOrder.clear();
        m_citationData.clear();
        return say(157);
    }
    bool same = !before.empty() && before.size() == m_citationOrder.size();
    for (auto it = added.begin(); same && it != added.end(); ++it)
        same = PositionOf(before, it->first) == PositionOf(m_citationOrder, it->first);
    if (!same) CreateReferenceListAndRemember(m_citationOrder, m_citationData);
    SetScreenUpdating(screen);

    Value selected;
    HRESULT hr = Get(field.get(), L"Select", selected);
    if (SUCCEEDED(hr)) {
        Object selection = Member(m_spApplication, L"Selection");
        Value moved;
        hr = Get(selection.get(), L"MoveRight", moved);
    }
    if (FAILED(hr)) box(SystemText(hr), nullptr, MB_OK | MB_TOPMOST | MB_TASKMODAL);
    if (cut) {
        wchar_t text[512];
        std::swprintf(text, 512,
                      L"由于当前域要插入的引文信息过长，因此在该域只能插入%d条引文。\r\n若想继续插入，请更换引文插入位置后重试。",
                      static_cast<int>(kept));
        MessageBoxW(nullptr, text, caption.c_str(), MB_OK | MB_TASKMODAL);
    }
    ReportOperation(100);
}

}  // namespace wordlink
