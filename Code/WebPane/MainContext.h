#pragma once
// The browser-process side of the engine: the application's command-line processing, the
// process's main context (switches read into engine and browser settings, the root-window
// manager) and the detail log switch.
//
// Switches (values that do not parse are logged and the default is used):
//   url                    start URL of browsers made without one (default kDefaultMainUrl)
//   background-color       CSS colour (#rgb, #rrggbb, #aarrggbb, rgb(), rgba(), a few names)
//   cache-path             folder of the shared request context (default: in memory)
//   off-screen-rendering-enabled, off-screen-frame-rate (1..60), transparent-painting-enabled,
//   show-update-rect       read and logged: views are always windowed here
//   mouse-cursor-change-disabled, enable-gpu, disable-extensions, disable-pdf-extension
//   request-context-per-browser, request-context-shared-cache (RootWindowManager)

#include <memory>
#include <string>

#include "Code/WebPane/CommandLine.h"
#include "Platform/Browser/Browser.h"

namespace client {

class RootWindowManager;

constexpr char kDefaultMainUrl[] = "https://www.bing.com/";

class ClientAppBrowser {
public:
    // Appends the engine switches the browser process always runs with, and those of
    // off-screen rendering.
    static void OnBeforeCommandLineProcessing(const std::string& processType, CommandLine& line);
};

// True for a colour the switch can hold; *argb its value.
bool ParseCssColor(const std::string& text, uint32_t* argb);

class MainContextImpl {
public:
    MainContextImpl(std::shared_ptr<CommandLine> line, bool terminateWhenAllWindowsClosed);
    ~MainContextImpl();
    static MainContextImpl* Get();

    const std::string& GetMainURL() const { return m_mainUrl; }
    uint32_t GetBackgroundColor() const { return m_background; }
    std::wstring GetCachePath() const { return m_cachePath; }
    bool CursorChangeDisabled() const { return m_cursorLocked; }
    int FrameRate() const { return m_frameRate; }
    const CommandLine& Line() const { return *m_line; }
    void PopulateSettings(vemo::platform::browser::EngineSettings& settings) const;

    // Starts the engine and makes the root-window manager; false when the engine did not start.
    bool Initialize(const vemo::platform::browser::EngineSettings& settings);
    bool Initialized() const { return m_initialized; }
    void MarkShutDown() { m_shutDown = true; }
    bool ShutDown() const { return m_shutDown; }
    RootWindowManager* GetRootWindowManager() const { return m_manager.get(); }
    void DestroyRootWindowManager();

private:
    std::shared_ptr<CommandLine> m_line;
    bool m_terminate;
    bool m_initialized = false;
    bool m_shutDown = false;
    std::string m_mainUrl;
    uint32_t m_background = 0xFFFFFFFFu;
    std::wstring m_cachePath;
    bool m_cursorLocked = false;
    int m_frameRate = 30;
    std::unique_ptr<RootWindowManager> m_manager;
};

// A URL for the log: without its query and fragment unless detailed logging is on.
std::wstring LoggedUrl(const std::string& url);

}  // namespace client
