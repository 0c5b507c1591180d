#pragma once
// The upload steps of the web sync, one per table name of a task row, and the settlement of a
// task by their outcome (the body of an upload worker's run).
//
// A step reads the local record, sends it to the web service through INetCourier with the
// sync user's login time and returns non-zero when the task is finished (the web service
// confirmed it, there was nothing to send, or the operation is not accepted); it may set the
// task's error code and the web's modification time. After 0 the error code decides: 100 the
// task counts as done, 200 it is done and an add task is queued for the record, any other the
// task failed (WebSyncUpload::OnTaskFailed; 302 takes the upload side off line).
//
// A task of a known table without a step is marked failed (and retried at the next sign-in),
// never dropped; a task of an unknown table name is finished without a call.

#include <memory>
#include <string>
#include <vector>

#include "Header/Records/SharedRecords.h"

class WebSyncUpload;

// One upload step: non-zero when the task is finished.
using UploadStep = int (*)(TaskUpload& task);

// Every table name a task row may carry.
bool IsUploadTable(const std::wstring& table);
// The step of a table name; null when none is built for it.
UploadStep FindUploadStep(const std::wstring& table);

// Runs the task's step and settles the task with exactly one of OnTaskDone and OnTaskFailed
// (or, without a step for a known table, marks it failed).
void SettleUploadTask(WebSyncUpload& side, const std::shared_ptr<TaskUpload>& task);

// The steps (the task's user, guid and operation say what to send).
int DoVunTask(TaskUpload& task);
int DoCategoryTask(TaskUpload& task);
// Literature is sent with its file path as the web keeps it (a saved web page from "webpage"
// on, any other file by its name); a literature with a local file queues its file task.
int DoLiteratureTask(TaskUpload& task);
// A new literature goes to the web with its reading state and this link.
int DoCategoryLiteraTask(TaskUpload& task);
int DoLiteraReaderInfoTask(TaskUpload& task);
// A change of a note is sent only when the web copy is not newer: a newer one is merged, and a
// local change it overrides is kept as a conflict and shown to the main program (10197).
int DoNoteTask(TaskUpload& task);
int DoNoteLabelTask(TaskUpload& task);

// Attachment types of the file step.
inline constexpr int kAdjunctFullText = 0;
inline constexpr int kAdjunctNotePicture = 1;
inline constexpr int kAdjunctWebPage = 3;

// The files of a task ("adjunct_info"; param "literature", "note" or "webpage"), each sent once
// per content (Code/RecordVault/Server/SyncUploadFiles.cpp). 0 keeps the task failed: a record
// could not be read, or a file failed for a reason a later try can mend.
int DoUpLoadFile(TaskUpload& task);
// The size limit of one file in bytes from the "FileSize" setting (thousands of bytes): an
// empty setting takes the built-in limit, and so does one that is no positive number (logged).
long long UploadSizeLimit(const std::wstring& setting);
// The picture sources of a note's HTML, each once, in document order, with what precedes
// their first ":" or "." and the character after it cut off ("../Note/a.png" gives
// "/Note/a.png"). Broken markup lists what can be read.
bool FindImgItem(const std::wstring& html, std::vector<std::wstring>& out);
// The file's size; 0 when it cannot be read.
long long GetLocalFileSize(const std::wstring& path);
