#pragma once
// The row order of journal views: one sort key per row, compared by the kind of the sorted
// column (integer, text byte by byte, real), the row key read as a number breaking ties.

#include <string>

struct SortKey {
    std::string rowKey;
    const int* ascending = nullptr;  // shared by one sort; non-zero or null: ascending
    int kind = -1;                   // 0 integer, 1 text, 2 real; others compare equal
    int intValue = 0;
    std::string textValue;
    double realValue = 0.0;
    // The row key read as a number, once (SetRowKey); else read at each comparison.
    bool numbered = false;
    int keyNumber = 0;
    void SetRowKey(std::string key);
};

// true when a comes before b (the direction is read through a's pointer).
bool SortKeyBefore(const SortKey& a, const SortKey& b);

// The kind of a column from its declared SQLite type: "int..." 0, "real"/"float"/"double" 2,
// anything else 1.
int SortKindOfType(const std::string& declaredType);
