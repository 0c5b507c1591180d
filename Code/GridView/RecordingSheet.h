#pragma once
// CRecordingSheet: an IRecordSheet that keeps its rows in memory, with everything it was told
// (label, value, limit, kind, hint, cell flags; the full summary; how many rows it inserted).
// For the test host, the tests and the benchmarks of the record sheet's layouts.

#include <string>
#include <vector>

#include "Code/GridView/RecordFields.h"

namespace GridView {

class CRecordingSheet : public IRecordSheet {
public:
    struct SSheetRow {
        std::wstring label, value, hint;
        int limit = -1, kind = 0, flags = 0;
    };

    int InsertRow(int index, const std::wstring& label, int limit, int kind) override {
        ++inserts;
        if (index < 0 || index >= RowCount()) index = RowCount();
        rows.insert(rows.begin() + index, SSheetRow{label, {}, {}, limit, kind, 0});
        return index;
    }
    int FindRow(const std::wstring& label) const override {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].label == label) return static_cast<int>(i);
        return -1;
    }
    void DeleteRow(int row) override {
        if (row >= 0 && row < RowCount()) rows.erase(rows.begin() + row);
    }
    void DeleteAllRows() override { rows.clear(); }
    void SetCell(int row, int column, const std::wstring& text, int flags) override {
        if (row < 0 || row >= RowCount()) return;
        SSheetRow& r = rows[static_cast<size_t>(row)];
        if (column == 0) {
            r.label = text;
        } else {
            r.value = text;
            r.flags = flags;
        }
    }
    std::wstring GetCell(int row, int column) const override {
        if (row < 0 || row >= RowCount()) return {};
        return column == 0 ? rows[static_cast<size_t>(row)].label : rows[static_cast<size_t>(row)].value;
    }
    void SetRowHint(int row, const std::wstring& hint) override {
        if (row >= 0 && row < RowCount()) rows[static_cast<size_t>(row)].hint = hint;
    }
    void SetFullSummary(const std::wstring& text) override { fullSummary = text; }
    int RowCount() const override { return static_cast<int>(rows.size()); }

    std::vector<std::wstring> Labels() const {
        std::vector<std::wstring> out;
        for (const auto& r : rows) out.push_back(r.label);
        return out;
    }
    // The row of that label; a row labelled "<none>" when there is none.
    const SSheetRow& Row(const std::wstring& label) const {
        static const SSheetRow none{L"<none>"};
        const int i = FindRow(label);
        return i < 0 ? none : rows[static_cast<size_t>(i)];
    }

    std::vector<SSheetRow> rows;
    std::wstring fullSummary;
    int inserts = 0;
};

}  // namespace GridView
