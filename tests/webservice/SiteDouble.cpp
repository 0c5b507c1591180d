/*
 * Serves the files of a folder over a loopback server, and the same site through a second one that
 * takes absolute-form targets. Both routes end in Serve, which logs the path, copies the answer
 * set for it, fills in the file when that answer brings no content of its own, and builds the
 * header text. The body is sent later by the stream function, which applies delay, rate and
 * truncation and counts the open connections.
 */
#include "tests/webservice/SiteDouble.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace vemo::test {
namespace {

// The comparison is case-sensitive, so ".PNG" falls through to the general type.
std::string TypeOf(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".html" || ext == ".htm") return "text/html";
    if (ext == ".css") return "text/css";
    if (ext == ".js") return "application/javascript";
    if (ext == ".png") return "image/png";
    if (ext == ".gif") return "image/gif";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    return "application/octet-stream";
}

const char* Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

SiteDouble::SiteDouble(std::filesystem::path folder) : m_folder(std::move(folder)) {
    m_server.Route("/*", [this](const HttpRequest& r) { return Serve(r.path, r.method); });
    const std::string prefix = m_server.Url("");
    // Proxy requests carry the whole address as their path; cutting the prefix leaves the path as
    // the site itself would get it, so both share the same answers and log.
    m_proxy.Route(prefix + "/*", [this, prefix](const HttpRequest& r) {
        return Serve(r.path.substr(prefix.size()), r.method);
    });
}

SiteDouble::~SiteDouble() {
    // The servers are stopped by hand because the lock, the answers and the log are declared after
    // them and so are destroyed first, while handlers still use them.
    m_proxy.Stop();
    m_server.Stop();
}

void SiteDouble::SetPageCharset(const std::string& charset) {
    std::lock_guard<std::mutex> g(m_lock);
    m_charset = charset;
}

void SiteDouble::Answer(const std::string& path, SiteAnswer answer) {
    std::lock_guard<std::mutex> g(m_lock);
    m_answers[path] = std::move(answer);
}

std::vector<std::string> SiteDouble::Paths() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_paths;
}

HttpResponse SiteDouble::Serve(const std::string& path, const std::string& method) {
    SiteAnswer a;
    std::string charset;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_paths.push_back(path);
        if (auto it = m_answers.find(path); it != m_answers.end()) a = it->second;
        charset = m_charset;
    }
    HttpResponse r;
    if (a.hang) return HttpResponse::Hang();
    if (a.drop) {
        r.drop = true;
        return r;
    }
    std::string body = a.body;
    // The file is used only for a plain 200. A set status such as 404 without a body of its own is
    // sent with an empty one.
    if (!a.hasBody && a.location.empty() && a.status == 200) {
        // Percent-escapes of the path name the file's own bytes.
        std::string name;
        for (size_t i = 0; i < path.size(); ++i) {
            if (path[i] == '%' && i + 2 < path.size()) {
                name += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                name += path[i];
            }
        }
        // Leading slashes are removed because joining an absolute path would replace the folder
        // instead of extending it.
        const std::filesystem::path file = m_folder / name.substr(name.find_first_not_of('/') == std::string::npos ? name.size() : name.find_first_not_of('/'));
        std::ifstream in(file, std::ios::binary);
        // The folder itself, asked for as "/", can be opened as a stream on some systems, so
        // directories are tested for separately and give 404.
        if (name.find("..") != std::string::npos || !in || std::filesystem::is_directory(file)) {
            a.status = 404;
            body = "not found";
            a.contentType = "text/plain";
        } else {
            body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    std::string type = a.contentType.empty() ? TypeOf(path) : a.contentType;
    if (a.contentType.empty() && type == "text/html" && !charset.empty()) type += "; charset=" + charset;
    std::string head = "HTTP/1.1 " + std::to_string(a.status) + " " + Reason(a.status) + "\r\n";
    head += "Content-Type: " + type + "\r\n";
    if (!a.location.empty()) head += "Location: " + a.location + "\r\n";
    for (const auto& [name, value] : a.headers) head += name + ": " + value + "\r\n";
    // The length is that of the whole body, also when half of it or, for HEAD, none of it is sent.
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    if (method == "HEAD") body.clear();
    // Everything is captured by value, as the function runs after Serve has returned.
    r.stream = [this, a, head, body](const std::function<bool(const std::string&)>& send) {
        const int open = ++m_open;
        // A failed exchange reloads `peak`, so the loop ends when this count is stored or a higher
        // one stands.
        for (int peak = m_peak.load(); open > peak && !m_peak.compare_exchange_weak(peak, open);) {
        }
        if (a.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
        bool alive = send(head);
        if (a.truncate) {
            if (alive) send(body.substr(0, body.size() / 2));
        } else if (a.bytesPerSecond > 0) {
            // Ten pieces a second at the rate asked for.
            const size_t piece = std::max<size_t>(1, static_cast<size_t>(a.bytesPerSecond) / 10);
            for (size_t at = 0; alive && at < body.size(); at += piece) {
                alive = send(body.substr(at, piece));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        } else if (alive) {
            send(body);
        }
        --m_open;
    };
    return r;
}

}  // namespace vemo::test
