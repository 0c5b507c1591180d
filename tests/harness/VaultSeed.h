#pragma once
// Seeding a running data server through the data middle layer, for the scenario tests: a
// learning unit, a folder and a record, each add checked (a failed add fails the test) and
// the new GUID returned; a unit closed or opened.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Header/Switchboard/ISwitchboard.h"

namespace recordvault_test {

inline std::wstring SeedUnit(ISwitchboard& sb, const std::wstring& user, const std::wstring& name, int noticeValue = 0) {
    auto v = std::make_shared<SVunInfo>();
    v->sVunName = name;
    EXPECT_EQ(sb.AddVun(v, user, noticeValue, 1), 0) << "unit";
    return v->sVunGuid;
}

// A folder of the unit under parent (the unit's GUID for a folder at the top).
inline std::wstring SeedFolder(ISwitchboard& sb, const std::wstring& user, const std::wstring& vun,
                               const std::wstring& parent, const std::wstring& name) {
    auto f = std::make_shared<SLiteratureFolder>();
    f->sCategoryName = name;
    f->sParentGuid = parent;
    f->sVunGuid = vun;
    EXPECT_EQ(sb.AddCategory(f, vun, user, 1), 0) << "folder";
    return f->sCategoryGuid;
}

// The record, with the fields the caller filled, filed in the folder.
inline std::wstring SeedRecord(ISwitchboard& sb, const std::wstring& user, const std::wstring& vun,
                               const std::wstring& folder, std::shared_ptr<SLiteratureInfo> record) {
    EXPECT_EQ(sb.AddLiterature(record, vun, user, folder, 0, 1), 0) << "record";
    return record->sLiterGuid;
}

// Marks the unit closed (1) or open (0) as the tree's close and open do (the closed flag alone).
inline void SetUnitClosed(ISwitchboard& sb, const std::wstring& user, const std::wstring& vun, int closed) {
    std::shared_ptr<SVunInfo> read;
    EXPECT_EQ(sb.GetVun(read, vun, user, -1, 0), 0) << "unit";
    if (!read) return;
    auto changed = std::make_shared<SVunInfo>(*read);
    changed->nIsClosed = closed;
    changed->nMask = 512;
    EXPECT_EQ(sb.UpdateVun(changed, user), 0) << "unit state";
}

}  // namespace recordvault_test
