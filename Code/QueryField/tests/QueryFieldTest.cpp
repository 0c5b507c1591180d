// The search box through its real boundaries: registered by vemo-regsvr into the test root's
// registry, hosted windowless in "AtlAxWin140" by host-queryfield (another process) driven by
// a UI script, its faces read back from the PNGs the script takes and its events from the
// host's output; the same host shown under xvfb-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/QueryField/tests/support/FontSite.h"
#include "Header/QueryField/IQueryField.h"
#include "Platform/Controls/AtlControl.h"
#include "Platform/Com/ComSupport.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The host: frame client 260 x 80, the box at 10,10 of 200 x 24 (button area x 190..210).
constexpr int kW = 260, kH = 80, kBoxX = 10, kBoxY = 10, kBoxW = 200, kBoxH = 24;

void Register() {
    int status = -1;
    ASSERT_EQ(vemo::test::ProgramOutput("vemo-regsvr", {(vemo::test::BinDir() / "libQueryField.so").string()}, &status),
              "DllRegisterServer 0x00000000\n");
    ASSERT_EQ(status, 0);
}

// Runs the host headless with a script; its standard output.
std::string RunHost(const fs::path& dir, const std::string& script, const std::vector<std::string>& args,
                    int* status = nullptr) {
    fs::create_directories(dir);
    vemo::test::WriteFile(dir / "script.txt", script);
    setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("VEMO_HEADLESS", "1", 1);
    const std::string out = vemo::test::ProgramOutput("host-queryfield", args, status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_HEADLESS");
    return out;
}

struct Rgb {
    int r, g, b;
};
Rgb At(const fs::path& png, int x, int y) {
    const auto p = vemo::test::displayed::Rgb(png, x, y, 1, 1);
    if (p.size() != 1) return {-1, -1, -1};
    return {static_cast<int>(p[0] & 0xFF), static_cast<int>((p[0] >> 8) & 0xFF), static_cast<int>((p[0] >> 16) & 0xFF)};
}
bool Grey(Rgb c) { return c.r >= 0 && std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8 && c.r < 235; }
bool SkyBlue(Rgb c) { return c.b - c.r > 25 && c.g - c.r > 15; }

// How many pixels of a part match a test.
template <class Test>
int Count(const fs::path& png, int x, int y, int w, int h, Test test) {
    int n = 0;
    for (const uint32_t c : vemo::test::displayed::Rgb(png, x, y, w, h))
        if (test(Rgb{static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)}))
            ++n;
    return n;
}
int PromptInk(const fs::path& png) {
    return Count(png, kBoxX + 6, kBoxY + 4, 150, kBoxH - 8,
                 [](Rgb c) { return std::abs(c.r - 129) < 40 && std::abs(c.r - c.b) < 8 && std::abs(c.r - c.g) < 8; });
}
// The image at the right end: dark glass ink, grey disc, red disc.
int GlassInk(const fs::path& png) {
    return Count(png, kBoxX + kBoxW - 20, kBoxY + 4, 16, 16, [](Rgb c) { return Grey(c) && c.r < 140; });
}
int RedDisc(const fs::path& png) {
    return Count(png, kBoxX + kBoxW - 20, kBoxY + 4, 16, 16, [](Rgb c) { return c.r > 180 && c.g < 90 && c.b < 90; });
}
int GreyDisc(const fs::path& png) {
    return Count(png, kBoxX + kBoxW - 20, kBoxY + 4, 16, 16,
                 [](Rgb c) { return Grey(c) && c.r > 140 && c.r < 180; });
}

TEST(QueryField, RegistrationWritesTheControlKeys) {
    Register();
    const std::string key = vemo::test::ProgramOutput("vemo-reg", {"query", "HKCR\\CLSID\\{70883968-8AF2-4483-9FDD-FEF820179722}", "/s"});
    const std::string lib = (vemo::test::BinDir() / "libQueryField.so").string();
    EXPECT_NE(key.find("\\MiscStatus\\1\n  (default)\tREG_SZ\t131473\n"), std::string::npos) << key;
    EXPECT_NE(key.find("\\ToolboxBitmap32\n  (default)\tREG_SZ\t" + lib + ", 102\n"), std::string::npos) << key;
    EXPECT_NE(key.find("\\Control\n"), std::string::npos) << key;
    EXPECT_NE(key.find("  AppID\tREG_SZ\t{DF06A1D9-7586-4A38-A967-0454E14C0043}\n"), std::string::npos) << key;
    const std::string appid = vemo::test::ProgramOutput("vemo-reg", {"query", "HKCR\\AppID\\QueryField.DLL"});
    EXPECT_NE(appid.find("{DF06A1D9-7586-4A38-A967-0454E14C0043}"), std::string::npos) << appid;
}

// One walk through the states: idle, hover, editing, typed text, the clear button under the
// mouse, cleared; each face checked by its pixels, the events in order.
TEST(QueryField, ClickTypeAndClearDrawEachStateAndRaiseTheEvents) {
    Register();
    const fs::path d = vemo::test::Root() / "walk";
    const int midY = kBoxY + kBoxH / 2, button = kBoxX + kBoxW - 12;
    const std::string s = [&] {
        auto p = [&](const char* n) { return (d / n).string(); };
        return "snap " + p("idle.png") + "\n" + "move 100 " + std::to_string(midY) + "\nsnap " + p("hover.png") +
               "\nmove 100 70\nsnap " + p("left.png") + "\nclick 100 " + std::to_string(midY) + "\nsnap " +
               p("editing.png") + "\ntype ab\nsnap " + p("text.png") + "\nmove " + std::to_string(button) + " " +
               std::to_string(midY) + "\nsnap " + p("red.png") + "\nclick " + std::to_string(button) + " " +
               std::to_string(midY) + "\nsnap " + p("cleared.png") + "\nclose\n";
    }();
    int status = -1;
    const std::string out = RunHost(d, s, {"--events", "--prompt", "搜索文献"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "OnEnChange a\nOnEnChange ab\nOnEnChange \nOnClear\ntext \n");

    // Idle: silver frame (inner outline at x = 2 of the box), white inside, prompt, glass.
    EXPECT_TRUE(Grey(At(d / "idle.png", kBoxX + 2, midY)));
    const Rgb inside = At(d / "idle.png", kBoxX + 100, kBoxY + 3);
    EXPECT_EQ(inside.r + inside.g + inside.b, 3 * 255);
    EXPECT_GT(PromptInk(d / "idle.png"), 10);
    EXPECT_GT(GlassInk(d / "idle.png"), 10);
    // Hover turns the frame sky blue; leaving turns it back.
    EXPECT_TRUE(SkyBlue(At(d / "hover.png", kBoxX + 2, midY)));
    EXPECT_TRUE(Grey(At(d / "left.png", kBoxX + 2, midY)));
    // Editing: the frame stays lit, no prompt, no image.
    EXPECT_TRUE(SkyBlue(At(d / "editing.png", kBoxX + 2, midY)));
    EXPECT_EQ(PromptInk(d / "editing.png"), 0);
    EXPECT_EQ(GlassInk(d / "editing.png") + GreyDisc(d / "editing.png") + RedDisc(d / "editing.png"), 0);
    // Text: the grey clear button; under the mouse a red one.
    EXPECT_GT(GreyDisc(d / "text.png"), 20);
    EXPECT_EQ(RedDisc(d / "text.png"), 0);
    EXPECT_GT(RedDisc(d / "red.png"), 20);
    // Cleared: the prompt and the glass again.
    EXPECT_GT(PromptInk(d / "cleared.png"), 10);
    EXPECT_GT(GlassInk(d / "cleared.png"), 10);
    EXPECT_EQ(RedDisc(d / "cleared.png") + GreyDisc(d / "cleared.png"), 0);
}

TEST(QueryField, LimitsAndStyleHoldWhileTyping) {
    Register();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string type, want;
    };
    const std::vector<Case> cases = {
        {"limit3", {"--events", "--limit", "3"}, "abcdef", "OnEnChange a\nOnEnChange ab\nOnEnChange abc\ntext abc\n"},
        {"chinese", {"--events"}, "检索", "OnEnChange 检\nOnEnChange 检索\ntext 检索\n"},
    };
    for (const Case& c : cases) {
        const fs::path d = vemo::test::Root() / c.name;
        const std::string out = RunHost(d, "click 100 22\ntype " + c.type + "\nclose\n", c.args);
        EXPECT_EQ(out, c.want) << c.name;
    }
    // Without the glass an idle box shows no image.
    const fs::path d = vemo::test::Root() / "noglass";
    RunHost(d, "snap " + (d / "idle.png").string() + "\nclose\n", {"--no-glass"});
    EXPECT_EQ(GlassInk(d / "idle.png"), 0);
    EXPECT_TRUE(Grey(At(d / "idle.png", kBoxX + 2, kBoxY + kBoxH / 2)));
}

// Two boxes in one container window: both work, and when one goes the other still hears its
// edit box (the container's procedure is replaced once and given back with the last).
TEST(QueryField, TwoBoxesInOneContainerBothWork) {
    Register();
    const fs::path d = vemo::test::Root() / "twice";
    int status = -1;
    EXPECT_EQ(RunHost(d, "move 100 56\nclick 100 56\ntype x\nmove 100 22\nclick 100 22\ntype y\nclose\n", {"--events", "--twice"}, &status),
              "OnEnChange y\ntext y\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(RunHost(d, "click 100 56\ntype xy\nclose\n", {"--events", "--drop-first"}, &status),
              "OnEnChange x\nOnEnChange xy\ntext xy\n");
    EXPECT_EQ(status, 0);
}

IUnknown* MakeBox() {
    IUnknown* box = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_QueryField, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&box)),
              S_OK);
    return box;
}
template <class I>
I* Face(IUnknown* box, REFIID iid) {
    I* face = nullptr;
    EXPECT_EQ(box->QueryInterface(iid, reinterpret_cast<void**>(&face)), S_OK);
    return face;
}

// Saved into a stream and loaded into a new box: the same extent, Enabled and Prompt; a
// stream cut short loads nothing. Calls before activation act on the stored state alone.
TEST(QueryField, PersistenceRoundTripsThePropertiesAndCallsBeforeActivationKeepToTheState) {
    Register();
    IUnknown* first = MakeBox();
    ASSERT_NE(first, nullptr);
    auto* field = Face<IQueryField>(first, IID_IQueryField);
    auto* object = Face<IOleObject>(first, IID_IOleObject);
    auto* persist = Face<IPersistStreamInit>(first, IID_IPersistStreamInit);
    BSTR prompt = SysAllocString(L"检索\"文献\" & 题名");
    EXPECT_EQ(field->put_Prompt(prompt), S_OK);
    EXPECT_EQ(field->put_Enabled(VARIANT_FALSE), S_OK);
    SIZEL extent{7000, 635};
    EXPECT_EQ(object->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    // Before activation: EditText does nothing (the out value untouched), GetWnd gives 0.
    BSTR untouched = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(field->get_EditText(&untouched), S_OK);
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x1));
    ULONG wnd = 7;
    EXPECT_EQ(field->GetWnd(&wnd), S_OK);
    EXPECT_EQ(wnd, 0u);
    EXPECT_EQ(field->SetLimitText(0), S_OK);
    EXPECT_EQ(field->get_Prompt(nullptr), S_FALSE);

    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    EXPECT_EQ(persist->Save(stream, TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    HGLOBAL block = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
    const size_t size = GlobalSize(block);

    IUnknown* second = MakeBox();
    auto* field2 = Face<IQueryField>(second, IID_IQueryField);
    auto* object2 = Face<IOleObject>(second, IID_IOleObject);
    auto* persist2 = Face<IPersistStreamInit>(second, IID_IPersistStreamInit);
    // Cut short by one byte: refused, the new box keeps its defaults.
    {
        HGLOBAL cut = GlobalAlloc(GMEM_MOVEABLE, size - 1);
        std::memcpy(GlobalLock(cut), GlobalLock(block), size - 1);
        GlobalUnlock(cut);
        GlobalUnlock(block);
        IStream* short_ = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(cut, TRUE, &short_), S_OK);
        EXPECT_EQ(persist2->Load(short_), E_FAIL);
        short_->Release();
        BSTR none = nullptr;
        EXPECT_EQ(field2->get_Prompt(&none), S_OK);
        EXPECT_EQ(SysStringLen(none), 0u);
        SysFreeString(none);
    }
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(persist2->Load(stream), S_OK);
    BSTR back = nullptr;
    EXPECT_EQ(field2->get_Prompt(&back), S_OK);
    EXPECT_EQ(std::wstring(back, SysStringLen(back)), std::wstring(prompt, SysStringLen(prompt)));
    VARIANT_BOOL enabled = VARIANT_TRUE;
    EXPECT_EQ(field2->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    SIZEL got{};
    EXPECT_EQ(object2->GetExtent(DVASPECT_CONTENT, &got), S_OK);
    EXPECT_EQ(got.cx, 7000);
    EXPECT_EQ(got.cy, 635);
    SysFreeString(back);
    SysFreeString(prompt);
    stream->Release();
    for (IUnknown* u : {static_cast<IUnknown*>(field), static_cast<IUnknown*>(object), static_cast<IUnknown*>(persist),
                        first, static_cast<IUnknown*>(field2), static_cast<IUnknown*>(object2),
                        static_cast<IUnknown*>(persist2), second})
        u->Release();
}

using queryfield_testing::FontSite;

// An advise sink that counts the data changes it hears of.
struct DataSink final : IAdviseSink {
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        *ppv = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IAdviseSink) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    void OnDataChange(FORMATETC*, STGMEDIUM* medium) override {
        ++changes;
        emptyMedium = emptyMedium && medium && medium->tymed == TYMED_NULL;
    }
    void OnViewChange(DWORD, LONG) override {}
    void OnRename(IUnknown*) override {}
    void OnSave() override {}
    void OnClose() override {}
    ULONG refs = 1;
    int changes = 0;
    bool emptyMedium = true;
};

// An event sink that answers IDispatch and the box's event interface.
struct EventSink final : IDispatch {
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        *ppv = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, DIID__ISearchEditEvents)
                   ? this
                   : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }
    ULONG refs = 1;
};

std::string Bytes(IStream* stream) {
    HGLOBAL block = nullptr;
    if (FAILED(GetHGlobalFromStream(stream, &block))) return {};
    const size_t n = GlobalSize(block);
    std::string bytes(static_cast<const char*>(GlobalLock(block)), n);
    GlobalUnlock(block);
    return bytes;
}

// The OLE control surface a container meets: the real extent (two inches square at first)
// from every interface that tells it, no property pages, quick activation that sets the site
// and advises the container's event sink, data-advise sinks told of a change of Enabled, and
// persistence in a storage's "Contents" stream in the stream's own form, read back whole into
// a new box; a storage without the stream loads nothing.
TEST(QueryField, ItsComSurfaceActivatesQuicklyTellsDataChangesAndPersistsInAStorage) {
    Register();
    IUnknown* box = MakeBox();
    ASSERT_NE(box, nullptr);
    auto* quick = Face<IQuickActivate>(box, IID_IQuickActivate);
    auto* object = Face<IOleObject>(box, IID_IOleObject);
    auto* view = Face<IViewObject2>(box, IID_IViewObject2);
    SIZEL extent{};
    EXPECT_EQ(quick->GetContentExtent(&extent), S_OK);
    EXPECT_EQ(extent.cx, 5080);
    EXPECT_EQ(extent.cy, 5080);
    EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), S_OK);
    EXPECT_EQ(extent.cx, 5080);
    SIZEL set{3000, 500};
    EXPECT_EQ(quick->SetContentExtent(&set), S_OK);
    EXPECT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, 3000);
    EXPECT_EQ(extent.cy, 500);

    auto* pages = Face<ISpecifyPropertyPages>(box, IID_ISpecifyPropertyPages);
    CAUUID uuids{7, reinterpret_cast<GUID*>(0x1)};
    EXPECT_EQ(pages->GetPages(&uuids), S_OK);
    EXPECT_EQ(uuids.cElems, 0u);
    EXPECT_EQ(uuids.pElems, nullptr);

    // Quick activation: the site set, the event sink advised on the events' point.
    FontSite site;
    EventSink events;
    QACONTAINER container{};
    container.cbSize = sizeof container;
    container.pClientSite = &site;
    container.pUnkEventSink = &events;
    QACONTROL control{};
    control.cbSize = sizeof control;
    QACONTAINER small = container;
    small.cbSize = 8;
    EXPECT_EQ(quick->QuickActivate(&small, &control), E_INVALIDARG);
    EXPECT_EQ(quick->QuickActivate(&container, nullptr), E_POINTER);
    ASSERT_EQ(quick->QuickActivate(&container, &control), S_OK);
    EXPECT_EQ(control.dwMiscStatus, 131473u);
    EXPECT_NE(control.dwEventCookie, 0u);
    EXPECT_EQ(control.dwPropNotifyCookie, 0u);
    EXPECT_EQ(events.refs, 2u);  // held by the point
    IUnknown* given = nullptr;
    EXPECT_EQ(object->GetClientSite(&given), S_OK);
    EXPECT_EQ(given, static_cast<IUnknown*>(&site));
    EXPECT_EQ(AtlUnadvise(box, DIID__ISearchEditEvents, control.dwEventCookie), S_OK);
    EXPECT_EQ(events.refs, 1u);

    // Data advise: told of Enabled's change, with no data when asked for none; gone after
    // DUnadvise; the box renders no format.
    auto* data = Face<IDataObject>(box, IID_IDataObject);
    auto* field = Face<IQueryField>(box, IID_IQueryField);
    DataSink sink;
    FORMATETC format{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    DWORD connection = 0;
    ASSERT_EQ(data->DAdvise(&format, ADVF_NODATA, &sink, &connection), S_OK);
    EXPECT_NE(connection, 0u);
    STGMEDIUM medium{};
    EXPECT_EQ(data->GetData(&format, &medium), DATA_E_FORMATETC);
    IEnumSTATDATA* listed = nullptr;
    ASSERT_EQ(data->EnumDAdvise(&listed), S_OK);
    STATDATA entry{};
    ULONG fetched = 0;
    EXPECT_EQ(listed->Next(1, &entry, &fetched), S_OK);
    EXPECT_EQ(entry.dwConnection, connection);
    EXPECT_EQ(entry.pAdvSink, &sink);
    entry.pAdvSink->Release();
    EXPECT_EQ(listed->Next(1, &entry, &fetched), S_FALSE);
    listed->Release();
    EXPECT_EQ(field->put_Enabled(VARIANT_FALSE), S_OK);
    EXPECT_EQ(sink.changes, 1);
    EXPECT_TRUE(sink.emptyMedium);
    EXPECT_EQ(data->DUnadvise(connection), S_OK);
    EXPECT_EQ(data->DUnadvise(connection), OLE_E_NOCONNECTION);
    EXPECT_EQ(field->put_Enabled(VARIANT_TRUE), S_OK);
    EXPECT_EQ(sink.changes, 1);
    EXPECT_EQ(sink.refs, 1u);

    // Persistence in a storage: the stream "Contents" holds what IPersistStreamInit writes.
    BSTR prompt = SysAllocString(L"按题名检索");
    EXPECT_EQ(field->put_Prompt(prompt), S_OK);
    EXPECT_EQ(field->put_Enabled(VARIANT_FALSE), S_OK);
    auto* storagePersist = Face<IPersistStorage>(box, IID_IPersistStorage);
    auto* streamPersist = Face<IPersistStreamInit>(box, IID_IPersistStreamInit);
    CLSID clsid{};
    EXPECT_EQ(storagePersist->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, CLSID_QueryField));
    EXPECT_EQ(storagePersist->IsDirty(), S_OK);
    IStorage* storage = nullptr;
    ASSERT_EQ(vemo::platform::com::CreateMemoryStorage(&storage), S_OK);
    ASSERT_EQ(storagePersist->Save(storage, TRUE), S_OK);
    EXPECT_EQ(storagePersist->IsDirty(), S_FALSE);
    IStream* contents = nullptr;
    ASSERT_EQ(storage->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &contents), S_OK);
    IStream* plain = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &plain), S_OK);
    ASSERT_EQ(streamPersist->Save(plain, FALSE), S_OK);
    EXPECT_EQ(Bytes(contents), Bytes(plain));
    EXPECT_EQ(Bytes(contents).size(), 4u + 8 + 4 + 2 + 4 + 2 * 6);
    contents->Release();
    plain->Release();

    IUnknown* again = MakeBox();
    ASSERT_NE(again, nullptr);
    auto* againStorage = Face<IPersistStorage>(again, IID_IPersistStorage);
    auto* againField = Face<IQueryField>(again, IID_IQueryField);
    IStorage* empty = nullptr;
    ASSERT_EQ(vemo::platform::com::CreateMemoryStorage(&empty), S_OK);
    EXPECT_EQ(againStorage->Load(empty), STG_E_FILENOTFOUND);
    EXPECT_EQ(againStorage->InitNew(empty), S_OK);
    empty->Release();
    ASSERT_EQ(againStorage->Load(storage), S_OK);
    BSTR back = nullptr;
    EXPECT_EQ(againField->get_Prompt(&back), S_OK);
    EXPECT_EQ(std::wstring(back, SysStringLen(back)), L"按题名检索");
    VARIANT_BOOL enabled = VARIANT_TRUE;
    EXPECT_EQ(againField->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    auto* againQuick = Face<IQuickActivate>(again, IID_IQuickActivate);
    EXPECT_EQ(againQuick->GetContentExtent(&extent), S_OK);
    EXPECT_EQ(extent.cx, 3000);
    EXPECT_EQ(extent.cy, 500);
    SysFreeString(back);
    SysFreeString(prompt);
    storage->Release();
    object->SetClientSite(nullptr);
    for (IUnknown* u : {static_cast<IUnknown*>(quick), static_cast<IUnknown*>(object), static_cast<IUnknown*>(view),
                        static_cast<IUnknown*>(pages), static_cast<IUnknown*>(data), static_cast<IUnknown*>(field),
                        static_cast<IUnknown*>(storagePersist), static_cast<IUnknown*>(streamPersist), box,
                        static_cast<IUnknown*>(againStorage), static_cast<IUnknown*>(againField),
                        static_cast<IUnknown*>(againQuick), again})
        u->Release();
    if (given) given->Release();
}

// Before in-place activation (or with other verbs only) the box draws its design face: the
// button-face ground, the frame and the default prompt; without an ambient font nothing at
// all. Bad arguments to the activation are refused without a crash.
TEST(QueryField, BeforeActivationTheDesignFaceIsDrawnAndBadArgumentsAreRefused) {
    Register();
    for (const bool withFont : {true, false}) {
        IUnknown* box = MakeBox();
        ASSERT_NE(box, nullptr);
        auto* object = Face<IOleObject>(box, IID_IOleObject);
        auto* view = Face<IViewObject>(box, IID_IViewObject);
        auto* place = Face<IOleInPlaceObjectWindowless>(box, IID_IOleInPlaceObjectWindowless);
        FontSite site(withFont);
        object->SetClientSite(&site);
        const RECT pos{0, 0, 200, 24}, inverted{200, 24, 0, 0};
        EXPECT_EQ(object->DoVerb(OLEIVERB_SHOW, nullptr, &site, 0, nullptr, &pos), S_OK);
        EXPECT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, reinterpret_cast<HWND>(0x5150), &pos),
                  E_INVALIDARG);
        EXPECT_EQ(place->SetObjectRects(&inverted, &inverted), S_OK);
        EXPECT_EQ(place->SetObjectRects(nullptr, nullptr), E_POINTER);

        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 24);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 200, 24};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        const RECTL bounds{0, 0, 200, 24}, empty{0, 0, 0, 24};
        EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &empty, nullptr, nullptr, 0), S_OK);
        const HRESULT drawn = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
        if (withFont) {
            EXPECT_EQ(drawn, S_OK);
            EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, GetSysColor(COLOR_BTNFACE) & 0xFFFFFF) << std::hex << GetPixel(dc, 0, 0);
            int prompt = 0;
            for (int y = 4; y < 20; ++y)
                for (int x = 6; x < 150; ++x) {
                    const COLORREF c = GetPixel(dc, x, y);
                    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
                    if (std::abs(r - 129) < 40 && r == g && g == b) ++prompt;
                }
            EXPECT_GT(prompt, 10) << "the default prompt is not drawn";
        } else {
            EXPECT_EQ(drawn, S_FALSE);
            EXPECT_EQ(GetPixel(dc, 100, 12) & 0xFFFFFF, 0u) << "drawn without a font";
        }
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        object->SetClientSite(nullptr);
        for (IUnknown* u : {static_cast<IUnknown*>(object), static_cast<IUnknown*>(view), static_cast<IUnknown*>(place), box})
            u->Release();
    }
}

TEST(QueryField, TheBoxShowsTheSameOnADisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    Register();
    const fs::path headless = vemo::test::Root() / "headless", shown = vemo::test::Root() / "shown";
    RunHost(headless, "snap " + (headless / "box.png").string() + "\nclose\n", {"--prompt", "搜索文献"});
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-queryfield", {"--prompt", "搜索文献"},
                                                  "snap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    const auto drawn = vemo::test::displayed::Rgb(headless / "box.png", 0, 0, kW, kH);
    ASSERT_EQ(drawn.size(), static_cast<size_t>(kW * kH));
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "snap.png", 0, 0, kW, kH), drawn);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "root.png", 100, 100, kW, kH), drawn);
}

}  // namespace
