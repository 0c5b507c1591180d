#pragma once
// The pages built in this library, as the factory makes them.

#include "Code/ShapeCraft/PropInterface.h"

namespace shapecraft {

std::shared_ptr<IPropInterface> MakeGeneralPage();
std::shared_ptr<IPropInterface> MakeLostItemPage();
std::shared_ptr<IPropInterface> MakeQuotationPage();
std::shared_ptr<IPropInterface> MakeQuotationCommonPage();
std::shared_ptr<IPropInterface> MakeQuotationAuthorPage();
std::shared_ptr<IPropInterface> MakePinyinNamePage();
std::shared_ptr<IPropInterface> MakeTemplatePage();
std::shared_ptr<IPropInterface> MakeReviewPage();

}  // namespace shapecraft
