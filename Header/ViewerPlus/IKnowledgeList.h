#pragma once
// The subject-field chooser of the ViewerPlus library: a modal dialog ("学科列表") of the
// library's pages listing ten categories of subject fields with check boxes. At most five may
// be chosen: a sixth is refused on the page, and confirming more than five (a stored text may
// hold more) warns "选择关注的学科领域不能超过五个，请考虑后重选。" (caption "关注的学科领域")
// and stays open. The selection text is `<List><Item id="selectN" val="NAME"></Item>...</List>`
// in the order chosen (`<List></List>` when nothing is); the chooser opens with the fields
// whose names the given text's items carry ticked. Calls run on the thread of the windows.

#include <memory>
#include <string>

#include "Header/ViewerPlus/IViewerPlus.h"

class VIEWERPLUS_API IKnowledgeList {
public:
    static std::shared_ptr<IKnowledgeList> NewObj();

    IKnowledgeList() = default;
    IKnowledgeList(const IKnowledgeList&) = default;
    IKnowledgeList& operator=(const IKnowledgeList&) = default;
    virtual ~IKnowledgeList() = default;

    // Shows the chooser (owner: the thread's active window) with the fields of `current`
    // ticked; the chosen list text on OK, `current` unchanged on cancel or the close box.
    virtual std::wstring ChooseSubjects(const std::wstring& current) = 0;
};
