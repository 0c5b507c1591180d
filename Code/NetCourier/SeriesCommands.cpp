// The second command series: a few shapes per kind of record. Records are
// sent with the masks they hold; an empty `result` is first given a new default record,
// which the caller keeps also when the command fails.
#include "Code/NetCourier/CommandArgs.h"

using namespace netcourier;

namespace {

using ResultPtr = INetCourier::ResultPtr;
using TextList = INetCourier::TextList;

// Count: a, b -> int32, result.
int CountShape(CDataRecvClient& c, WebCommand id, const std::wstring& a, const std::wstring& b, int32_t& count,
               ResultPtr& result) {
    auto out = Outputs(count, Made(result));
    return Send(c, id, &out, a, b);
}

// List: a, first, second, b -> records, result.
template <class T>
int ListShape(CDataRecvClient& c, WebCommand id, const std::wstring& a, int32_t first, int32_t second,
              const std::wstring& b, INetCourier::List<T>& records, ResultPtr& result) {
    auto out = Outputs(records, Made(result));
    return Send(c, id, &out, a, first, second, b);
}

// By list: a, texts -> records, result.
template <class T>
int ByListShape(CDataRecvClient& c, WebCommand id, const std::wstring& a, const TextList& texts,
                INetCourier::List<T>& records, ResultPtr& result) {
    auto out = Outputs(records, Made(result));
    return Send(c, id, &out, a, texts);
}

// Record: the record (a default one for an empty pointer) -> result.
template <class T>
int RecordShape(CDataRecvClient& c, WebCommand id, const std::shared_ptr<T>& record, ResultPtr& result) {
    auto out = Outputs(Made(result));
    return Send(c, id, &out, record);
}

// Item: a, b -> the record `record` holds, result.
template <class T>
int ItemShape(CDataRecvClient& c, WebCommand id, const std::wstring& a, const std::wstring& b, std::shared_ptr<T>& record,
              ResultPtr& result) {
    auto out = Outputs(record, Made(result));
    return Send(c, id, &out, a, b);
}

// User record exchange: the record -> the same record, result.
int UserExchange(CDataRecvClient& c, WebCommand id, std::shared_ptr<SUserInfo>& user, ResultPtr& result) {
    Made(user);
    auto out = Outputs(user, Made(result));
    return Send(c, id, &out, user);
}

// Extras: a -> records, result.
int ExtrasShape(CDataRecvClient& c, WebCommand id, const std::wstring& a, INetCourier::List<SLiterExtra>& records,
                ResultPtr& result) {
    auto out = Outputs(records, Made(result));
    return Send(c, id, &out, a);
}

int MapShape(CDataRecvClient& c, WebCommand id, INetCourier::LiteratureMap& entries, const std::wstring& a,
             ResultPtr& result) {
    auto out = Outputs(entries, Made(result));
    return Send(c, id, &out, a, entries);
}

}  // namespace

// ---- folders ----

int CDataRecvClient::AddLiterFolderItem(std::shared_ptr<SLiteratureFolder>& folder, ResultPtr& result) {
    return RecordShape(*this, WebCommand::AddLiterFolderItem, Made(folder), result);
}

int CDataRecvClient::UpdateLiterFolderItem(std::shared_ptr<SLiteratureFolder>& folder, ResultPtr& result) {
    return RecordShape(*this, WebCommand::UpdateLiterFolderItem, Made(folder), result);
}

int CDataRecvClient::GetLiterFolderItem(const std::wstring& firstText, const std::wstring& secondText,
                                        std::shared_ptr<SLiteratureFolder>& folder, ResultPtr& result) {
    return ItemShape(*this, WebCommand::GetLiterFolderItem, firstText, secondText, Made(folder), result);
}

int CDataRecvClient::GetLiterFolderCount(const std::wstring& firstText, int32_t firstNumber,
                                         const std::wstring& secondText, int32_t& total, ResultPtr& result) {
    auto out = Outputs(total, Made(result));
    return Send(*this, WebCommand::GetLiterFolderCount, &out, firstText, firstNumber, secondText);
}

int CDataRecvClient::GetLiterFolderByList(const std::wstring& firstText, const TextList& textList,
                                          List<SLiteratureFolder>& folderList, ResultPtr& result) {
    return ByListShape(*this, WebCommand::GetLiterFolderByList, firstText, textList, folderList, result);
}

int CDataRecvClient::GetLiterFolderList(const std::wstring& firstText, int32_t firstNumber, int32_t secondNumber,
                                        int32_t thirdNumber, const std::wstring& secondText,
                                        List<SLiteratureFolder>& folderList, ResultPtr& result) {
    auto out = Outputs(folderList, Made(result));
    return Send(*this, WebCommand::GetLiterFolderList, &out, firstText, firstNumber, secondNumber, thirdNumber, secondText);
}

// ---- folder links ----

int CDataRecvClient::GetCategoryLiteraCount(const std::wstring& a, const std::wstring& b, int32_t& count,
                                            ResultPtr& result) {
    return CountShape(*this, WebCommand::GetCategoryLiteraCount, a, b, count, result);
}

int CDataRecvClient::GetCategoryLiteraList(const std::wstring& a, int32_t first, int32_t second,
                                           const std::wstring& b, List<SCategoryLiteraInfo>& records,
                                           ResultPtr& result) {
    return ListShape(*this, WebCommand::GetCategoryLiteraList, a, first, second, b, records, result);
}

int CDataRecvClient::GetCategoryLiteraByList(const std::wstring& a, TextList texts,
                                             List<SCategoryLiteraInfo>& records, ResultPtr& result) {
    return ByListShape(*this, WebCommand::GetCategoryLiteraByList, a, texts, records, result);
}

int CDataRecvClient::AddCategoryLiteraItem(std::shared_ptr<SCategoryLiteraInfo> record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::AddCategoryLiteraItem, record, result);
}

int CDataRecvClient::UpdateCategoryLiteraItem(std::shared_ptr<SCategoryLiteraInfo> record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::UpdateCategoryLiteraItem, record, result);
}

// ---- reading states ----

int CDataRecvClient::GetLiteratureRelateCount(const std::wstring& a, const std::wstring& b, int32_t& count,
                                              ResultPtr& result) {
    return CountShape(*this, WebCommand::GetLiteratureRelateCount, a, b, count, result);
}

int CDataRecvClient::GetLiteratureRelateList(const std::wstring& a, int32_t first, int32_t second,
                                             const std::wstring& b, List<SLiteratureRelate>& records,
                                             ResultPtr& result) {
    return ListShape(*this, WebCommand::GetLiteratureRelateList, a, first, second, b, records, result);
}

int CDataRecvClient::GetLiteratureRelateByList(const std::wstring& a, TextList texts,
                                               List<SLiteratureRelate>& records, ResultPtr& result) {
    return ByListShape(*this, WebCommand::GetLiteratureRelateByList, a, texts, records, result);
}

int CDataRecvClient::AddLiteratureRelateItem(std::shared_ptr<SLiteratureRelate>& record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::AddLiteratureRelateItem, Made(record), result);
}

int CDataRecvClient::UpdateLiteratureRelateItem(std::shared_ptr<SLiteratureRelate>& record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::UpdateLiteratureRelateItem, Made(record), result);
}

// ---- literature ----

int CDataRecvClient::GetLiteratureCount(const std::wstring& a, const std::wstring& b, int32_t& count,
                                        ResultPtr& result) {
    return CountShape(*this, WebCommand::GetLiteratureCount, a, b, count, result);
}

int CDataRecvClient::GetLiteratureByList(const std::wstring& a, TextList texts, LiteratureList& records,
                                         ResultPtr& result) {
    return ByListShape(*this, WebCommand::GetLiteratureByList, a, texts, records, result);
}

int CDataRecvClient::GetLiteratureList(const std::wstring& a, int32_t first, int32_t second, const std::wstring& b,
                                       LiteratureList& records, ResultPtr& result) {
    return ListShape(*this, WebCommand::GetLiteratureList, a, first, second, b, records, result);
}

int CDataRecvClient::AddLiteratureItem(std::shared_ptr<SLiteratureInfo>& record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::AddLiteratureItem, Made(record), result);
}

int CDataRecvClient::UpdateLiteratureItem(std::shared_ptr<SLiteratureInfo>& record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::UpdateLiteratureItem, Made(record), result);
}

int CDataRecvClient::GetLiteratureByLists(const std::wstring& a, TextList texts1, TextList texts2, TextList texts3,
                                          LiteratureList& records, ResultPtr& result) {
    auto out = Outputs(records, Made(result));
    return Send(*this, WebCommand::GetLiteratureByLists, &out, a, texts1, texts2, texts3);
}

int CDataRecvClient::FillLiteratureMap(LiteratureMap& entries, const std::wstring& a, ResultPtr& result) {
    return MapShape(*this, WebCommand::FillLiteratureMap, entries, a, result);
}

int CDataRecvClient::AddLiteratureItemEx(std::shared_ptr<SLiteratureInfo>& record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::AddLiteratureItemEx, record, result);
}

int CDataRecvClient::GetLiteratureByListEx(const std::wstring& a, TextList texts, LiteratureList& records,
                                           ResultPtr& result) {
    return ByListShape(*this, WebCommand::GetLiteratureByListEx, a, texts, records, result);
}

int CDataRecvClient::FillLiteratureMapEx(LiteratureMap& entries, const std::wstring& a, ResultPtr& result) {
    return MapShape(*this, WebCommand::FillLiteratureMapEx, entries, a, result);
}

int CDataRecvClient::UpdateLiteratureItemEx(std::shared_ptr<SLiteratureInfo>& record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::UpdateLiteratureItemEx, record, result);
}

int CDataRecvClient::GetLiteratureCountEx(const std::wstring& a, const std::wstring& b, int32_t& count,
                                          ResultPtr& result) {
    return CountShape(*this, WebCommand::GetLiteratureCountEx, a, b, count, result);
}

int CDataRecvClient::GetLiteratureListEx(const std::wstring& a, int32_t first, int32_t second,
                                         const std::wstring& b, LiteratureList& records, ResultPtr& result) {
    return ListShape(*this, WebCommand::GetLiteratureListEx, a, first, second, b, records, result);
}

// ---- literature extras ----

int CDataRecvClient::GetLiterExtraListA(const std::wstring& a, List<SLiterExtra>& records, ResultPtr& result) {
    return ExtrasShape(*this, WebCommand::GetLiterExtraListA, a, records, result);
}

int CDataRecvClient::GetLiterExtraListB(const std::wstring& a, List<SLiterExtra>& records, ResultPtr& result) {
    return ExtrasShape(*this, WebCommand::GetLiterExtraListB, a, records, result);
}

int CDataRecvClient::GetLiterExtraListC(const std::wstring& a, List<SLiterExtra>& records, ResultPtr& result) {
    return ExtrasShape(*this, WebCommand::GetLiterExtraListC, a, records, result);
}

int CDataRecvClient::GetLiterExtraListD(const std::wstring& a, List<SLiterExtra>& records, ResultPtr& result) {
    return ExtrasShape(*this, WebCommand::GetLiterExtraListD, a, records, result);
}

// ---- attachments ----

int CDataRecvClient::GetAdjunctCount(const std::wstring& a, const std::wstring& b, int32_t& count,
                                     ResultPtr& result) {
    return CountShape(*this, WebCommand::GetAdjunctCount, a, b, count, result);
}

int CDataRecvClient::GetAdjunctItem(const std::wstring& a, const std::wstring& b,
                                    std::shared_ptr<SAdjunctInfo>& record, ResultPtr& result) {
    return ItemShape(*this, WebCommand::GetAdjunctItem, a, b, Made(record), result);
}

int CDataRecvClient::AddAdjunctItem(std::shared_ptr<SAdjunctInfo>& record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::AddAdjunctItem, Made(record), result);
}

int CDataRecvClient::UpdateAdjunctItem(std::shared_ptr<SAdjunctInfo>& record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::UpdateAdjunctItem, Made(record), result);
}

int CDataRecvClient::GetAdjunctList(const std::wstring& a, int32_t first, int32_t second, const std::wstring& b,
                                    List<SAdjunctInfo>& records, ResultPtr& result) {
    return ListShape(*this, WebCommand::GetAdjunctList, a, first, second, b, records, result);
}

int CDataRecvClient::SendAdjunctInfo(const std::wstring& a, const std::wstring& b,
                                     std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& c,
                                     int32_t number) {
    return Send(*this, WebCommand::SendAdjunctInfo, nullptr, a, b, adjunct, c, number);
}

int CDataRecvClient::SendAdjunctInfoEx(const std::wstring& a, const std::wstring& b, const std::wstring& c,
                                       std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& d) {
    return Send(*this, WebCommand::SendAdjunctInfoEx, nullptr, a, b, c, adjunct, d);
}

int CDataRecvClient::SendAdjunctInfoAlt(const std::wstring& a, const std::wstring& b,
                                        std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& c,
                                        int32_t number) {
    return Send(*this, WebCommand::SendAdjunctInfoAlt, nullptr, a, b, adjunct, c, number);
}

// ---- labels and label relations ----

int CDataRecvClient::GetWqLabelCount(const std::wstring& a, const std::wstring& b, int32_t& count,
                                     ResultPtr& result) {
    return CountShape(*this, WebCommand::GetWqLabelCount, a, b, count, result);
}

int CDataRecvClient::GetWqLabelList(const std::wstring& a, int32_t first, int32_t second, const std::wstring& b,
                                    List<SWqLabelInfo>& records, ResultPtr& result) {
    return ListShape(*this, WebCommand::GetWqLabelList, a, first, second, b, records, result);
}

int CDataRecvClient::GetWqLabelByList(const std::wstring& a, TextList texts, List<SWqLabelInfo>& records,
                                      ResultPtr& result) {
    return ByListShape(*this, WebCommand::GetWqLabelByList, a, texts, records, result);
}

int CDataRecvClient::AddWqLabelItem(std::shared_ptr<SWqLabelInfo> record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::AddWqLabelItem, record, result);
}

int CDataRecvClient::UpdateWqLabelItem(std::shared_ptr<SWqLabelInfo> record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::UpdateWqLabelItem, record, result);
}

int CDataRecvClient::GetLabelRelationCount(const std::wstring& a, const std::wstring& b, int32_t& count,
                                           ResultPtr& result) {
    return CountShape(*this, WebCommand::GetLabelRelationCount, a, b, count, result);
}

int CDataRecvClient::GetLabelRelationList(const std::wstring& a, int32_t first, int32_t second,
                                          const std::wstring& b, List<SLabelRelation>& records,
                                          ResultPtr& result) {
    return ListShape(*this, WebCommand::GetLabelRelationList, a, first, second, b, records, result);
}

int CDataRecvClient::GetLabelRelationByList(const std::wstring& a, TextList texts, List<SLabelRelation>& records,
                                            ResultPtr& result) {
    return ByListShape(*this, WebCommand::GetLabelRelationByList, a, texts, records, result);
}

int CDataRecvClient::AddLabelRelationItem(std::shared_ptr<SLabelRelation> record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::AddLabelRelationItem, record, result);
}

int CDataRecvClient::UpdateLabelRelationItem(std::shared_ptr<SLabelRelation> record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::UpdateLabelRelationItem, record, result);
}

int CDataRecvClient::AddLabelRelationItemEx(std::shared_ptr<SLabelRelation> record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::AddLabelRelationItemEx, record, result);
}

int CDataRecvClient::UpdateLabelRelationItemEx(std::shared_ptr<SLabelRelation> record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::UpdateLabelRelationItemEx, record, result);
}

int CDataRecvClient::GetLabelRelationCountEx(const std::wstring& a, const std::wstring& b, int32_t& count,
                                             ResultPtr& result) {
    return CountShape(*this, WebCommand::GetLabelRelationCountEx, a, b, count, result);
}

int CDataRecvClient::GetLabelRelationListEx(const std::wstring& a, int32_t first, int32_t second,
                                            const std::wstring& b, List<SLabelRelation>& records,
                                            ResultPtr& result) {
    return ListShape(*this, WebCommand::GetLabelRelationListEx, a, first, second, b, records, result);
}

int CDataRecvClient::GetLabelRelationItemEx(const std::wstring& a, const std::wstring& b,
                                            std::shared_ptr<SLabelRelation>& record, ResultPtr& result) {
    return ItemShape(*this, WebCommand::GetLabelRelationItemEx, a, b, record, result);
}

// ---- notes ----

int CDataRecvClient::AddNoteItem(std::shared_ptr<SNoteInfo>& record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::AddNoteItem, Made(record), result);
}

int CDataRecvClient::UpdateNoteItem(std::shared_ptr<SNoteInfo>& record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::UpdateNoteItem, Made(record), result);
}

int CDataRecvClient::GetNoteCount(const std::wstring& a, const std::wstring& b, int32_t& count, ResultPtr& result) {
    return CountShape(*this, WebCommand::GetNoteCount, a, b, count, result);
}

int CDataRecvClient::GetNoteList(const std::wstring& a, int32_t first, int32_t second, const std::wstring& b,
                                 List<SNoteInfo>& records, ResultPtr& result) {
    return ListShape(*this, WebCommand::GetNoteList, a, first, second, b, records, result);
}

int CDataRecvClient::GetNoteItem(const std::wstring& a, const std::wstring& b, std::shared_ptr<SNoteInfo>& record,
                                 ResultPtr& result) {
    return ItemShape(*this, WebCommand::GetNoteItem, a, b, Made(record), result);
}

// ---- user information ----

int CDataRecvClient::QueryUserInfo(std::shared_ptr<SUserInfo>& user, const std::wstring& a, const std::wstring& b,
                                   ResultPtr& result) {
    return ItemShape(*this, WebCommand::QueryUserInfo, a, b, Made(user), result);
}

int CDataRecvClient::QueryUserInfoEx(std::shared_ptr<SUserInfo>& user, const std::wstring& a,
                                     const std::wstring& b, ResultPtr& result) {
    return ItemShape(*this, WebCommand::QueryUserInfoEx, a, b, Made(user), result);
}

int CDataRecvClient::QueryUserInfoByKey(std::shared_ptr<SUserInfo>& user, const std::wstring& a,
                                        ResultPtr& result) {
    Made(user);
    auto out = Outputs(user, Made(result));
    return Send(*this, WebCommand::QueryUserInfoByKey, &out, a);
}

int CDataRecvClient::SubmitUserInfo(std::shared_ptr<SUserInfo>& user, ResultPtr& result) {
    return UserExchange(*this, WebCommand::SubmitUserInfo, user, result);
}

int CDataRecvClient::QueryUserText(std::wstring& text, ResultPtr& result) {
    auto out = Outputs(text, Made(result));
    return Send(*this, WebCommand::QueryUserText, &out);
}

int CDataRecvClient::SubmitUserInfoEx(std::shared_ptr<SUserInfo>& user, ResultPtr& result) {
    return UserExchange(*this, WebCommand::SubmitUserInfoEx, user, result);
}

int CDataRecvClient::QueryUserTextEx(std::wstring& text, ResultPtr& result) {
    auto out = Outputs(text, Made(result));
    return Send(*this, WebCommand::QueryUserTextEx, &out);
}

int CDataRecvClient::QueryUserInfoAlt(std::shared_ptr<SUserInfo>& user, const std::wstring& a,
                                      const std::wstring& b, ResultPtr& result) {
    return ItemShape(*this, WebCommand::QueryUserInfoAlt, a, b, Made(user), result);
}

// ---- data-upgrade information ----

int CDataRecvClient::SubmitDataUpgradeInfo(std::shared_ptr<SDataUpgradeInfo>& record, ResultPtr& result) {
    return RecordShape(*this, WebCommand::SubmitDataUpgradeInfo, record, result);
}

int CDataRecvClient::GetDataUpgradeInfo(const std::wstring& a, std::shared_ptr<SDataUpgradeInfo>& record,
                                        ResultPtr& result) {
    Made(record);
    auto out = Outputs(record, Made(result));
    return Send(*this, WebCommand::GetDataUpgradeInfo, &out, a);
}
