// The ribbon's callbacks of the connection object, the command table and the command guard.

#include <cwchar>

#include <pugixml.hpp>

#include "Code/WordLinkX64/AddInModule.h"
#include "Code/WordLinkX64/Commands.h"
#include "Code/WordLinkX64/Connect.h"
#include "Common/Log/CxLog.h"
#include "Platform/Com/Picture.h"
#include "Platform/Com/Stream.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/System/Resource.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

// The ribbon images: image name (compared without case) to PNG resource id; any other name
// gets PNG 227.
struct RibbonImage {
    const wchar_t* name;
    WORD png;
};
const RibbonImage kRibbonImages[] = {{L"CRYW", 227},  {L"BJYW", 224},   {L"GXYW", 229},  {L"DWYW", 228},
                                     {L"GHYWYS", 225}, {L"BJYS", 237},  {L"QCGSH", 226}, {L"BJZLGS", 231},
                                     {L"TG", 222},    {L"XZCBWZX", 230}, {L"GLTGK", 232}, {L"TGZX", 220}};
constexpr WORD kFallbackImage = 227;

// The ribbon ids in the order OnButtonClicked compares them.
const wchar_t* const kClickOrder[] = {L"InsertRef",   L"EditRef",        L"UpdateRef", L"LocateRef",
                                      L"ChangeStyle", L"RemoveFormat",   L"EditCommonFormat",
                                      L"Write",       L"Contribute",     L"ManageMyLib",
                                      L"ContributionPlatform",           L"EditStyle"};

// An id that is null gives an empty string, so the text alone cannot show a failure. Callers read
// hr, which is written on every call. The control must not be null.
std::wstring ControlId(IRibbonControl* control, HRESULT* hr) {
    CComBSTR id;
    *hr = control->get_Id(&id);
    return id.m_str ? std::wstring(id.m_str, id.Length()) : std::wstring();
}

// GDI+ started once for the process's pictures.
void StartImaging() {
    // The static's initialiser runs on the first call alone, and C++ makes concurrent first calls
    // wait for it, so later pictures reuse the same start.
    static ULONG_PTR token = [] {
        ULONG_PTR t = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&t, &input, nullptr);
        return t;
    }();
    (void)token;
}

}  // namespace

// Takes the first match in the table. An empty name matches no entry and so ends at the fallback.
WORD RibbonImageId(const std::wstring& name) {
    for (const RibbonImage& image : kRibbonImages)
        if (wcscasecmp(image.name, name.c_str()) == 0) return image.png;
    return kFallbackImage;
}

// Gives the caller a reference it must release, or null when any step from finding the resource to
// wrapping the bitmap fails.
IDispatch* PictureOfPng(WORD id) {
    HMODULE module = _AtlModule.GetModuleInstance();
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    const DWORD size = res ? SizeofResource(module, res) : 0;
    if (!bytes || size == 0) return nullptr;
    CComPtr<IStream> stream;
    // TRUE ties the stream's memory block to the stream, so the last release frees it and no exit
    // below has to.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return nullptr;
    ULONG written = 0;
    stream->Write(bytes, size, &written);
    LARGE_INTEGER zero{};
    // Write leaves the position at the end of the data. Without the rewind the decoder would start
    // reading there.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    StartImaging();
    Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromStream(stream);
    stream.Release();
    if (!bitmap) return nullptr;
    HBITMAP handle = nullptr;
    // A transparent background keeps the image's alpha in the 32-bit bitmap.
    const bool made = bitmap->GetLastStatus() == Gdiplus::Ok &&
                      bitmap->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &handle) == Gdiplus::Ok && handle;
    // The HBITMAP is a separate GDI object, so the GDI+ bitmap can go here, before the check, on
    // both outcomes.
    delete bitmap;
    if (!made) return nullptr;
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = handle;
    IDispatch* picture = nullptr;
    // TRUE hands the HBITMAP to the picture, which deletes it with itself. When creation fails
    // nobody has taken the handle, so it is deleted here.
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&picture)))) {
        DeleteObject(handle);
        return nullptr;
    }
    return picture;
}

std::wstring RibbonXml() {
    HMODULE module = _AtlModule.GetModuleInstance();
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(214), L"XML");
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    const auto* chars = data ? static_cast<const char16_t*>(LockResource(data)) : nullptr;
    const DWORD size = res ? SizeofResource(module, res) : 0;
    // Sizes 0 and 1 must stop here, because size / 2 - 1 would wrap round to a huge unsigned
    // count.
    if (!chars || size < 2) return {};
    // After the byte-order mark, size / 2 - 1 UTF-16 units.
    std::wstring text;
    // For example, 10 bytes are 5 units, less the mark: units is 4 and the loop reads chars[1] to
    // chars[4].
    const size_t units = size / 2 - 1;
    text.reserve(units);
    for (size_t i = 0; i < units;) {
        char32_t c = chars[1 + i++];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The test i < units keeps a high surrogate at the very end from reading
        // past the resource. i has already moved on by one, so it names the second half.
        if (c >= 0xD800 && c < 0xDC00 && i < units) c = 0x10000 + ((c - 0xD800) << 10) + (chars[1 + i++] - 0xDC00);
        text.push_back(static_cast<wchar_t>(c));
    }
    // Through the XML document and back, as the host is handed it.
    pugi::xml_document doc;
    const std::string utf8 = vemo::text::WideToUtf8(text);
    if (!doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8))
        return {};
    struct Collect : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } collect;
    // format_no_declaration stops pugixml from adding a declaration of its own. One parsed from
    // the resource is a node of the document, thanks to parse_declaration above, and is still
    // written.
    doc.save(collect, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return vemo::text::Utf8ToWide(collect.out);
}

HRESULT CConnect::GetCustomUI(BSTR, BSTR* ribbonXml) {
    if (!ribbonXml) return E_POINTER;
    const std::wstring xml = RibbonXml();
    // The member and the host get separate allocations, because the host frees the string it is
    // handed.
    m_ribbonXml.Attach(SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size())));
    *ribbonXml = SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size()));
    return S_OK;
}

HRESULT CConnect::RibbonLoaded(IDispatch* pRibbonControl) {
    // Dropped first, so that a null or refused control leaves no earlier ribbon behind.
    m_spRibbonUI.Release();
    if (!pRibbonControl) return S_OK;
    const HRESULT hr = pRibbonControl->QueryInterface(IID_IRibbonUI, reinterpret_cast<void**>(&m_spRibbonUI));
    if (FAILED(hr)) m_spRibbonUI.Detach();  // a refusal may leave anything there
    // An object without the ribbon interface counts as success and leaves the pointer null. Other
    // failures go back to the host.
    return hr == E_NOINTERFACE ? S_OK : hr;
}

HRESULT CConnect::OnGetLabel(IDispatch* pRibbonControl, BSTR* pbsLabel) {
    if (!pbsLabel) return E_POINTER;
    m_spLabelControl.Release();
    if (pRibbonControl &&
        FAILED(pRibbonControl->QueryInterface(IID_IRibbonControl, reinterpret_cast<void**>(&m_spLabelControl))))
        m_spLabelControl.Detach();  // a refusal may leave anything there
    ParseStyleFromField();
    *pbsLabel = SysAllocStringLen(m_styleName.data(), static_cast<UINT>(m_styleName.size()));
    // Checked after the label is filled in, so the text is set even when this error is returned.
    if (!m_spLabelControl) return E_POINTER;
    HRESULT hr = S_OK;
    m_labelControlId = ControlId(m_spLabelControl, &hr);
    return hr;
}

// A null name is treated as empty and gets the fallback image. A picture that cannot be made is
// returned as null with S_OK.
HRESULT CConnect::OnGetImage(BSTR strValue, IDispatch** ppdispImage) {
    if (!ppdispImage) return E_POINTER;
    const std::wstring name = strValue ? std::wstring(strValue, SysStringLen(strValue)) : std::wstring();
    *ppdispImage = PictureOfPng(RibbonImageId(name));
    return S_OK;
}

HRESULT CConnect::OnButtonClicked(IDispatch* pRibbonControl) {
    LoadText(149);
    // Comes before the pointer check: with no document open the user sees the message and the host
    // gets S_OK, even for a null control.
    if (!CommandGuard()) return S_OK;
    if (!pRibbonControl) return E_POINTER;
    CComPtr<IRibbonControl> control;
    HRESULT hr = pRibbonControl->QueryInterface(IID_IRibbonControl, reinterpret_cast<void**>(&control));
    if (FAILED(hr)) return hr;
    const std::wstring id = ControlId(control, &hr);
    control.Release();
    if (FAILED(hr)) return hr;
    // An id found nowhere in the list runs nothing and still returns S_OK.
    for (const wchar_t* known : kClickOrder) {
        if (wcscasecmp(known, id.c_str()) != 0) continue;
        // Passes the list's own spelling, so a control id in other letter case reaches the same
        // command.
        RunCommand(CommandPosition(known));
        break;
    }
    return S_OK;
}

bool CConnect::CommandGuard() {
    // The order matters: documents are counted only once there is an application.
    if (m_spApplication && DocumentCount() > 0) return true;
    const std::wstring text = LoadText(148), caption = LoadText(149);
    // The box has no owner window, so MB_TASKMODAL is what blocks this thread's other top-level
    // windows while it is open.
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_TASKMODAL);
    return false;
}

}  // namespace wordlink
