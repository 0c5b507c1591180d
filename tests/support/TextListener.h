#pragma once
// A plain TCP listener on a loopback port for the tests of notify texts: it accepts one connection
// after the other and records the bytes of each until the sender closes it (or, with
// `closeAtOnce`, closes every connection as soon as it is accepted, reading nothing).

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Net/WinSock2.h"

class TextListener {
public:
    explicit TextListener(int port, bool closeAtOnce = false) : m_closeAtOnce(closeAtOnce) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        BOOL one = TRUE;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof(one));
        SOCKADDR_IN a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<WORD>(port));
        a.sin_addr.S_un.S_addr = htonl(0x7f000001);
        m_ok = bind(m_listen, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)) == 0 && listen(m_listen, 16) == 0;
        if (m_ok) m_thread = std::thread([this] { Accept(); });
    }
    ~TextListener() {
        shutdown(m_listen, SD_BOTH);  // ends the pending accept
        if (m_thread.joinable()) m_thread.join();
        closesocket(m_listen);
        WSACleanup();
    }
    bool ok() const { return m_ok; }

    // The texts of the connections read so far, in order.
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_texts;
    }

    // Waits until n connections have been read; their texts in order.
    std::vector<std::string> WaitTexts(size_t n) {
        std::unique_lock<std::mutex> l(m_lock);
        m_changed.wait_for(l, std::chrono::seconds(30), [&] { return m_texts.size() >= n; });
        return m_texts;
    }

private:
    void Accept() {
        for (;;) {
            SOCKET c = accept(m_listen, nullptr, nullptr);
            if (c == INVALID_SOCKET) return;
            std::string text;
            if (!m_closeAtOnce) {
                char buf[4096];
                for (;;) {
                    int n = recv(c, buf, sizeof(buf), 0);
                    if (n <= 0) break;
                    text.append(buf, static_cast<size_t>(n));
                }
            }
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_texts.push_back(text);
                m_changed.notify_all();
            }
            closesocket(c);  // the sender learns here that its text was read
        }
    }

    bool m_closeAtOnce;
    bool m_ok = false;
    SOCKET m_listen = INVALID_SOCKET;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_texts;
};
