#pragma once
// The web sync's connection check and its settings.
//
// The check (made when the site settings ask for it, see IWebSyncModel) sends an ICMP echo to
// the web API's host (PingHost) and, when no reply comes, opens a connection to the web
// service's home page (InternetCheckConnectionW with the forced-connection flag); either
// answering counts as reachable.
//
// Settings, read at every use from section "Sync" of <root>/SyncSettings.ini:
//   ProbeHost     the host of the echo (default: the host of HostBook's "WebApiIp"; given
//                 empty, no echo is sent)
//   ProbePage     the home page address (default: HostBook's "WebApiIp"; given empty, no
//                 connection is tried)
//   UploadWakeUp  1: the upload scan picks its next batch as soon as the last task of the
//                 batch in flight ends, instead of after its 3-s sleep (default 0)
//   DownloadWakeUp 1: the download dispatcher hands out a task as soon as it is added, instead
//                 of at its next look after a 3-s sleep (default 0)

#include <string>

// ICMP echo with a 32-byte payload: up to 3 echo requests of 5 s each; true on a valid reply.
bool PingHost(const std::wstring& host);

// The check above with the configured addresses.
bool SyncWebServiceReachable();

// "UploadWakeUp" and "DownloadWakeUp" of the settings.
bool SyncUploadWakeUp();
bool SyncDownloadWakeUp();
