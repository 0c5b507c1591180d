#pragma once
// ParseWebApi: the readers of the web API's answers. Each takes the answer's UTF-8 bytes and
// returns 0 (read; the service's verdict is in the result record), 1 (not JSON, property-tree
// readers), 2 (empty answer) or 3 (unreadable: not JSON for the jsoncpp readers, a value its
// accessor refuses, a required key missing). Nothing is cleared: list readers append, and what
// was set before a failure stays set. No exception leaves a reader.
//
// The jsoncpp readers take each key with one of four accessors:
//   text            string; null or missing: empty; boolean: "true"/"false"; else malformed
//   integer         number in the int32 range (fraction cut off); boolean 1/0; null 0; else malformed
//   integer in text as text, then its leading decimal integer (0 without one)
//   flag            truthiness of any value; never malformed
// A root, "Result" or element of another JSON kind than the reader expects is malformed.

#include <memory>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"

template <class T>
using WebRecords = std::vector<std::shared_ptr<T>>;

class ParseWebApi {
public:
    // ---- property tree ----
    int ReadJsonTree(std::string text, boost::property_tree::wptree& tree);
    int GetTreeText(const boost::property_tree::wptree& node, const std::wstring& key, std::wstring& out);
    // The envelope of a failed read.
    int ParseTreeComResult(std::string text, std::shared_ptr<SWebApiResult>& result);
    // A count answer {"Total": n}: 3 without "Total", else its text read as a decimal integer.
    int ParseTreeTotal(std::string text, int& count);

    // ---- bare texts ----
    // 0 for the whole text "true" in any case, 2 when empty, else 3.
    int ParseTrueResult(std::string text);
    // The leading decimal integer of the text: 0 (3 when negative, the count stored), 2 when empty.
    int ParseCountText(std::string text, int& count);

    // ---- envelopes (jsoncpp) ----
    int ParseJsonComResult(std::string text, std::shared_ptr<SWebApiResult>& result);
    int ParseJsonMultiResult(std::string text, WebRecords<SWebApiResult>& results);
    int ParseJsonUploadFileResult(std::string text, std::shared_ptr<SWebApiResult>& result,
                                  std::shared_ptr<SAdjunctInfo>& adjunct);
    int ParseJsonAdjunctInfo(std::string text, std::shared_ptr<SWebApiResult>& result,
                             std::shared_ptr<SAdjunctInfo>& adjunct);

    // ---- lists of units, folders, links, labels, attachments ----
    int ParseJsonVunList(std::string text, WebRecords<SVunInfo>& out);
    int ParseJsonFolderList(std::string text, WebRecords<SLiteratureFolder>& out);
    int ParseJsonCategoryLiteraList(std::string text, WebRecords<SCategoryLiteraInfo>& out);
    int ParseJsonLabelList(std::string text, WebRecords<SLabelInfo>& out);
    int ParseJsonAdjunctList(std::string text, WebRecords<SAdjunctInfo>& out);

    // ---- literature, reading states, notes, replies ----
    int ParseJsonLiterature(std::string text, WebRecords<SLiteratureInfo>& out, int& total);
    int ParseJsonLiteraReadList(std::string text, WebRecords<SLiteratureRelate>& out, int& total);
    int ParseJsonNoteList(std::string text, WebRecords<SNoteInfo>& out, int& total);
    int ParseJsonNote(std::string text, std::shared_ptr<SNoteInfo>& note);
    int ParseJsonNoteReplyList(std::string text, WebRecords<SNoteReply>& out, int& total);
    int ParseJsonNoteReply(std::string text, std::shared_ptr<SNoteReply>& reply);
};

// The leading decimal integer of a text: white space skipped, an optional sign, the digits up
// to the first other character (0 without any), saturated to the int32 range.
int LeadingInt(const std::wstring& text);
