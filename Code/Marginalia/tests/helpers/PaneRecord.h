#pragma once
// The record the page-note pane's tests show: a unit "单元" with a folder "文献夹" holding one
// literature "页面" (DOI 10.1000/pane) of the running data server, whose stored full text is
// a PDF of four pages of 360 x 270 points with a line of text on each.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultSeed.h"
#include "tests/support/TestSupport.h"

namespace marginalia_test {

inline constexpr double kPanePageWidth = 360, kPanePageHeight = 270;

struct PaneRecord {
    std::wstring unit, literature;
    std::string pdf;  // the full text's path on this machine
};

// False when a step failed.
inline bool SeedPaneRecord(ISwitchboard& sb, const std::wstring& user, PaneRecord* out) {
    namespace fs = std::filesystem;
    out->unit = recordvault_test::SeedUnit(sb, user, L"单元");
    const std::wstring folder = recordvault_test::SeedFolder(sb, user, out->unit, out->unit, L"文献夹");
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"页面";
    record->sDOI = L"10.1000/pane";
    const fs::path source = vemo::test::Root() / "src.pdf";
    vemo::test::WriteFile(source, "x");
    record->sPath = source.wstring();
    out->literature = recordvault_test::SeedRecord(sb, user, out->unit, folder, record);
    std::shared_ptr<SLiteratureInfo> stored;
    if (out->literature.empty() || sb.GetLiteratureInfo(stored, out->unit, user, out->literature, 512, 0) != 0 || !stored)
        return false;
    out->pdf = vemo::text::WideToUtf8(stored->sPath);
    std::replace(out->pdf.begin(), out->pdf.end(), '\\', '/');
    std::error_code ec;
    fs::create_directories(fs::path(out->pdf).parent_path(), ec);
    return vemo::platform::reader::testing::WriteTextPdf(out->pdf, 4, kPanePageWidth, kPanePageHeight,
                                                         "a line of the page");
}

}  // namespace marginalia_test
