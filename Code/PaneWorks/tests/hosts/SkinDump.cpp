// host-paneworks-skindump: loads a skin the way a host does and prints what it loaded into, or
// what the factory's getters and the value readers give. One process per run, no window.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/EngineLog.h"
#include "Code/PaneWorks/Position.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/UIConfig.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Charset.h"

using namespace Oru;

namespace {

const char kUsage[] =
    "usage: host-paneworks-skindump [SKIN] [--text KEY] [--string ID] [--color ID] [--font ID] [--image ID] [--gif ID]\n"
    "       [--data ID OUT] [--pos TEXT --parent l,t,r,b --prev l,t,r,b --union l,t,r,b --content l,t,r,b]\n"
    "       [--const NAME] [--color-text TEXT] [--log]\n";

std::string Out(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

std::string Escaped(const std::wstring& s) {
    std::string out;
    for (char c : Out(s)) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof(buf), "\\x%02x", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

bool ParseRectArg(const char* s, RECT& r) {
    long v[4];
    if (std::sscanf(s, "%ld,%ld,%ld,%ld", &v[0], &v[1], &v[2], &v[3]) != 4) return false;
    r = {static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]), static_cast<LONG>(v[3])};
    return true;
}

std::string Hex8(DWORD v) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%08X", v);
    return buf;
}

std::string FontLine(CResFont& f) {
    const LOGFONTW& lf = f.GetLogFont();
    return "face=" + Out(lf.lfFaceName) + " height=" + std::to_string(lf.lfHeight) + " weight=" +
           std::to_string(lf.lfWeight) + " italic=" + std::to_string(lf.lfItalic) + " underline=" +
           std::to_string(lf.lfUnderline) + " strike=" + std::to_string(lf.lfStrikeOut);
}

struct SLogLine {
    int level;
    std::wstring source, text;
};
std::mutex g_logLock;
std::vector<SLogLine> g_log;
void KeepLog(int level, const wchar_t* source, const wchar_t* text) {
    std::lock_guard<std::mutex> g(g_logLock);
    g_log.push_back({level, source, text});
}

void Dump(const CUIResMgr& mgr) {
    for (const auto& [id, pack] : mgr.Packs()) {
        std::printf("pack %d type=%d path=%s\n", id, pack->GetPackType(), Out(pack->GetPackPath()).c_str());
        for (const auto& [rid, c] : pack->Colors()) std::printf("color %d %s\n", rid, Hex8(c->GetArgb()).c_str());
        for (const auto& [rid, s] : pack->Strings()) std::printf("string %d \"%s\"\n", rid, Escaped(s->Text()).c_str());
        for (const auto& [rid, f] : pack->Fonts()) std::printf("font %d %s\n", rid, FontLine(*f).c_str());
        for (const auto& [rid, i] : pack->Images())
            std::printf("image %d path=%s strip=%u\n", rid, Out(i->GetPath()).c_str(), i->GetStripCount());
        for (const auto& [rid, g] : pack->Gifs()) std::printf("gif %d path=%s\n", rid, Out(g->GetPath()).c_str());
    }
    for (const auto& [id, d] : mgr.DrawObjects()) std::printf("draw %d %s\n", id, Out(d->KindName()).c_str());
    for (const auto& [id, w] : mgr.Widgets()) {
        auto* skin = dynamic_cast<ISkinCtrl*>(w.get());
        std::printf("widget %d %s\n", id, skin ? Out(skin->TypeName()).c_str() : "?");
    }
    for (const auto& [id, w] : mgr.Windows()) {
        (void)w;
        std::printf("window %d\n", id);
    }
}

bool ReadAll(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

struct SAction {
    std::string option, a, b;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string skin, textKey;
    std::vector<SAction> actions;
    bool wantLog = false;
    std::string posText;
    bool havePos = false;
    RECT parent{}, prev{}, unionRect{}, content{};
    auto usage = [] {
        std::fputs(kUsage, stderr);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto need = [&](int n) { return i + n < argc; };
        if (a == "--log") {
            wantLog = true;
        } else if (a == "--text") {
            if (!need(1)) return usage();
            textKey = argv[++i];
        } else if (a == "--string" || a == "--color" || a == "--font" || a == "--image" || a == "--gif" ||
                   a == "--const" || a == "--color-text") {
            if (!need(1)) return usage();
            actions.push_back({a, argv[i + 1], ""});
            ++i;
        } else if (a == "--data") {
            if (!need(2)) return usage();
            actions.push_back({a, argv[i + 1], argv[i + 2]});
            i += 2;
        } else if (a == "--pos") {
            if (!need(1)) return usage();
            posText = argv[++i];
            havePos = true;
        } else if (a == "--parent" || a == "--prev" || a == "--union" || a == "--content") {
            if (!need(1)) return usage();
            RECT& r = a == "--parent" ? parent : a == "--prev" ? prev : a == "--union" ? unionRect : content;
            if (!ParseRectArg(argv[++i], r)) return usage();
        } else if (a.rfind("--", 0) == 0 || !skin.empty()) {
            return usage();
        } else {
            skin = a;
        }
    }
    const bool needsSkin = actions.empty() && !havePos;
    for (const SAction& act : actions)
        if (act.option != "--const" && act.option != "--color-text") {
            if (skin.empty()) return usage();
        }
    if (needsSkin && skin.empty()) return usage();

    if (wantLog) SetEngineLogObserver(&KeepLog);
    int rc = 0;
    {
        std::shared_ptr<IUIFactory> factory = IUIFactory::NewUIFactory(0);
        const std::wstring wskin = vemo::text::Utf8ToWide(skin);
        factory->SetSkinFile(wskin.c_str());
        if (needsSkin) {
            std::shared_ptr<CUIResMgr> mgr;
            if (!textKey.empty()) {
                std::string bytes;
                std::wstring text;
                if (!ReadAll(vemo::platform::NativePath(CUIConfig::ResolveSkinFile(wskin)), bytes)) bytes.clear();
                std::string charset = vemo::xml::DeclaredEncoding(bytes.substr(0, 256));
                if (charset.empty() || !vemo::xml::DecodeCharset(bytes, charset, text)) text = vemo::text::Utf8ToWide(bytes);
                const std::wstring key = vemo::text::Utf8ToWide(textKey);
                factory->SetSkinText(key.c_str(), text.c_str());
                factory->CreateUIWindow(-1, nullptr, FALSE);
                mgr = CUIConfig::Current()->CachedResMgr(key);
            } else {
                mgr = CUIConfig::Current()->GetResMgr(wskin);
            }
            if (mgr && mgr->Loaded()) {
                Dump(*mgr);
            } else {
                std::fprintf(stderr, "host-paneworks-skindump: %s: not a skin that loads\n", skin.c_str());
                rc = 1;
            }
        }
        for (const SAction& act : actions) {
            const std::wstring wa = vemo::text::Utf8ToWide(act.a);
            const int id = std::atoi(act.a.c_str());
            if (act.option == "--string") {
                const wchar_t* s = factory->GetStringText(id, 0);
                std::printf(s ? "\"%s\"\n" : "%snull\n", s ? Escaped(s).c_str() : "");
            } else if (act.option == "--color") {
                std::printf("%s 0x%06X\n", Hex8(factory->GetColorArgb(id, 0)).c_str(), factory->GetColorRef(id, 0));
            } else if (act.option == "--font") {
                auto font = CUIConfig::Current()->GetResMgr(wskin)->GetFontRes(id);
                if (!font) {
                    std::printf("null\n");
                } else {
                    std::printf("%s handle=%d\n", FontLine(*font).c_str(), factory->GetFont(id, 0) ? 1 : 0);
                }
            } else if (act.option == "--image") {
                auto image = CUIConfig::Current()->GetResMgr(wskin)->GetImageRes(id);
                if (!image) {
                    std::printf("null\n");
                    continue;
                }
                factory->GetImageBitmap(id, 0);
                const bool icon = factory->GetImageIcon(id, 0) != nullptr;
                std::printf("%dx%d bpp=%d icon=%d\n", image->GetWidth(), image->GetHeight(), image->GetBitmap() ? 32 : 0,
                            icon ? 1 : 0);
                for (unsigned p = 0; p < image->GetStripCount(); ++p)
                    std::printf("part %u %s\n", p, RectText(image->GetSubRect(p)).c_str());
            } else if (act.option == "--gif") {
                auto gif = CUIConfig::Current()->GetResMgr(wskin)->GetGifRes(id);
                if (!gif) {
                    std::printf("null\n");
                    continue;
                }
                gif->EnsureLoaded();
                // Frames are only stepped, not drawn: any window handle serves.
                HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
                const UINT frames = gif->GetFrameCount();
                std::string waits;
                int index = 0;
                for (UINT f = 0; f < (frames ? frames : 1); ++f) {
                    if (!waits.empty()) waits += ",";
                    waits += std::to_string(gif->NextFrame(window, nullptr, RECT{0, 0, 0, 0}, index));
                }
                std::printf("frames=%u waits=%s\n", frames, waits.c_str());
            } else if (act.option == "--data") {
                HGLOBAL block = factory->GetImageData(id, 0);
                if (!block) {
                    std::printf("null\n");
                    rc = 1;
                    continue;
                }
                const size_t size = GlobalSize(block);
                std::ofstream out(act.b, std::ios::binary);
                out.write(static_cast<const char*>(GlobalLock(block)), static_cast<std::streamsize>(size));
                GlobalUnlock(block);
                GlobalFree(block);
                std::printf("%zu bytes\n", size);
            } else if (act.option == "--const") {
                int v = 0;
                if (ParseNumberText(&v, wa))
                    std::printf("%d\n", v);
                else
                    std::printf("empty\n");
            } else if (act.option == "--color-text") {
                std::printf("%s\n", Hex8(ColorFromText(wa.c_str())).c_str());
            }
        }
        if (havePos) {
            CUIPositionEx pos;
            if (!pos.InitFromStr(vemo::text::Utf8ToWide(posText))) {
                std::printf("parse failed\n");
                rc = 1;
            } else {
                std::printf("%s\n", RectText(pos.CalcRect(parent, prev, content, unionRect)).c_str());
            }
        }
    }
    if (wantLog) {
        FlushEngineLog();
        SetEngineLogObserver(nullptr);
        std::lock_guard<std::mutex> g(g_logLock);
        for (const SLogLine& l : g_log)
            std::printf("log %d %s %s\n", l.level, Out(l.source).c_str(), Out(l.text).c_str());
    }
    return rc;
}
