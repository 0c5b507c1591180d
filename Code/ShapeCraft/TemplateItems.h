#pragma once
// The items a reference-list template is composed of, shared by the template editor view, its
// page and the preview; no window is needed for any of it.
//
// Contract:
//   - Eleven boxes, one per reference type in a fixed order (BoxTypes): the group type stored
//     in an EditGroup and the label line the box shows.
//   - Every item is a menu command 32775..32827 and a key (the context of an EditMember):
//     FieldCommandMap maps each key to its command; a command is a field exactly when
//     IsFieldCommand says so, every other command (and 0) is punctuation.
//   - The item menu has one pop-up per box: the sixteen punctuation items, a separator and the
//     fields of that reference type under their own labels. An item shows in a box as its menu
//     text there ("换行符" as a line break, "空格" as a space); ItemText gives it, and an empty
//     text for a command that box's pop-up does not hold.
//   - ToHalfWidth replaces the 110 full-width (and the few narrow-form) characters by their
//     counterparts and leaves every other character as it is.
//   - FindGroup and GetTemplate use no state; GetTemplate creates the template it returns when
//     the list lacks it (so asking for it marks it present).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Header/CiteForge/LiteralStyle.h"
#include "Platform/Window/Window.h"

namespace shapecraft {

constexpr UINT kFirstItemCommand = 32775;
constexpr UINT kLastItemCommand = 32827;
constexpr UINT kLineBreakCommand = 32785;
constexpr UINT kSpaceCommand = 32824;
constexpr int kBoxCount = 11;

struct BoxType {
    const char* group;     // the EditGroup's group_type
    const wchar_t* label;  // the box's first line (without its line break)
};
extern const BoxType kBoxTypes[kBoxCount];

// Key (a field key such as "Authors", or a punctuation text such as ",") -> command id.
const std::map<std::wstring, UINT>& FieldCommandMap();
// The first key, in key order, of the command; empty when none has it.
std::wstring KeyOfCommand(UINT command);
bool IsFieldCommand(UINT command);

// The menu texts of box `box`'s pop-up, in menu order (0 for the separator).
const std::vector<std::pair<UINT, std::wstring>>& PopupItems(int box);
// The text an item of the command shows in the box ("\n" for the line break, " " for the
// space); empty when the box's pop-up does not hold the command.
std::wstring ItemText(int box, UINT command);
// The command whose item text (line break and space as they show) is `text` in the box; 0
// when none is.
UINT CommandOfText(int box, const std::wstring& text);
// A new pop-up menu holding the item menu's eleven pop-ups (the caller destroys it).
HMENU MakeItemMenu();

std::wstring ToHalfWidth(const std::wstring& text);

// The template's first group of that type (bytes compared), or null.
literalstyle::EditGroup* FindGroup(literalstyle::Template* tmpl, const std::string& groupType);
const literalstyle::EditGroup* FindGroup(const literalstyle::Template& tmpl, const std::string& groupType);
// The list's template_order (numeric) or template_author_year, created empty when missing;
// null without a list.
literalstyle::Template* GetTemplate(literalstyle::ReferenceList* list, bool numeric);

}  // namespace shapecraft
