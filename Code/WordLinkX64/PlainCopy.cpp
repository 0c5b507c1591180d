// Removing field codes: a new document in which the add-in's marks, reference list and style
// field are plain text, for handing the text to a publisher. The user's document is saved at
// most once (when it has no file yet) and otherwise left alone; the copy is never saved over
// it.
//
// The copy is the saved file taken as the new document's template (page setup, styles) with
// its content replaced by the source's live content, so that edits made since the last save
// are in it as the user sees them.

#include "Code/WordLinkX64/Commands.h"
#include "Code/WordLinkX64/Connect.h"
#include "Code/WordLinkX64/ToolBridge.h"
#include "Code/WordLinkX64/WordCalls.h"
#include "Platform/System/Path.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;

// The code text every field of the add-in carries (marks, list and style field).
constexpr const wchar_t* kAddInFieldMark = L"ADDIN VemoSM.";
constexpr int kRemoveFormatUsage = 104;

int Ask(const wchar_t* text, UINT buttons) {
    return MessageBoxW(nullptr, text, L"提示", buttons | MB_TASKMODAL | MB_ICONINFORMATION);
}

// The document's file when it exists on disk (a never-saved document's name is no file).
std::wstring FileOnDisk(IDispatch* document) {
    Value name;
    if (FAILED(Get(document, L"FullName", name))) return L"";
    const std::wstring path = name.text();
    return !path.empty() && PathFileExistsW(path.c_str()) ? path : L"";
}

}  // namespace

void CConnect::RemoveFormat() {
    if (!HasOpenDocument()) return;
    Object source(ActiveDocument());
    if (!source) return;
    bool any = false;
    ForEachField(source.get(), [&](const Object& field, long) { return any = IsDefinedField(field.get(), kAddInFieldMark); });
    if (!any) {
        Ask(L"此文档中不存在Vemo参考文献的域代码。", MB_OK);
        ReportOperation(kRemoveFormatUsage);
        return;
    }
    std::wstring file = FileOnDisk(source.get());
    const bool saved = !file.empty();
    const wchar_t* question =
        saved ? L"此操作将建立一份新的Word文档，并除去所有参考文献格式。\n原始文件将保持原样。是否继续操作？"
              : L"此文档未保存。“去除格式化”前将保存有域代码的原文档。\n是否保存？";
    if (Ask(question, MB_YESNO) != IDYES) return;
    if (!saved) {
        // The word processor asks for a name; a cancelled or failed save ends the command.
        Value done;
        if (FAILED(Get(source.get(), L"Save", done))) return;
        file = FileOnDisk(source.get());
        if (file.empty()) return;
    }

    Object documents = Member(m_spApplication, L"Documents");
    Value added;
    if (FAILED(Get(documents.get(), L"Add", added, {TextVariant(file), Omitted(), IntVariant(0)})) || !added.object()) return;
    Object copy(added.release());
    Object content = Member(source.get(), L"Content");
    Object target = Member(copy.get(), L"Content");
    if (!content || !target) return;
    if (FAILED(Put(target.get(), L"FormattedText", ObjectVariant(content.get())))) return;

    // Each unlink changes the collection: the walk starts again from the first field. A field
    // that refuses to be unlinked is stepped over like any other.
    Object fields = Member(copy.get(), L"Fields");
    for (long i = 1;;) {
        Value count;
        if (FAILED(Get(fields.get(), L"Count", count)) || i > count.number()) break;
        Object field = Member(fields.get(), L"Item", {IntVariant(i)});
        if (!field || !IsDefinedField(field.get(), kAddInFieldMark)) {
            ++i;
            continue;
        }
        Value shown;
        // HRESULT dropped: a refused setting leaves the property as it was.
        if (SUCCEEDED(Get(field.get(), L"ShowCodes", shown)) && shown.number() != 0) (void)Put(field.get(), L"ShowCodes", Flag(false));
        Value unlinked;
        if (FAILED(Get(field.get(), L"Unlink", unlinked))) {
            ++i;
            continue;
        }
        i = 1;
    }
    Value activated;
    // HRESULT dropped: refused, the document stays as it was and the command goes on.
    (void)Get(copy.get(), L"Activate", activated);
    ReportOperation(kRemoveFormatUsage);
}

}  // namespace wordlink
