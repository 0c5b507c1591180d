#pragma once
// One literature chosen in the literature chooser (ILinkAide::SelectLiterature fills a vector
// of them): the unit it was chosen in, a second text the chooser gives, and the chosen record.

#include <memory>
#include <string>

#include "Header/Records/LiteratureInfo.h"

struct SSelectedLiterature {
    std::wstring sVunGuid;
    std::wstring sExtra;
    std::shared_ptr<SLiteratureInfo> spLiterature;
};
