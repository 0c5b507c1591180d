// The document's citation style: the style field "ADDIN VemoSM.UserStyle" read and written,
// style files read, the default style applied and the style name published to the ribbon.
//
// The field's data is base64 of a zlib stream of the serialised style; both directions are
// the style library's (strict base64, output room for any style, bounded inflation), so small
// or incompressible styles are written and larger ones read, and damaged data reads as no
// style. Field codes are compared with surrounding blanks trimmed and without case; what is
// written is exactly the code.

#include <cwchar>
#include <filesystem>

#include "Header/CiteForge/StyleFile.h"
#include "Header/CiteForge/StyleText.h"
#include "Code/WordLinkX64/Commands.h"
#include "Code/WordLinkX64/Connect.h"
#include "Code/WordLinkX64/WordCalls.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Base64.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;
using vemo::platform::word::InvokeByName;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0xA0 || c == 0x3000; }

}  // namespace

bool IsStyleFieldCode(const std::wstring& code) {
    size_t begin = 0, end = code.size();
    while (begin < end && IsBlank(code[begin])) ++begin;
    while (end > begin && IsBlank(code[end - 1])) --end;
    const std::wstring trimmed = code.substr(begin, end - begin);
    return wcscasecmp(trimmed.c_str(), citeforge::kStyleFieldCode) == 0;
}

std::wstring StyleName(const literalstyle::Style& style) {
    return style.has_common_info() ? citeforge::StyleText(style.common_info().name()) : std::wstring();
}

// The first style field of the active document (an added reference), null when it has none.
static IDispatch* FindStyleField(IDispatch* document) {
    Value fields, count;
    if (FAILED(Get(document, L"Fields", fields)) || FAILED(Get(fields.object(), L"Count", count))) return nullptr;
    for (long i = 1; i <= count.number(); ++i) {
        Value field, code, text;
        if (FAILED(Get(fields.object(), L"Item", field, {IntVariant(i)})) || !field.object()) continue;
        if (FAILED(Get(field.object(), L"Code", code)) || FAILED(Get(code.object(), L"Text", text))) continue;
        const std::wstring codeText = text.text();
        if (codeText.empty() || !IsStyleFieldCode(codeText)) continue;
        return field.release();
    }
    return nullptr;
}

int CConnect::ParseStyleFromField() {
    CComPtr<IDispatch> field;
    {
        CComPtr<IDispatch> document;
        document.Attach(ActiveDocument());
        if (!document) return 0;
        field.Attach(FindStyleField(document));
    }
    if (!field) {
        VEMO_LOG_AS(L"Connect", L"CConnect::ParseStyleFromField", CXLOG_LEVEL_MESSAGE, L"can't find spFieldStyle");
        return 0;
    }
    Value data;
    const HRESULT hr = Get(field, L"Data", data);
    field.Release();
    if (FAILED(hr)) {
        VEMO_LOG_AS(L"Connect", L"CConnect::ParseStyleFromField", CXLOG_LEVEL_MESSAGE, L"spFieldStyle 解析失败");
        return 0;
    }
    const std::wstring text = data.text();
    if (text.empty()) {
        VEMO_LOG_AS(L"Connect", L"CConnect::ParseStyleFromField", CXLOG_LEVEL_MESSAGE, L"bsTmp bytes length is 0");
        return 0;
    }
    // Base64 is ASCII: any other character makes the data unreadable.
    std::string ascii;
    ascii.reserve(text.size());
    for (wchar_t c : text) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '\x01');
    std::string bytes;
    if (!vemo::platform::Base64DecodeStrict(ascii, bytes)) {
        VEMO_LOG_AS(L"Connect", L"CConnect::ParseStyleFromField", CXLOG_LEVEL_MESSAGE, L"uncompress false");
        return 0;
    }
    literalstyle::Style parsed;
    std::string error;
    if (!citeforge::InflateStyle(bytes, parsed, nullptr, &error)) {
        // A stream that inflated but did not parse as a style, or one that did not inflate.
        VEMO_LOG_AS(
            L"Connect", L"CConnect::ParseStyleFromField", CXLOG_LEVEL_MESSAGE,
            error.find("does not hold a style") != std::string::npos ? L"ParseFromArray false" : L"uncompress false");
        return 0;
    }
    m_style.Clear();
    m_style.CopyFrom(parsed);
    m_styleName = StyleName(m_style);
    return 1;
}

int CConnect::SaveStyleToWord(const literalstyle::Style& style) {
    if (!style.IsInitialized()) {
        VEMO_LOG_AS(L"Connect", L"CConnect::SaveStyleToWord", CXLOG_LEVEL_MESSAGE, L"style Initialized false");
        return 0;
    }
    CComPtr<IDispatch> document;
    document.Attach(ActiveDocument());
    if (!document) return 0;
    CComPtr<IDispatch> field;
    field.Attach(FindStyleField(document));
    if (!field) {
        // A new field at the very start of the main text, else at its end.
        Value fields;
        if (FAILED(Get(document, L"Fields", fields))) return 0;
        for (int attempt = 0; attempt < 2 && !field; ++attempt) {
            Value content, range;
            if (FAILED(Get(document, L"Content", content)) || FAILED(Get(content.object(), L"Duplicate", range))) break;
            if (attempt == 0) {
                // HRESULT dropped: a refused setting leaves the property as it was.
                (void)Put(range.object(), L"Start", IntVariant(0));
                (void)Put(range.object(), L"End", IntVariant(0));
            } else {
                Value end;
                // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
                (void)Get(range.object(), L"End", end);
                // HRESULT dropped: a refused setting leaves the property as it was.
                (void)Put(range.object(), L"Start", IntVariant(end.number()));
            }
            Value added;
            if (SUCCEEDED(Get(fields.object(), L"Add", added,
                              {vemo::platform::com::LentObjectVariant(range.object()), IntVariant(93), Omitted(), Omitted()})) &&
                added.object())
                field = added.object();
        }
        if (!field) return 0;
        Value code, result;
        // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
        (void)Get(field, L"Code", code);
        // HRESULT dropped: a refused setting leaves the property as it was.
        (void)Put(code.object(), L"Text", TextVariant(citeforge::kStyleFieldCode));
        // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
        (void)Get(field, L"Result", result);
        // HRESULT dropped: a refused setting leaves the property as it was.
        (void)Put(result.object(), L"Text", TextVariant(L""));
        Value updated;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(field, L"Update", updated);
        // HRESULT dropped: a refused setting leaves the property as it was.
        (void)Put(field, L"ShowCodes", Flag(false));
    }
    document.Release();

    std::string encoded;
    if (!citeforge::EncodeStyleForDocument(style, encoded)) return 0;
    Value type;
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(field, L"Type", type);
    if (type.number() != 81) {
        Value deleted;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(field, L"Delete", deleted);
        return 0;
    }
    std::wstring lastError;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const HRESULT hr = Put(field, L"Data", TextVariant(std::wstring(encoded.begin(), encoded.end())));
        if (SUCCEEDED(hr)) return 1;
        wchar_t message[1024] = {};
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(hr), 0,
                       message, 1024, nullptr);
        lastError = message;
    }
    field.Release();
    wchar_t text[2048];
    std::swprintf(text, 2048, L"参考样式编辑失败。\r\n%ls\r\n请确保Word是否激活或安装了其他插件引起兼容性问题。", lastError.c_str());
    MessageBoxW(nullptr, text, L"CConnect::SaveStyleToWord", MB_OK | MB_TASKMODAL);
    return 0;
}

int CConnect::ParseFormFile(const std::wstring& path, literalstyle::Style& style) {
    if (path.empty() || !PathFileExistsW(path.c_str())) {
        VEMO_LOG_AS(L"Connect", L"CConnect::ParseFormFile", CXLOG_LEVEL_MESSAGE, L"file not exist");
        return 0;
    }
    style.Clear();
    // A file beyond what the document's field could carry back is not a style to apply.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(vemo::platform::NativePath(path), ec);
    if (ec || size > citeforge::kMaxDecodedStyleBytes) {
        VEMO_LOG_AS(L"Connect", L"CConnect::ParseFormFile", CXLOG_LEVEL_MESSAGE, L"ParseFromIstream false");
        return 0;
    }
    if (!citeforge::ReadStyleFile(path, style)) {
        VEMO_LOG_AS(L"Connect", L"CConnect::ParseFormFile", CXLOG_LEVEL_MESSAGE, L"ParseFromIstream false");
        return 0;
    }
    return 1;
}

int CConnect::LoadDefaultStyle(const std::wstring&) {
    if (ParseStyleFromField()) return 1;
    const std::wstring path = citeforge::DefaultStylePath(L"国标7714-2005.els");
    if (path.empty()) return 0;
    literalstyle::Style style;
    bool stored = false;
    if (ParseFormFile(path, style)) {
        stored = SaveStyleToWord(style) != 0;
        if (stored && ParseStyleFromField()) {
            m_styleName = StyleName(m_style);
            if (m_spRibbonUI) {
                const CComBSTR id(kStyleLabelId);
                m_spRibbonUI->InvalidateControl(id);
            }
            return 1;
        }
        if (!stored)
            VEMO_LOG_AS(L"Connect", L"CConnect::LoadDefaultStyle", CXLOG_LEVEL_MESSAGE,
                        L"LoadDefaultStyle::SaveStyleToWord false");
    }
    VEMO_LOG_AS(L"Connect", L"CConnect::LoadDefaultStyle", CXLOG_LEVEL_MESSAGE,
                L"LoadDefaultStyle::ParseStyleFromField false");
    return 0;
}

void CConnect::PublishStyleName() {
    m_styleName = StyleName(m_style);
    if (m_labelControlId.empty()) m_labelControlId = kStyleLabelId;
    if (m_spRibbonUI) {
        const CComBSTR id(static_cast<int>(m_labelControlId.size()), m_labelControlId.data());
        m_spRibbonUI->InvalidateControl(id);
    }
}

}  // namespace wordlink
