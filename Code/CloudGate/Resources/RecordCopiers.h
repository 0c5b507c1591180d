#pragma once
// Merging of a candidate record found on the web into a user's literature record. Both
// copiers clear the target's presence masks first and set the bit of every field they write,
// so a later save writes exactly the merged fields.

#include <memory>

#include "Header/Records/LiteratureInfo.h"

// Copies every metadata field (sPath and sImportant only with copyLocalFields).
void UpdateAllLiteratureFields(const std::shared_ptr<SLiteratureInfo>& candidate,
                               const std::shared_ptr<SLiteratureInfo>& target, bool copyLocalFields);
// Fills the target's empty fields; sStyle, sReferenceNum (above 0) and nDownloadNum (above 0)
// are taken from the candidate.
void UpdateEmptyLiteratureFields(const std::shared_ptr<SLiteratureInfo>& candidate,
                                 const std::shared_ptr<SLiteratureInfo>& target);
