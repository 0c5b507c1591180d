#include "Code/RecordVault/Server/RequestTable.h"

#include <utility>

#include "Code/RecordVault/Server/HandlerSupport.h"

CRequestContext::CRequestContext(const SRequestEntry& entry, CMsgBuffer& requestArgs, CDataSendHelper& replyOut,
                                 CDataSendHelper& noticeOut, SOCKET connection, int32_t requestSequence)
    : request(requestArgs),
      reply(replyOut),
      notice(noticeOut),
      socket(connection),
      sequence(requestSequence),
      m_entry(entry) {}

VaultRequest CRequestContext::Request() const { return m_entry.request; }

int32_t CRequestContext::NoticeId() const { return m_entry.notice; }

std::wstring CRequestContext::Ws() { return handler_support::Ws(request); }

int32_t CRequestContext::I32() { return handler_support::I32(request); }

std::vector<std::wstring> CRequestContext::WsList() { return handler_support::WsList(request); }

std::set<std::wstring> CRequestContext::WsSet() { return handler_support::WsSet(request); }

CDataSendHelper& CRequestContext::BeginNotice(int32_t result) {
    return handler_support::BeginNotice(notice, broadcast, m_entry.notice, result, sequence);
}

void CRequestContext::SitInBatch(uint64_t batch, size_t together, size_t place) {
    if (batchSeat && together > 1) *batchSeat = SBatchSeat{batch, together, place};
}

// Never destroyed: connection threads may still dispatch while the process exits.
CRequestTable& CRequestTable::Instance() {
    static CRequestTable* table = new CRequestTable();
    return *table;
}

CRequestTable::CRequestTable() {
    for (const SVaultRequestRow& row : kVaultRequests) {
        if (!row.IsServed()) continue;
        if (m_entries.empty()) m_firstId = row.Id();
        m_entries.push_back(SRequestEntry{row.Id(), row.request, row.notice, row.name, {}});
    }
    if (m_entries.empty()) return;
    m_index.assign(m_entries.back().id - m_firstId + 1, -1);
    for (size_t i = 0; i < m_entries.size(); ++i) m_index[m_entries[i].id - m_firstId] = static_cast<int16_t>(i);
}

const SRequestEntry* CRequestTable::Find(int32_t id) const {
    if (id < m_firstId || id - m_firstId >= static_cast<int32_t>(m_index.size())) return nullptr;
    int16_t i = m_index[id - m_firstId];
    return i < 0 ? nullptr : &m_entries[i];
}

bool CRequestTable::Plug(VaultRequest request, RequestHandler handler) {
    const SRequestEntry* entry = Find(VaultRequestId(request));
    if (!entry) return false;
    m_entries[entry - m_entries.data()].handler = std::move(handler);
    return true;
}
