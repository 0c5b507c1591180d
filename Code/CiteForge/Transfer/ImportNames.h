#pragma once
// The name rules of new learning units and folders made during an import. Each gives the
// empty text for a good name, else the message that refuses it.
//
// - Folder names: not blank (U+0020 removed), at most 50 characters, none of
//   / ? * : " \ & | # < > “ ”.
// - Unit names: not empty after trimming white space at both ends, none of the folder
//   name's characters except ”; no length limit.
// - Unit names given in the unit and folder chooser: the folder rule with the unit's texts.

#include <string>

namespace citeforge {

std::wstring ValidateFolderName(const std::wstring& name);
std::wstring ValidateVunName(const std::wstring& name);
std::wstring ValidateChooserUnitName(const std::wstring& name);

}  // namespace citeforge
