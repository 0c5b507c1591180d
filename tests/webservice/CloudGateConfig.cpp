// Configuration of the web-access program for tests against the loopback double.
#include "tests/webservice/CloudGateConfig.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vemo::test {

namespace {

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

}  // namespace

std::string ProductFolder() {
    const char* root = std::getenv("VEMO_ROOT");
    std::filesystem::path base = root ? root : ".";
    return (base / "Documents" / "Ostar" / "Vemo Lumio").string();
}

std::string ConfigDocument(const std::map<std::string, std::string>& values) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Config>";
    for (const auto& [key, value] : values) doc += "<" + key + ">" + Escape(value) + "</" + key + ">";
    return doc + "</Config>";
}

void UseConfiguration(LoopbackHttpServer& server, const std::map<std::string, std::string>& values) {
    std::string doc = ConfigDocument(values);
    server.Route("/PelagoIni.xml", HttpResponse::Answer(200, doc));
    std::filesystem::path folder = ProductFolder();
    Write(folder / "ConfigUrl.ini", "[PelagoIni]\r\nPelagoIniUrl=" + server.Url("/PelagoIni.xml") + "\r\n");
    Write(folder / "Vemo Lumio.ini", doc);
}

HttpResponse AnswerWithHeaders(std::vector<std::pair<std::string, std::string>> headers, std::string body) {
    HttpResponse r = HttpResponse::Answer(200, std::move(body), "text/plain");
    r.headers = std::move(headers);
    return r;
}

}  // namespace vemo::test
