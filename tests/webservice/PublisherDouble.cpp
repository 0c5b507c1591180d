// The download service's web services on one loopback server (see PublisherDouble.h).
#include "tests/webservice/PublisherDouble.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/webservice/CloudGateConfig.h"

namespace vemo::test {

namespace {

const char kSmallPdf[] = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count 0>>"
                         "endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

std::string LowerText(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The value of a query parameter (as it stands, not decoded).
std::string Param(const std::string& target, const std::string& name) {
    const size_t q = target.find('?');
    if (q == std::string::npos) return {};
    const std::string key = name + "=";
    for (size_t at = q + 1; at < target.size();) {
        size_t amp = target.find('&', at);
        if (amp == std::string::npos) amp = target.size();
        if (target.compare(at, key.size(), key) == 0) return target.substr(at + key.size(), amp - at - key.size());
        at = amp + 1;
    }
    return {};
}

HttpResponse Html(const std::string& body, int status = 200) {
    return HttpResponse::Answer(status, body, "text/html; charset=utf-8");
}

HttpResponse Attachment(const std::string& bytes, const std::string& name) {
    HttpResponse r = HttpResponse::Answer(200, bytes, "application/pdf");
    r.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + name + "\"");
    return r;
}

HttpResponse Redirect(const std::string& location) {
    HttpResponse r = HttpResponse::Answer(302, "", "text/html");
    r.headers.emplace_back("Location", location);
    return r;
}

std::string AttachmentHead(size_t length, bool withLength) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n"
                       "Content-Disposition: attachment; filename=\"full.pdf\"\r\n";
    if (withLength) head += "Content-Length: " + std::to_string(length) + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

const char kPaidPage[] =
    "<html><head><title>付费文献</title></head><body><p>文献来源：学报</p>"
    "<p>账户余额： <span>12.50元</span></p><p>赠券余额： <span>3.00元</span></p>"
    "<p>[计 费]按页计费</p><p>[页 数]8</p><p>[价 格]4.00元</p><p>预计下载时间：1秒</p>"
    "<p>咨询热线：400-000-0000</p>%POOR%</body></html>";

}  // namespace

const std::string& PublisherDouble::SmallPdf() {
    static const std::string pdf(kSmallPdf);
    return pdf;
}

std::string PublisherDouble::GeneratedPdf(size_t bytes) {
    // A header, then a 4 KB block of letters over and over.
    std::string block;
    for (size_t i = 0; i < 4096; ++i) block.push_back(static_cast<char>('a' + (i * 7 + i / 251) % 26));
    std::string out = "%PDF-1.4\n";
    out.reserve(bytes + block.size());
    while (out.size() < bytes) out += block;
    out.resize(bytes);
    return out;
}

std::string PublisherDouble::Platform() const {
    return m_options.hostBook.count("DownloadPlatform") ? m_options.hostBook.at("DownloadPlatform") : std::string("vlp");
}

HttpResponse PublisherDouble::Answer(const HttpRequest& r, const std::string& file, std::string kind) {
    std::string arg;
    if (const size_t colon = kind.find(':'); colon != std::string::npos) {
        arg = kind.substr(colon + 1);
        kind.resize(colon);
    }
    const std::string base = m_server.Url("/" + Platform());
    if (kind == "pdf") return Attachment(SmallPdf(), arg.empty() ? "full.pdf" : arg);
    if (kind == "chunked") {
        HttpResponse s;
        s.stream = [](const std::function<bool(const std::string&)>& send) {
            std::string out = AttachmentHead(0, false);
            out.replace(out.find("Connection"), 0, "Transfer-Encoding: chunked\r\n");
            if (!send(out)) return;
            const std::string& pdf = SmallPdf();
            for (size_t at = 0; at < pdf.size(); at += 40) {
                const std::string part = pdf.substr(at, 40);
                char size[16];
                std::snprintf(size, sizeof(size), "%zx\r\n", part.size());
                if (!send(size + part + "\r\n")) return;
            }
            send("0\r\n\r\n");
        };
        return s;
    }
    if (kind == "big" || kind == "trickle") {
        const size_t size = kind == "big" ? static_cast<size_t>(std::atoll(arg.c_str())) << 20 : 8192;
        const size_t rate = kind == "trickle" ? static_cast<size_t>(std::max(1LL, std::atoll(arg.c_str()))) : 0;
        HttpResponse s;
        s.stream = [size, rate](const std::function<bool(const std::string&)>& send) {
            if (!send(AttachmentHead(size, true))) return;
            const std::string bytes = GeneratedPdf(size);
            const size_t step = rate ? std::max<size_t>(1, rate / 8) : (1u << 20);
            for (size_t at = 0; at < bytes.size(); at += step) {
                if (!send(bytes.substr(at, step))) return;
                if (rate) std::this_thread::sleep_for(std::chrono::milliseconds(125));
            }
        };
        return s;
    }
    if (kind == "truncated") {
        HttpResponse t;
        t.raw = AttachmentHead(SmallPdf().size() + 4096, true) + SmallPdf();
        return t;
    }
    if (kind == "cut-once") {
        std::lock_guard<std::mutex> hold(m_logLock);
        const std::string bytes = GeneratedPdf(kCutOnceBytes);
        if (m_seen[file]++ == 0) {
            HttpResponse t;
            t.raw = AttachmentHead(bytes.size(), true) + bytes.substr(0, bytes.size() / 2);
            t.hang = true;
            return t;
        }
        return Attachment(bytes, arg.empty() ? "full.pdf" : arg);
    }
    if (kind == "stall") {
        HttpResponse t;
        t.raw = AttachmentHead(SmallPdf().size(), true) + SmallPdf().substr(0, 16);
        t.hang = true;
        return t;
    }
    if (kind == "reset") {
        HttpResponse d;
        d.drop = true;
        return d;
    }
    if (kind == "html-as-file") {
        HttpResponse h = Attachment("<html><body><form>登录</form></body></html>", "full.pdf");
        h.contentType = "text/html";
        return h;
    }
    if (kind == "not-found") return HttpResponse::Answer(200, "HTTP Error 404. The file was not found.", "text/plain");
    if (kind == "unknown") return Html("<html><body><p>维护中</p></body></html>");
    if (kind == "alert") return Html("<html><script>alert('" + arg + "')</script></html>");
    if (kind == "error") {
        if (arg == "detail") return Html("<html><b> 异常详细信息: </b>对象未设置<br></html>");
        if (arg == "visit") return Html("<html><div class='title'>您的访问出错了</div></html>");
        if (arg == "gateway") return Html("<html><body><h1>504 Gateway Time-out</h1>网关超时</body></html>");
        if (arg == "label") return Html("<html> <a id=\"ErrorLab\" class=\"ErrorLab\">文件不存在</a></html>");
    }
    if (kind == "login-empty") {
        std::lock_guard<std::mutex> hold(m_logLock);
        if (m_seen[file]++ == 0) return Html("<html><script>alert('用户名不能为空！')</script></html>");
        return Attachment(SmallPdf(), "full.pdf");
    }
    if (kind == "paid") return Redirect(base + "/docdown/pay.aspx?file=" + file + (arg == "poor" ? "&poor=1" : ""));
    if (kind == "redirect") {
        const int n = std::atoi(arg.c_str());
        return n <= 0 ? Attachment(SmallPdf(), "full.pdf") : Redirect(base + "/hop?file=" + file + "&n=" + std::to_string(n));
    }
    if (kind == "redirect-to") return Redirect(arg);
    // Bad replies: a file under a given Content-Disposition value or Content-Length text, bytes
    // without a status line, binary bytes or GBK text as an HTML page, a known page's marker
    // without its end, and an HTML page of MB megabytes.
    if (kind == "disposition" || kind == "length") {
        HttpResponse raw;
        raw.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n" +
                  std::string(kind == "disposition" ? "Content-Disposition: " + arg + "\r\n"
                                                    : "Content-Disposition: attachment; filename=\"full.pdf\"\r\n"
                                                      "Content-Length: " + arg + "\r\n") +
                  "Connection: close\r\n\r\n" + SmallPdf();
        return raw;
    }
    if (kind == "no-status") {
        HttpResponse raw;
        raw.raw = "Content-Type: text/html\r\n\r\n<html>no status</html>";
        return raw;
    }
    if (kind == "binary-html") {
        std::string bytes;
        for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>((i * 131) & 255));
        return Html(bytes);
    }
    if (kind == "gbk-page") return Html("<html><body>\xCE\xC4\xCF\xD7\xB2\xBB\xB4\xE6\xD4\xDA</body></html>");
    if (kind == "open-marker") return Html("<html> <a id=\"ErrorLab\" class=\"ErrorLab\">no end");
    if (kind == "huge-page") {
        const size_t size = static_cast<size_t>(std::atoll(arg.c_str())) << 20;
        HttpResponse s;
        s.stream = [size](const std::function<bool(const std::string&)>& send) {
            if (!send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(size) +
                      "\r\nConnection: close\r\n\r\n<html>"))
                return;
            const std::string block(1 << 16, 'x');
            for (size_t at = 6; at < size; at += block.size())
                if (!send(block.substr(0, std::min(block.size(), size - at)))) return;
        };
        return s;
    }
    if (kind == "redirect-loop") return Redirect(base + "/hop?file=" + file + "&loop=1");
    if (kind == "redirect-error") return Redirect(base + "/hop?file=" + file + "&ErrorString=denied");
    (void)r;
    return HttpResponse::Answer(500, "unknown answer kind " + kind, "text/plain");
}

PublisherDouble::PublisherDouble(Options options) : m_options(std::move(options)) {
    const std::string platform = Platform();
    auto kindOf = [this](const std::string& file) {
        for (const auto& [name, kind] : m_options.answers)
            if (LowerText(name) == LowerText(file)) return kind;
        return std::string("pdf");
    };
    m_server.Route("/" + platform + "/logindigital.aspx", [this, kindOf](const HttpRequest& r) {
        // p=%2f<platform>%2fdocdown%2fdocdownload.aspx%3ffilename%3d<file>%26dbcode...
        std::string file;
        const std::string p = r.target;
        const size_t at = LowerText(p).find("filename%3d");
        if (at != std::string::npos) {
            const size_t from = at + 11;
            size_t end = LowerText(p).find("%26", from);
            if (end == std::string::npos) end = p.size();
            file = p.substr(from, end - from);
        }
        return Logged(r, Answer(r, file, kindOf(file)));
    });
    m_server.Route("/" + platform + "/hop", [this](const HttpRequest& r) {
        const std::string file = Param(r.target, "file");
        const std::string base = m_server.Url("/" + Platform());
        if (!Param(r.target, "loop").empty()) return Logged(r, Redirect(base + "/hop?file=" + file + "&loop=1"));
        if (!Param(r.target, "ErrorString").empty()) return Logged(r, HttpResponse::Answer(200, "denied", "text/plain"));
        const int n = std::atoi(Param(r.target, "n").c_str()) - 1;
        if (n <= 0) return Logged(r, Attachment(SmallPdf(), "full.pdf"));
        return Logged(r, Redirect(base + "/hop?file=" + file + "&n=" + std::to_string(n)));
    });
    m_server.Route("/" + platform + "/docdown/pay.aspx", [this](const HttpRequest& r) {
        if (r.method == "POST") return Logged(r, Attachment(SmallPdf(), "full.pdf"));
        std::string page = kPaidPage;
        page.replace(page.find("%POOR%"), 6, Param(r.target, "poor").empty() ? "" : "<p>帐户余额不足</p>");
        return Logged(r, Html(page));
    });
    if (!m_options.accounts.empty() || m_options.ipAccount >= 0) {
        m_accounts = std::make_unique<AccountDouble>();
        long long id = 100;
        for (const auto& [name, password] : m_options.accounts) m_accounts->AddAccount(name, password, ++id);
        for (const auto& name : m_options.fee) m_accounts->SetFee(name, false);
        if (m_options.ipAccount == 1) {
            m_accounts->AddAccount("ip-site", "ip-site-secret", ++id);
            m_accounts->SetIpAccount("ip-site");
        }
    }
    m_server.Route("/DownloadIni.xml", [this](const HttpRequest& r) {
        if (m_options.configStatus != 200) return Logged(r, HttpResponse::Answer(m_options.configStatus, ""));
        return Logged(r, HttpResponse::Answer(200, m_options.config));
    });
    m_server.Route("/", [this](const HttpRequest& r) {
        if (m_options.hangRoot) {
            Logged(r, HttpResponse::Answer(0, ""));
            return HttpResponse::Hang();
        }
        HttpResponse answer = HttpResponse::Answer(200, "{}", "application/json");
        if (!m_options.date.empty()) answer.headers.emplace_back("Date", m_options.date);
        return Logged(r, answer);
    });
}

HttpResponse PublisherDouble::Logged(const HttpRequest& request, HttpResponse response) {
    if (m_options.logFile.empty()) return response;
    std::string line = request.method + " " + request.target + " " + std::to_string(response.status);
    for (const auto& [name, value] : request.headers) line += "\t" + name + ": " + value;
    if (!request.body.empty()) {
        line += "\tbody: ";
        for (char c : request.body) line += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    std::lock_guard<std::mutex> hold(m_logLock);
    std::ofstream(m_options.logFile, std::ios::app | std::ios::binary) << line << "\n" << std::flush;
    return response;
}

void PublisherDouble::Install() {
    std::map<std::string, std::string> values = m_options.hostBook;
    values.emplace("EpubServerUrl", m_server.Url("/"));
    values.emplace("DownloadIniUrl", m_server.Url("/DownloadIni.xml"));
    values.emplace("DownloadServer", m_server.Url(""));
    if (m_accounts) {
        for (const auto& [key, value] : m_accounts->Configuration()) values.emplace(key, value);
        m_web = std::make_unique<CloudGateWebDouble>();
        m_web->Install(values);
    } else {
        UseConfiguration(m_server, values);
    }
    // ConfigUrl.ini holds HostBook's section now; the download service's own goes beside it.
    const std::filesystem::path ini = std::filesystem::path(ProductFolder()) / "ConfigUrl.ini";
    std::ofstream(ini, std::ios::app | std::ios::binary)
        << "[DownloadIni]\r\nDownloadIniUrl=" << m_server.Url("/DownloadIni.xml") << "\r\n";
}

}  // namespace vemo::test
