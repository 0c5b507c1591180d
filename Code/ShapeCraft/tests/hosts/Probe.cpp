// host-shapecraft-probe: the style editor's rules from the command line, without a window on screen.
//
//   host-shapecraft-probe halfwidth TEXT          TEXT with its full-width characters made half-width
//   host-shapecraft-probe fontsize POINTS         the size name the size lists show for POINTS
//   host-shapecraft-probe fontsizes               the 31 sizes, "NAME POINTS" a line
//   host-shapecraft-probe step TEXT MIN STEP MAX up|down
//                                            one arrow press on an edit holding TEXT (MIN, STEP
//                                            and MAX in hundredths): the new value
//   host-shapecraft-probe linestep TYPE TEXT up|down
//                                            one press on the line-spacing arrows with TYPE
//                                            (LS_SINGLE ... LS_MULTIPLE, or its number)
//                                            selected: "TYPE VALUE"
//   host-shapecraft-probe template FILE.els zh-CHS|en numeric|author-year [--out OUT.els]
//                                            the template of that list and system loaded into
//                                            the editor's boxes and saved back: "same", or one
//                                            line per difference ("modified: FIELD: OLD -> NEW",
//                                            "added: ...", "deleted: ..."); --out writes the
//                                            style as saved (with its own system kept)
//   host-shapecraft-probe preview FILE.els        the preview's text with its runs ([b]...[/b],
//                                            [i]...[/i], [u]...[/u])
//   host-shapecraft-probe sample                  the preview's sample record as one JSON object
//
// Output is UTF-8. Exit status 0, 1 when a style cannot be read or written (or the template
// has no list of that language), 2 on bad usage.

#include <google/protobuf/util/message_differencer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Code/ShapeCraft/EditFormView.h"
#include "Code/ShapeCraft/ListFormat.h"
#include "Code/ShapeCraft/Preview.h"
#include "Header/CiteForge/StyleFile.h"
#include "Platform/Text/Unicode.h"

namespace {

using shapecraft::CEditFormView;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

int Usage() {
    std::fputs(
        "usage: host-shapecraft-probe halfwidth TEXT | fontsize POINTS | fontsizes | step TEXT MIN STEP MAX up|down |\n"
        "                        linestep TYPE TEXT up|down | template FILE.els zh-CHS|en numeric|author-year [--out OUT.els] |\n"
        "                        preview FILE.els | sample\n",
        stderr);
    return 2;
}

void Line(const std::wstring& text) { std::printf("%s\n", WideToUtf8(text).c_str()); }

bool Number(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && !*end;
}

int Delta(const std::string& arrow) { return arrow == "up" ? -1 : arrow == "down" ? 1 : 0; }

bool Load(const char* path, literalstyle::Style& style) {
    std::string error;
    if (citeforge::ReadStyleFile(Utf8ToWide(path), style, &error)) return true;
    std::fprintf(stderr, "host-shapecraft-probe: %s\n", error.c_str());
    return false;
}

std::string Json(const std::wstring& text) {
    std::string out = "\"";
    for (char c : WideToUtf8(text)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

int Template(int argc, char** argv) {
    if (argc != 5 && argc != 7) return Usage();
    const std::string language = argv[3], system = argv[4];
    if ((language != "zh-CHS" && language != "en") || (system != "numeric" && system != "author-year")) return Usage();
    std::string out;
    if (argc == 7) {
        if (std::strcmp(argv[5], "--out") != 0) return Usage();
        out = argv[6];
    }
    literalstyle::Style source;
    if (!Load(argv[2], source)) return 1;
    literalstyle::Style style = source;
    const auto kept = style.common_info().reference_type();
    style.mutable_common_info()->set_reference_type(system == "numeric" ? literalstyle::RS_NUMERIC_REFERENCES_METHOD
                                                                        : literalstyle::RS_AUTHORS_PUBLISHING_YEAR);
    auto find = [&](const char* code) -> literalstyle::ReferenceList* {
        for (auto& list : *style.mutable_reference_list())
            if (list.language() == code) return &list;
        return nullptr;
    };
    const bool chinese = language == "zh-CHS";
    HWND host = CreateWindowExW(0, L"Static", L"host-shapecraft-probe", WS_OVERLAPPEDWINDOW, 0, 0, 480, 640, nullptr, nullptr,
                                nullptr, nullptr);
    CWnd parent;
    parent.Attach(host);
    auto* view = static_cast<CEditFormView*>(RUNTIME_CLASS(CEditFormView)->CreateObject());
    view->SetStyle(&style);
    view->SetLists(find("zh-CHS"), find("en"));
    const RECT r{0, 0, 460, 600};
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, &parent, 59649)) {
        std::fprintf(stderr, "host-shapecraft-probe: the editor's view cannot be made\n");
        return 1;
    }
    view->SendMessage(WM_INITIALUPDATE);
    view->LoadTemplate(chinese);
    const BOOL saved = view->SaveTemplate(chinese);
    parent.Detach();
    DestroyWindow(host);  // the view goes with it
    if (!saved) {
        std::fprintf(stderr, "host-shapecraft-probe: the style has no %s reference list\n", language.c_str());
        return 1;
    }
    style.mutable_common_info()->set_reference_type(kept);

    std::string report;
    google::protobuf::util::MessageDifferencer differ;
    differ.ReportDifferencesToString(&report);
    if (differ.Compare(source, style)) std::printf("same\n");
    else std::fwrite(report.data(), 1, report.size(), stdout);
    if (!out.empty()) {
        std::string error;
        if (!citeforge::WriteStyleFile(Utf8ToWide(out), style, &error)) {
            std::fprintf(stderr, "host-shapecraft-probe: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    if (verb == "halfwidth" && argc == 3) {
        Line(shapecraft::ToHalfWidth(Utf8ToWide(argv[2])));
    } else if (verb == "fontsize" && argc == 3) {
        char* end = nullptr;
        const float points = std::strtof(argv[2], &end);
        if (end == argv[2] || *end) return Usage();
        Line(shapecraft::FontSizeToName(points));
    } else if (verb == "fontsizes" && argc == 2) {
        for (const auto& s : shapecraft::FontSizeTable) Line(std::wstring(s.name) + L" " + shapecraft::ShowNumber(s.points));
    } else if (verb == "step" && argc == 7) {
        long minimum = 0, step = 0, maximum = 0;
        if (!Number(argv[3], minimum) || !Number(argv[4], step) || !Number(argv[5], maximum) || step <= 0 ||
            !Delta(argv[6]))
            return Usage();
        Line(shapecraft::ShowNumber(shapecraft::StepValue(Utf8ToWide(argv[2]), static_cast<int>(minimum),
                                                          static_cast<int>(step), static_cast<int>(maximum), Delta(argv[6]))));
    } else if (verb == "linestep" && argc == 5) {
        int type = 0;
        if (!literalstyle::LineSpacingType_Parse(argv[2], reinterpret_cast<literalstyle::LineSpacingType*>(&type))) {
            long n = 0;
            if (!Number(argv[2], n)) return Usage();
            type = static_cast<int>(n);
        }
        if (!Delta(argv[4])) return Usage();
        const shapecraft::LineStep s = shapecraft::StepLineSpacing(type, Utf8ToWide(argv[3]), Delta(argv[4]));
        std::printf("%s %s\n", literalstyle::LineSpacingType_Name(s.type).c_str(), WideToUtf8(shapecraft::ShowNumber(s.value)).c_str());
    } else if (verb == "template") {
        return Template(argc, argv);
    } else if (verb == "preview" && argc == 3) {
        literalstyle::Style style;
        if (!Load(argv[2], style)) return 1;
        std::printf("%s\n", shapecraft::PreviewDump(shapecraft::BuildPreview(style)).c_str());
    } else if (verb == "sample" && argc == 2) {
        std::string line = "{";
        for (const auto& [key, value] : shapecraft::SampleRecord()) {
            if (line.size() > 1) line += ",";
            line += Json(key) + ":" + Json(value);
        }
        std::printf("%s}\n", line.c_str());
    } else {
        return Usage();
    }
    return 0;
}
