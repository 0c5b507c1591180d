#pragma once
// The subject-field chooser of the ViewerPlus library: a modal list of subject fields with
// check boxes. At most five may be chosen; choosing more shows the warning
// "选择关注的学科领域不能超过五个，请考虑后重选。" (caption "关注的学科领域") and the list stays
// open. The subject list text holds one item per chosen field,
// `<subject val="NAME"></subject>`, in the order of the list; the chooser starts with the
// fields whose names the given text carries ticked. Calls run on the thread of the windows.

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
    // ticked; the chosen list text on OK, `current` unchanged on cancel.
    virtual std::wstring ChooseSubjects(const std::wstring& current) = 0;
};
