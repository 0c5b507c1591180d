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
std::shared_ptr<IPropInterface> MakeReferencesFormatPage();
std::shared_ptr<IPropInterface> MakeReferencesAuthorPage();
std::shared_ptr<IPropInterface> MakeEnglishJournalPage();
std::shared_ptr<IPropInterface> MakeDatePage();
std::shared_ptr<IPropInterface> MakePageNumberPage();
std::shared_ptr<IPropInterface> MakeSortPage();
std::shared_ptr<IPropInterface> MakeNumberingPage();
std::shared_ptr<IPropInterface> MakeEditionPage();

}  // namespace shapecraft
