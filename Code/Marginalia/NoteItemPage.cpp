// The functions of the note item page (resource 201): one note's title line ("head": the
// shown title "headem" and its editor "etitle"), its body "content" with the placeholder
// "contentem", and the "more" marker "omit" shown while the body is clipped. They run behind
// the page's script object (Platform/Html/PageView.h); the host calls LoadNoteEx, ChangeItem
// and adjustcontent by name and looks Setevent up.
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

// "Please enter a title". ShowTitle puts it into headem only; SaveTitle reads etitle, so the hint
// is never saved as a title.
const wchar_t kTitleTip[] = L"请输入标题";



// A null node is ignored, so results of ById can be passed straight in.
void Show(PageNode* n, bool on) {
    if (n) n->SetStyleProp(L"display", on ? L"" : L"none");
}

bool Shown(const PageNode* n) { return n && n->StyleProp(L"display") != L"none"; }


// The host comes in through Call and the user through OnPageEvent. The clip state is shared
// between them: AdjustContent records it in the body's "clip" attribute and in m_clipHeight, and
// ShowOmit reads both when editing starts or ends. Nothing here reports to the host; CNoteItem
// reads the elements itself when it saves.
class ItemPage final : public PageScript {
public:
    explicit ItemPage(PageView& view) : m_view(view) {}

    bool Has(const std::wstring& name) const override {
        // Setevent has no branch in Call. CNoteItem::LoadNote only checks that it exists and stops
        // before measuring and announcing the note if it does not.
        return name == L"LoadNoteEx" || name == L"ChangeItem" || name == L"adjustcontent" || name == L"Setevent";
    }

    ScriptValue Call(const std::wstring& name, const std::vector<ScriptValue>& args) override {
        // Arguments go by position and must match the lists CNoteItem builds: title, body HTML,
        // type name and position id here, then a title flag and text, then a clip flag and a CSS
        // height such as "120px".
        if (name == L"LoadNoteEx") LoadNoteEx(ScriptText(args, 0), ScriptText(args, 1), ScriptText(args, 2), ScriptText(args, 3));
        else if (name == L"ChangeItem") ChangeItem(ScriptInt(args, 0) != 0, ScriptText(args, 1));
        else if (name == L"adjustcontent") AdjustContent(ScriptInt(args, 0) != 0, ScriptText(args, 1));
        m_view.Changed();
        return {};
    }

    bool OnPageEvent(PageView& view, PageEvent& e) override {
        PageNode* src = e.src;
        if (!src) return true;
        PageNode* head = view.ById(L"head");
        PageNode* etitle = view.ById(L"etitle");
        PageNode* content = view.ById(L"content");
        PageNode* contentem = view.ById(L"contentem");
        const bool inTitle = etitle && etitle->Contains(src);
        const bool inContent = content && content->Contains(src);
        // Passing the event on inside the title and body shows no menu either, because
        // CNoteItem::OnPageEvent answers false to it.
        if (e.type == L"contextmenu") return inTitle || inContent;
        if (e.type == L"keypress") {
            if (inTitle && e.keyCode == 13) return false;  // a title stays on one line
            // The hints go on keypress, when the first character is typed, and not only when
            // editing ends.
            if (inTitle) Show(view.ById(L"headem"), false);
            if (inContent) Show(contentem, false);
            return true;
        }
        if (e.type == L"click") {
            if (contentem && contentem->Contains(src)) {
                Show(contentem, false);
                view.Focus(content);
            } else if (inContent) {
                Show(contentem, false);
                ShowOmit(true);
            } else if (head && head->Contains(src) && !inTitle) {
                OnTitle();
            }
        } else if (e.type == L"focus") {
            if (src == content) {
                ShowOmit(true);
                Show(contentem, false);
            }
        } else if (e.type == L"dragenter") {
            // Text dragged into the body: shown whole, the placeholder gone, the body focused.
            if (inContent || (contentem && contentem->Contains(src))) {
                Show(contentem, false);
                ShowOmit(true);
                view.Focus(content);
            }
        } else if (e.type == L"dragleave") {
            // Undoes what dragenter did: the clip returns, and so does the placeholder if the body
            // is still empty.
            if (inContent) {
                ShowOmit(false);
                EndContent(content->InnerHTML());
            }
        } else if (e.type == L"blur") {
            if (src == etitle) EndTitle(WithoutFirstBreak(etitle->InnerText()));
            if (src == content) {
                ShowOmit(false);
                // EndContent gets the body as it stands now, so a body emptied by the user shows
                // its placeholder again.
                EndContent(content->InnerHTML());
            }
        }
        view.Changed();
        return true;
    }

private:
    void LoadNoteEx(const std::wstring& title, const std::wstring& content, const std::wstring& type,
                    const std::wstring& pos) {
        Show(m_view.ById(L"head"), true);
        PageNode* body = m_view.ById(L"content");
        PageNode* headem = m_view.ById(L"headem");
        PageNode* etitle = m_view.ById(L"etitle");
        Show(body, true);
        Show(headem, true);
        ShowTitle(title);
        // etitle gets the real title even when it is empty and headem shows the hint, so editing
        // starts from the true text.
        if (etitle) etitle->SetInnerText(title);
        m_title = title;
        if (body) {
            body->SetAttr(L"contenteditable", L"false");
            body->SetInnerHTML(content);
            Show(m_view.ById(L"contentem"), content.empty());
            // Read back from the element and not copied from `content`, so that it has the
            // engine's own markup, the same form EndContent later compares it with.
            m_content = body->InnerHTML();
            body->SetAttr(L"contenteditable", L"true");
        }
        ChangeType(type);
        m_position = pos;
        // CNoteItem::LoadNote sets its `clipped` to 0 after this call, so the marker stays hidden
        // until adjustcontent asks for a clip.
        Show(m_view.ById(L"omit"), false);
    }

    void ShowTitle(const std::wstring& title) {
        PageNode* headem = m_view.ById(L"headem");
        if (!headem) return;
        headem->SetInnerText(title.empty() ? kTitleTip : title);
        headem->SetAttr(L"class", title.empty() ? L"tip" : L"txt");
    }

    void ChangeItem(bool title, const std::wstring& str) {
        if (title) {
            if (PageNode* etitle = m_view.ById(L"etitle")) etitle->SetInnerText(str);
            ShowTitle(str);
            m_title = str;
        } else {
            if (PageNode* body = m_view.ById(L"content")) body->SetInnerHTML(str);
            if (!str.empty()) Show(m_view.ById(L"contentem"), false);
            m_content = str;
        }
    }

    void AdjustContent(bool clip, const std::wstring& height) {
        PageNode* body = m_view.ById(L"content");
        if (!body) return;
        // With (true, "120px") the body is cut at 120px and the marker appears; with (false,
        // "300px") the height is ignored, the body is auto and the marker goes.
        body->SetAttr(L"clip", clip ? L"true" : L"false");
        body->SetStyleProp(L"overflow", L"hidden");
        m_clipHeight = clip ? height : L"";
        body->SetStyleProp(L"height", clip ? height : L"auto");
        Show(m_view.ById(L"omit"), clip);
    }

    // Into the body (a click, a drag): the body shows whole and the marker goes; out of it:
    // back to the clipped height with the marker when the body is clipped.
    void ShowOmit(bool enter) {
        PageNode* body = m_view.ById(L"content");
        if (!body) return;
        // The attribute is only read here, never changed, so it outlasts the editing: a body
        // clipped at 120px opens to auto on entering and is back at 120px with its marker on
        // leaving.
        const bool clipped = body->Attr(L"clip") == L"true";
        if (enter) {
            body->SetStyleProp(L"height", L"auto");
            Show(m_view.ById(L"omit"), false);
        } else {
            body->SetStyleProp(L"height", clipped && !m_clipHeight.empty() ? m_clipHeight : L"auto");
            Show(m_view.ById(L"omit"), clipped);
        }
    }

    void OnTitle() {
        PageNode* headem = m_view.ById(L"headem");
        PageNode* etitle = m_view.ById(L"etitle");
        // A hidden headem means the title is already being edited, so a further click on the line
        // does nothing.
        if (!Shown(headem) || !etitle) return;
        Show(headem, false);
        // Shown before it is focused, since an element with display none cannot take the focus.
        Show(etitle, true);
        m_view.Focus(etitle);
    }

    // The reverse of OnTitle, run when etitle loses the focus. The text is written back to etitle
    // too, so the editor, the shown title and m_title agree.
    void EndTitle(const std::wstring& str) {
        PageNode* etitle = m_view.ById(L"etitle");
        if (etitle) etitle->SetInnerText(str);
        if (str != m_title) m_title = str;
        ShowTitle(str);
        Show(etitle, false);
        Show(m_view.ById(L"headem"), true);
    }

    // Only ever brings the placeholder back; hiding it is done where editing or dragging begins.
    void EndContent(const std::wstring& str) {
        if (str != m_content) m_content = str;
        if (str.empty()) Show(m_view.ById(L"contentem"), true);
    }

    void ChangeType(const std::wstring& type) {
        // The name becomes part of an image file name ("Question" gives "Question.png"), so only
        // these four are accepted. Another name keeps the icon already shown.
        if (type != L"Note" && type != L"KnowledgePoint" && type != L"Question" && type != L"Impression") return;
        if (PageNode* icon = m_view.ById(L"type")) icon->SetAttr(L"src", type + L".png");
    }

    PageView& m_view;
    std::wstring m_title, m_content, m_position, m_clipHeight;
};

// The variable exists only so that its initialiser runs when the library is loaded, before a note
// window can ask for the page. The address must be the one CNoteItem passes to CreatePageView,
// hence the shared function. Each view gets its own ItemPage, so notes share no state.
const bool g_registered = [] {
    vemo::platform::html::RegisterPageScript(NoteItemPageUrl(), [](PageView& view) {
        return std::unique_ptr<PageScript>(new ItemPage(view));
    });
    return true;
}();

}  // namespace
