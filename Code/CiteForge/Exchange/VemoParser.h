#pragma once
// The XML reference file: a "VEMONOTE" element holding one "DATA" element per record, each
// with one child element per field.
//
// Reference types travel as "DataType" texts (DataTypeFromCode / CodeFromDataType). Every
// type has a DataType of its own, so a collection and a report come back as they went out.
// The writer names a record's full-text file by its file name only: the folder it lies in
// on the exporting machine means nothing to the reader of a shared file.

#include <memory>
#include <string>
#include <vector>

#include "Code/CiteForge/Exchange/ReferenceParser.h"

class IXMLDOMNode;

class VemoParser : public ReferenceParser {
public:
    // The text parses as XML and holds a "VEMONOTE" element at any depth.
    bool IsMyFormat(const std::wstring& text) override;
    // Every record of the "VEMONOTE" element (at least one attempt, so a text without
    // records counts one failed record).
    void ReadRecords(const std::wstring& text, SReferenceReadResult& result) override;
    // Reading a file in parts: the records among the child elements of the document element
    // of `part` (a document made of the record elements of one part of the file). While
    // *beforeFirst is set, elements before the first "DATA" are passed over (it is cleared at
    // that "DATA"), as the first record of a "VEMONOTE" element is its first "DATA". False
    // (nothing read) when the document does not parse.
    bool ReadRecordElements(const std::wstring& part, bool* beforeFirst, SReferenceReadResult& result);
    // One field element (names compared ignoring case; empty texts change nothing).
    void SetField(const std::wstring& tag, const std::wstring& value, SLiteratureInfo& rec) override;

    // The DataType of a type code; false (dataType unchanged) when it has none.
    static bool DataTypeFromCode(const std::wstring& code, std::wstring& dataType);
    // The type code of a DataType; false (code unchanged) when it has none.
    static bool CodeFromDataType(const std::wstring& dataType, std::wstring& code);

    // The existing document (when it holds a "VEMONOTE" element) with one "DATA" element
    // per record appended to it, else a new document of the records; as XML text.
    static std::wstring ExportText(const std::vector<std::shared_ptr<SLiteratureInfo>>& records,
                                   const std::wstring& existing);

private:
    void ReadDataElement(const IXMLDOMNode* data, SLiteratureInfo& rec);
    // One DATA element read into a record of the result, or refused as record number `number`
    // with `refusal` when it is no record.
    void ReadRecord(const IXMLDOMNode* data, int32_t number, EReferenceRejection refusal, SReferenceReadResult& result);
    static void AfterRead(SLiteratureInfo& rec);
};
