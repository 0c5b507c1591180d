// The functions of the literature-note list page (resource 103): its items, the placeholders
// of empty titles and bodies, the highlighted item, and the handlers of its elements. They
// run behind the page's script object (Platform/Html/PageView.h); the host calls InsertEx,
// locateNote and ChangeItem by name.
//
// An item is <div id=POSITION class="divitem"> holding the title line ("divtitle": the user
// "euser" and the title "etitle"), the body "content" and an empty paragraph. "euser",
// "etitle" and "content" keep the last stored text in their attribute "val".
#include <string>
#include <vector>

#include "Code/Marginalia/NoteHtml.h"
#include "Code/Marginalia/PageHelpers.h"
#include "Platform/Html/PageView.h"

namespace {

using namespace marginalia::detail;
using vemo::platform::html::PageEvent;
using vemo::platform::html::PageNode;
using vemo::platform::html::PageScript;
using vemo::platform::html::PageView;
using vemo::platform::html::ScriptValue;

const wchar_t kItemTemplate[] =
    L"<div class='divtitle' nowrap><div id='euser'></div><div id='etitle'></div></div><div id='content'></div>"
    L"<div><p>&nbsp;</p></div>";
const wchar_t kTitleTip[] = L"<span class='tip' contenteditable='false'>请输入标题</span>";
const wchar_t kContentTip[] = L"<span class='tip' contenteditable='false'>请输入内容</span>";





class ListPage final : public PageScript {
public:
    explicit ListPage(PageView& view) : m_view(view) {}

    bool Has(const std::wstring& name) const override {
        return name == L"InsertEx" || name == L"locateNote" || name == L"ChangeItem" || name == L"onselectchange";
    }

    ScriptValue Call(const std::wstring& name, const std::vector<ScriptValue>& args) override {
        if (name == L"InsertEx") return InsertEx(ScriptText(args, 1), ScriptText(args, 2), ScriptText(args, 3), ScriptText(args, 4), ScriptText(args, 6));
        if (name == L"locateNote") {
            LocateNote(ScriptText(args, 0));
        } else if (name == L"ChangeItem") {
            ChangeItem(ScriptText(args, 0), ScriptInt(args, 1), ScriptText(args, 2));
        } else if (name == L"onselectchange") {
            PageNode* item = args.empty() ? nullptr : std::get_if<PageNode*>(&args[0]) ? std::get<PageNode*>(args[0]) : nullptr;
            SelectItem(item);
        }
        return {};
    }

    bool OnPageEvent(PageView& view, PageEvent& e) override {
        PageNode* body = view.Body();
        if (!e.src || !body || !body->Contains(e.src)) return true;
        PageNode* editor = nullptr;  // the "etitle" or "content" the event lies in
        PageNode* item = nullptr;
        for (PageNode* n = e.src; n && n != body; n = n->Parent()) {
            if (!editor && (n->Id() == L"etitle" || n->Id() == L"content")) editor = n;
            if (!n->IsText() && n->Attr(L"class") == L"divitem") item = n;
        }
        const bool title = editor && editor->Id() == L"etitle";
        if (e.type == L"click") {
            // A placeholder (or anywhere in the title) puts the caret into its editor.
            if (editor && (title || e.src->Attr(L"class") == L"tip")) view.Focus(editor);
            if (item) SelectItem(item);
        } else if (e.type == L"focus" && editor && e.src == editor) {
            if (editor->Attr(L"val").empty()) editor->RemoveChildren();
            editor->SetAttr(L"contenteditable", L"true");
            view.Changed();
        } else if (e.type == L"blur" && editor && e.src == editor) {
            if (title) {
                const std::wstring str = WithoutFirstBreak(editor->InnerText());
                editor->SetInnerText(str);
                if (str != editor->Attr(L"val")) editor->SetAttr(L"val", str);
                if (str.empty()) editor->SetInnerHTML(kTitleTip);
                editor->SetAttr(L"contenteditable", L"false");
            } else {
                const std::wstring str = editor->InnerHTML();
                if (str != editor->Attr(L"val")) editor->SetAttr(L"val", str);
                if (str.empty()) editor->SetInnerHTML(kContentTip);
            }
            view.Changed();
        } else if (e.type == L"keypress" && title && e.keyCode == 13) {
            return false;  // a title stays on one line
        } else if (e.type == L"contextmenu") {
            return editor != nullptr;
        }
        return true;
    }

private:
    PageNode* InsertEx(const std::wstring& user, const std::wstring& position, const std::wstring& title,
                       const std::wstring& content, const std::wstring& after) {
        PageNode* body = m_view.Body();
        if (!body) return nullptr;
        auto div = PageNode::Element(L"div");
        div->SetAttr(L"id", position);
        div->SetAttr(L"class", L"divitem");
        div->SetInnerHTML(kItemTemplate);
        PageNode* at = nullptr;
        PageNode* previous = after.empty() ? nullptr : body->FindById(after);
        if (previous && previous != body && previous->Parent()) {
            PageNode* parent = previous->Parent();
            const PageNode* next = nullptr;
            const auto& kids = parent->Children();
            for (size_t i = 0; i < kids.size(); ++i)
                if (kids[i].get() == previous && i + 1 < kids.size()) next = kids[i + 1].get();
            at = parent->InsertBefore(std::move(div), next);
        } else {
            const PageNode* first = nullptr;
            for (PageNode* n : body->All())
                if (n->Tag() == L"div") {
                    first = n;
                    break;
                }
            // The first div of the document is one of the body's items (or their parts).
            while (first && first->Parent() != body) first = first->Parent();
            at = body->InsertBefore(std::move(div), first);
        }
        PageNode* euser = ChildById(at, L"euser");
        PageNode* etitle = ChildById(at, L"etitle");
        PageNode* econtent = ChildById(at, L"content");
        euser->SetInnerText(user);
        euser->SetAttr(L"val", user);
        if (!title.empty()) {
            etitle->SetInnerText(title);
            etitle->SetAttr(L"val", etitle->InnerText());
        } else {
            etitle->SetInnerHTML(kTitleTip);
            etitle->SetAttr(L"val", L"");
        }
        econtent->SetAttr(L"contenteditable", L"false");
        if (!content.empty()) {
            econtent->SetInnerHTML(content);
            econtent->SetAttr(L"val", econtent->InnerHTML());
        } else {
            econtent->SetInnerHTML(kContentTip);
            econtent->SetAttr(L"val", L"");
        }
        econtent->SetAttr(L"contenteditable", L"true");
        if (!m_batch) m_view.Changed();
        return at;
    }

    void LocateNote(const std::wstring& id) {
        PageNode* item = id.empty() ? nullptr : m_view.ById(id);
        if (item && item->Attr(L"class") != L"divitem") item = nullptr;
        m_view.Changed();
        if (item) m_view.ScrollTo(m_view.BoxOf(item).top);
        SelectItem(item);
    }

    void ChangeItem(const std::wstring& id, int isTitle, const std::wstring& str) {
        PageNode* item = id.empty() ? nullptr : m_view.ById(id);
        if (!item) return;
        if (isTitle) {
            PageNode* etitle = ChildById(item, L"etitle");
            if (!etitle) return;
            if (!str.empty()) {
                etitle->SetInnerText(str);
                etitle->SetAttr(L"val", etitle->InnerText());
            } else {
                etitle->SetInnerHTML(kTitleTip);
                etitle->SetAttr(L"val", L"");
            }
        } else {
            PageNode* econtent = ChildById(item, L"content");
            if (!econtent) return;
            if (!str.empty()) {
                econtent->SetInnerHTML(str);
                econtent->SetAttr(L"val", econtent->InnerHTML());
            } else {
                econtent->SetInnerHTML(kContentTip);
                econtent->SetAttr(L"val", L"");
            }
        }
        m_view.Changed();
    }

    // The selected item is remembered by its id, not its node: the host window removes the
    // items of deleted notes from the page, so a node kept from before may be gone.
    void SelectItem(PageNode* item) {
        if (!m_focusId.empty())
            if (PageNode* was = m_view.ById(m_focusId); was && was->Attr(L"class") == L"divitem")
                was->SetStyleProp(L"background-color", L"");
        m_focusId = item ? item->Attr(L"id") : std::wstring();
        if (item) item->SetStyleProp(L"background-color", L"#DDEEFF");
        m_view.Changed();
    }

    PageView& m_view;
    std::wstring m_focusId;
    bool m_batch = false;
};

const bool g_registered = [] {
    vemo::platform::html::RegisterPageScript(NoteListPageUrl(), [](PageView& view) {
        return std::unique_ptr<PageScript>(new ListPage(view));
    });
    return true;
}();

}  // namespace
