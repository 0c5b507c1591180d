// The library's factories.

#include "Code/PaperKit/AssemblyWebWnd.h"
#include "Code/PaperKit/CitationPreview.h"
#include "Code/PaperKit/FilePropertyView.h"
#include "Code/PaperKit/LiterPushProp.h"
#include "Code/PaperKit/ReplyView.h"
#include "Code/PaperKit/TrelWnd.h"
#include "Header/PaperKit/PaperKit.h"

std::shared_ptr<ITrelWnd> ITrelWnd::NewObj() { return std::make_shared<paperkit::TrelWndImpl>(); }

std::shared_ptr<ICitationPreview> ICitationPreview::NewObj() { return std::make_shared<paperkit::CitationPreview>(); }

std::shared_ptr<IFilePropertyView> IFilePropertyView::NewObj() {
    return std::make_shared<paperkit::CFilePropertyView>();
}

std::shared_ptr<IReplyView> IReplyView::NewObj() { return std::make_shared<paperkit::CReplyView>(); }

std::shared_ptr<IAssemblyWnd> IAssemblyWnd::NewObj() { return std::make_shared<paperkit::CAssemblyWebWnd>(); }

std::shared_ptr<ILiterPushPropWnd> ILiterPushPropWnd::NewObj() { return std::make_shared<paperkit::CWndLiterPushProp>(); }
