#pragma once
// Places in the style editor's frame for UI scripts (dialog units of its font, base units
// 7 x 14): the page area at 129,6 with the style's name field, and the button row at 301 with
// "保存为文件" at 140.
#include <string>

namespace vemo::test {

inline int Px(int du) { return (du * 7 + 2) / 4; }
inline const int kEditorPageX = Px(129), kEditorPageY = Px(6);
inline const int kEditorButtonY = Px(301 + 7), kEditorSaveAsX = Px(140 + 25);
inline std::string EditorClick(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

// Script lines that give the style the name and save it as a new file (the file dialog's
// answer follows).
inline std::string EditorSaveAs(const std::string& name) {
    return EditorClick(kEditorPageX + Px(66 + 90), kEditorPageY + Px(20 + 7)) + "key End\nkey shift+Home\ntype " + name +
           "\n" + EditorClick(kEditorSaveAsX, kEditorButtonY);
}

}  // namespace vemo::test
