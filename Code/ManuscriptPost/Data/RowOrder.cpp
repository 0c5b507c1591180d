#include "Code/ManuscriptPost/Data/RowOrder.h"

#include <cstdlib>
#include <cstring>

bool SortKeyBefore(const SortKey& a, const SortKey& b) {
    const bool up = !a.ascending || *a.ascending != 0;
    switch (a.kind) {
    case 0:
        if (a.intValue != b.intValue) return up ? a.intValue < b.intValue : a.intValue > b.intValue;
        break;
    case 1:
        if (a.textValue != b.textValue) return up ? a.textValue < b.textValue : a.textValue > b.textValue;
        break;
    case 2:
        if (a.realValue != b.realValue) return up ? a.realValue < b.realValue : a.realValue > b.realValue;
        break;
    default:
        break;
    }
    int ka = a.numbered ? a.keyNumber : std::atoi(a.rowKey.c_str());
    int kb = b.numbered ? b.keyNumber : std::atoi(b.rowKey.c_str());
    return up ? ka < kb : ka > kb;
}

void SortKey::SetRowKey(std::string key) {
    rowKey = std::move(key);
    keyNumber = std::atoi(rowKey.c_str());
    numbered = true;
}

int SortKindOfType(const std::string& declaredType) {
    std::string t;
    for (char c : declaredType) t += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (t.find("int") != std::string::npos) return 0;
    if (t.find("real") != std::string::npos || t.find("floa") != std::string::npos ||
        t.find("doub") != std::string::npos)
        return 2;
    return 1;
}
