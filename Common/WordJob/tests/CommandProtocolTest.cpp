// The command line of the report worker: encoding, decoding, the command XML and the progress
// numbers of the pipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/WordJob/CommandProtocol.h"
#include "Platform/Text/Unicode.h"

using namespace docbridge;

namespace {

// An independent reading of percent-encoding: every "%XY" (any hex case) becomes its byte.
std::string PlainPercentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            // std::stoi throws when no hex digit follows the "%", so this helper suits only
            // well-formed output of the encoder. It leaves "+" alone, which is enough because the
            // encoder writes a space as "%20".
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

// Compares with literal strings rather than decoding again, so a change made to both encoder and
// decoder would still be noticed here. The character 国 shows that escapes are made per UTF-8 byte:
// one character gives three.
TEST(CommandProtocol, TheBitnessCommandEncodesAsTheWorkerExpects) {
    EXPECT_EQ(EncodeCommand(BuildBareCommandXml(L"CheckWordBit")), L"%3CDocBridge%20type%3D%22CheckWordBit%22%2F%3E");
    EXPECT_EQ(UrlEncodeA("\r\n"), "%0D%0A");
    EXPECT_EQ(UrlEncodeA(vemo::text::WideToUtf8(L"国 +")), "%E5%9B%BD%20%2B");
    EXPECT_EQ(EncodeCommand(BuildBareCommandXml(L"RestartLumio", 4242)),
              EncodeCommand(L"<DocBridge type=\"RestartLumio\" pid=\"4242\"/>"));
}

// Follows the whole path: build, encode, decode, parse. The samples hold what could break a stage:
// "&" and quotes that are not escaped, "+" that decoding would turn into a space if it were sent
// bare, a character outside the basic plane, and empty data.
TEST(CommandProtocol, DataComeBackUnchangedThroughTheCommandLine) {
    const std::wstring datas[] = {
        L"C:\\Program Files\\论文 & 笔记\\a+b \"quoted\" 'x'.docx",
        L"<VunUuids><VunUuid id=\"{A}\"><DOI>10.1/a&amp;b</DOI></VunUuid></VunUuids>",
        L"汉字 with 𠀀 beyond the plane\r\nand a second line",
        L"",
        L"<Datas>nested start tags are data</Datas>x",  // refused below: holds "</Datas>"
    };
    for (const std::wstring& data : datas) {
        std::wstring xml;
        // The writer has to refuse this sample, so there is no command line to follow any further.
        if (data.find(L"</Datas>") != std::wstring::npos) {
            EXPECT_FALSE(BuildOperationXml(L"OpenDocument", L"\\\\.\\pipe\\OpenDocument_1_1", data, L"", &xml));
            continue;
        }
        ASSERT_TRUE(BuildOperationXml(L"OpenDocument", L"\\\\.\\pipe\\OpenDocument_1_1", data, L"", &xml));
        const std::wstring line = EncodeCommand(xml);
        // No other character may appear in the line, so it holds no space or quote that could
        // split it into arguments.
        EXPECT_EQ(line.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%"),
                  std::wstring::npos);
        // An independent decoder gives the same UTF-8.
        EXPECT_EQ(PlainPercentDecode(vemo::text::WideToUtf8(line)), vemo::text::WideToUtf8(xml));
        const std::wstring decoded = DecodeCommandLine(line);
        EXPECT_EQ(decoded, xml);
        WorkerCommand command;
        // A null reason is allowed; ParseCommand writes to it only when it is given.
        ASSERT_TRUE(ParseCommand(decoded, &command, nullptr));
        EXPECT_TRUE(command.isDocBridge);
        EXPECT_EQ(command.type, L"OpenDocument");
        EXPECT_EQ(command.pipeName, L"\\\\.\\pipe\\OpenDocument_1_1");
        EXPECT_EQ(command.data, data);
    }
}

// Covers the edges of UrlDecode: lower-case digits, escapes cut off by the end of the text, and a
// "%" right before a valid escape. In "%%41" the first "%" is followed by "%4", which is no
// number, so it is copied and the second one gives "A".
TEST(CommandProtocol, DecodingTakesOnlyCompleteUpperCaseEscapes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"%41%42", "AB"},     {"%4a", "%4a"},   {"a+b", "a b"},  {"%2B", "+"}, {"100%", "100%"},
        {"%4", "%4"},         {"%", "%"},       {"%%41", "%A"},  {"%G1", "%G1"}, {"", ""},
        {"%E5%9B%BD", "\xE5\x9B\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlDecode(c.in), c.out) << c.in;
    // Invalid UTF-8 becomes replacement characters, never a crash.
    EXPECT_EQ(DecodeCommandLine(L"%FF%FEa"), L"\uFFFD\uFFFDa");
}

TEST(CommandProtocol, TheReaderTakesTheDataBetweenTheFirstAndTheLastTag) {
    // The first row keeps an inner closing tag as data, since the last one ends the span.
    // "<Datas/>" is not the opening tag the reader looks for, so nothing is cut out. In the
    // "Other" row "x" is cut out and then dropped because the root is wrong.
    struct Case {
        std::wstring text;
        bool isDocBridge;
        std::wstring type, pipe, data;
    } cases[] = {
        {L"<DocBridge type=\"ShowWord\"><PipeName>p</PipeName><Datas>a</Datas>b</Datas></DocBridge>", true,
         L"ShowWord", L"p", L"a</Datas>b"},
        {L"<DocBridge type=\"SaveAsPdf\"><Datas/></DocBridge>", true, L"SaveAsPdf", L"", L""},
        {L"<DocBridge/>", true, L"", L"", L""},
        {L"<Other type=\"ShowWord\"><Datas>x</Datas></Other>", false, L"", L"", L""},
        {L"not xml at all", false, L"", L"", L""},
        {L"<DocBridge type=\"ShowWord\"><Datas>unclosed", false, L"", L"", L""},
        {L"", false, L"", L"", L""},
    };
    for (const auto& c : cases) {
        WorkerCommand command;
        // Even text that is no XML has to return true here; isDocBridge tells the difference, and
        // false is kept for refused declarations.
        ASSERT_TRUE(ParseCommand(c.text, &command, nullptr));
        EXPECT_EQ(command.isDocBridge, c.isDocBridge) << vemo::text::WideToUtf8(c.text);
        EXPECT_EQ(command.type, c.type);
        EXPECT_EQ(command.pipeName, c.pipe);
        EXPECT_EQ(command.data, c.data);
    }
    WorkerCommand command;
    std::wstring why;
    EXPECT_FALSE(ParseCommand(L"<!DOCTYPE x [<!ENTITY a \"b\">]><DocBridge type=\"ShowWord\"/>", &command, &why));
    EXPECT_FALSE(why.empty());
    // A lower-case entity declaration inside the root, without a document type, is enough for a
    // refusal.
    EXPECT_FALSE(ParseCommand(L"<DocBridge type=\"ShowWord\"><!entity x></DocBridge>", &command, &why));
    // The restart's process id and the data file.
    ASSERT_TRUE(ParseCommand(L"<DocBridge type=\"RestartLumio\" pid=\"77\"/>", &command, nullptr));
    EXPECT_EQ(command.pid, 77u);
    // The same object is used again, so this also shows that the 77 of the call before is cleared.
    // The minus sign is no digit, which leaves the pid at 0.
    ASSERT_TRUE(ParseCommand(L"<DocBridge type=\"RestartLumio\" pid=\"-1\"/>", &command, nullptr));
    EXPECT_EQ(command.pid, 0u);
    std::wstring xml;
    // With a file path given, the data argument is left out of the XML. The "&" in the path must
    // come back unchanged, because this element is escaped when written and unescaped by the
    // parser.
    ASSERT_TRUE(BuildOperationXml(L"ProposalSmith", L"p", L"ignored", L"/tmp/a & b.xml", &xml));
    ASSERT_TRUE(ParseCommand(xml, &command, nullptr));
    EXPECT_EQ(command.dataFile, L"/tmp/a & b.xml");
    EXPECT_EQ(command.data, L"");
}

// Checks the whole table and one number on either side of it, 11 and -1, which must both give the
// fallback row.
TEST(CommandProtocol, OperationWords) {
    struct Case {
        int op;
        const wchar_t* command;
        const wchar_t* pipe;
        bool bitness;
    } cases[] = {
        {0, L"ProposalSmith", L"ProposalSmith", true},   {1, L"InsertReferences", L"InsertReferences", true},
        {2, L"InsertNotes", L"InsertNotes", true},       {3, L"OpenReportDot", L"OpenReportDot", true},
        {4, L"OpenDocument", L"OpenDocument", false},    {5, L"NewBlankDocument", L"NewBlankDocument", false},
        {6, L"NewDocumentByTemplate", L"NewDocumentByTemplate", false},
        {7, L"SetReferenceStyle", L"SetReferenceStyle", true}, {8, L"SaveAsWord", L"SaveAsToWord", false},
        {9, L"ShowWord", L"ShowWord", false},            {10, L"SaveAsPdf", L"Default", false},
        {11, nullptr, L"Default", false},                {-1, nullptr, L"Default", false},
    };
    for (const auto& c : cases) {
        const OperationWords& w = WordsOf(c.op);
        // A std::wstring must not be built from a null pointer, so a missing command word is
        // compared as "(none)".
        EXPECT_EQ(w.command ? std::wstring(w.command) : L"(none)", c.command ? std::wstring(c.command) : L"(none)");
        EXPECT_EQ(std::wstring(w.pipe), c.pipe);
        EXPECT_EQ(w.bitnessTest, c.bitness) << c.op;
    }
    EXPECT_EQ(UniquePipeName(L"ShowWord", 12, 3), L"\\\\.\\pipe\\ShowWord_12_3");
}

// "20\n35" gives 20 because the 35 may still be incomplete, while "2035" has no newline and is
// read from its start and capped. The twenty nines show that a long number is capped without
// overflowing.
TEST(CommandProtocol, ProgressNumbersOfOneRead) {
    struct Case {
        std::string bytes;
        int value;
    } cases[] = {
        {"35", 35},        {"2\n", 2},       {"20\n35\n", 35}, {"20\n35", 20},  {"2035", 100},
        {"250", 100},      {"abc", 0},       {"", 0},          {"-5", 0},       {"\n", 0},
        {"100\n", 100},    {" 7", 7},        {"99999999999999999999\n", 100},   {"12abc\n", 12},
    };
    // Pointer and length are passed separately, as after a read from the pipe; the empty case has
    // length 0 and gives 0.
    for (const auto& c : cases) EXPECT_EQ(ProgressValue(c.bytes.data(), c.bytes.size()), c.value) << c.bytes;
}
