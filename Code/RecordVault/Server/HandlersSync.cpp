// The sync control requests (10102, 10103, 10108, 10133, 10135), handed to the request
// server's web sync. They change whose data is synced and whether the sync runs, so they are
// served only to a peer of this process's own account; others get 0x20001F77 and a log line.

#include "Code/RecordVault/Server/MsgSyncHelper.h"
#include "Code/RecordVault/Server/MsgSyncHelperLog.h"
#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Server/RequestHandlers.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Platform/Net/SocketExtras.h"

namespace {

using SyncRequest = int (MsgSyncHelper::*)(CMsgBuffer&, CDataSendHelper&, bool&);

RequestHandler Served(SyncRequest request) {
    return [request](CRequestContext& rq) {
        if (!vemo::platform::net::IsPeerOfThisAccount(rq.socket)) {
            VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE,
                          L"sync request %d refused: the peer is not of this account\r\n",
                          static_cast<int>(rq.Request()));
            return static_cast<int>(DB_ERR_BAD_PARAMETER);
        }
        CMysqlLocalSrv* server = CMysqlLocalSrv::Instance();
        if (!server) return static_cast<int>(DB_ERR_BAD_PARAMETER);
        return (server->SyncHelper().*request)(rq.request, rq.notice, rq.broadcast);
    };
}

}  // namespace

bool PlugSyncRequestHandlers(CRequestTable& table) {
    bool ok = table.Plug(VaultRequest::AddWebSyncTask, Served(&MsgSyncHelper::AddWebSyncTaskMsg));
    ok &= table.Plug(VaultRequest::MsgDownloadWebSysTask, Served(&MsgSyncHelper::MsgDownloadWebSysTask));
    ok &= table.Plug(VaultRequest::MsgDownloadFileTask, Served(&MsgSyncHelper::MsgDownloadFileTask));
    ok &= table.Plug(VaultRequest::RegistUser, Served(&MsgSyncHelper::MsgResetUser));
    ok &= table.Plug(VaultRequest::SuspendWork, Served(&MsgSyncHelper::MsgSuspendWork));
    return ok;
}
