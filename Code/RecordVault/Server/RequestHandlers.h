#pragma once
// The request handlers of port 7995, plugged into the process's request table before the
// request server starts.

class CRequestTable;

// Units, folders, literature, the recycle bin, clients and users, relays, search, statements
// and the bulk folder-link requests.
bool PlugLibraryRequestHandlers(CRequestTable& table);
// Notes, note lists, labels, comments, attachments, last reads, note conflicts, downloads,
// file transfers and pushes.
bool PlugNoteRequestHandlers(CRequestTable& table);
// The sync control requests (sign-in, pause, upload task, download pass, one file).
bool PlugSyncRequestHandlers(CRequestTable& table);

// All of the above; false when a handler did not fit its slot.
bool PlugRequestHandlers();
