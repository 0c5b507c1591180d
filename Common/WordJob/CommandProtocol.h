#pragma once
// The command protocol between a caller of the report worker (DocBridge, the main program's
// restart) and the worker itself (ProposalSmith, ProposalSmithX64).
//
// Contract:
// - A command is an XML text: the root "DocBridge" with the attribute "type" (the command
//   word; absent for an operation outside the table), an optional attribute "pid" (the
//   restart command: the process the worker waits for), and for the bridge's operations the
//   elements "PipeName" (the progress pipe's full name, escaped as XML text), "Datas" (the
//   operation's data text, inserted raw) and, when the data travel in a file, "DataFile" (its
//   path, escaped) in place of the content of "Datas".
// - It travels as the worker's whole command line: the UTF-8 bytes of the text, every byte but
//   an ASCII letter or digit as "%" and two upper-case hexadecimal digits (UrlEncodeA).
//   Decoding turns "%XX" (digits and upper-case letters only) into its byte and "+" into a
//   space, and copies every other character, a "%" without two such digits after it included.
// - The reader takes the data text between the first "<Datas>" and the last "</Datas>", so
//   data may hold any text but "</Datas>", which the writer refuses. Everything outside that
//   span must be well-formed XML without a DOCTYPE or entity declarations.
// - Progress: the worker writes ASCII decimal numbers into the pipe, each ended by "\n". A
//   read holding "\n" counts by its last complete number; a read without one by the number
//   at its start (as a writer that sends bare numbers is read). Values are capped at 100.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace docbridge {

// The pipe both sides fall back to when the command names none.
inline constexpr wchar_t kDefaultPipeName[] = L"\\\\.\\pipe\\InsertReferencePipe";
inline constexpr wchar_t kPipePrefix[] = L"\\\\.\\pipe\\";
// The longest command line a process can be started with.
inline constexpr std::size_t kMaxCommandLine = 32767;
// The longest decoded command the worker accepts.
inline constexpr std::size_t kMaxDecodedCommand = 16u * 1024 * 1024;

// The operations of the bridge: command word, pipe word, whether Word's bitness is tested
// first. Operations outside 0 to 10 have no command word and the pipe word "Default".
struct OperationWords {
    int operation;
    const wchar_t* command;  // null: the command carries no type
    const wchar_t* pipe;
    bool bitnessTest;
};
const OperationWords& WordsOf(int operation);

// The exit codes of the worker.
enum WorkerExit : int {
    kExitNormal = 0,
    kExitHandlerFailed = 1,  // a handler failed and has told the user itself
    kExitCheckFailed = 2,    // bitness test failed, unreadable report data, refused command
    kExitSaveFailed = 20,
    kExitShowFailed = 21,
    kExitWord32 = 32,
    kExitWord64 = 64,
};

std::string UrlEncodeA(std::string_view bytes);
// The bytes of a percent-encoded text (see the contract); never reads past its end.
std::string UrlDecode(std::string_view text);

// The command line of an XML command, and the XML text of a command line (UTF-8 decoded,
// invalid sequences as U+FFFD).
std::wstring EncodeCommand(const std::wstring& xml);
std::wstring DecodeCommandLine(const std::wstring& commandLine);

// The command XML of a bridge operation. False (nothing written) when the data hold
// "</Datas>". With a data file the "Datas" element stays empty.
bool BuildOperationXml(const wchar_t* commandWord, const std::wstring& pipeName, const std::wstring& data,
                       const std::wstring& dataFile, std::wstring* xml);
// The root alone with its type ("CheckWordBit", "RestartLumio"), and a process id when not 0.
std::wstring BuildBareCommandXml(const wchar_t* commandWord, std::uint32_t pid = 0);

// What the worker reads of a command text.
struct WorkerCommand {
    bool isDocBridge = false;  // the root element is "DocBridge"
    std::wstring type;
    std::wstring pipeName;
    std::wstring data;      // the raw text between "<Datas>" and "</Datas>"
    std::wstring dataFile;  // the "DataFile" element's text
    std::uint32_t pid = 0;  // the "pid" attribute, 0 when missing or not a number
};
// The parts of the command. False with the reason when the text holds a DOCTYPE or entity
// declaration (a refused command); a text that is no XML or has another root gives true with
// isDocBridge false.
bool ParseCommand(const std::wstring& text, WorkerCommand* command, std::wstring* why);

// Whether an XML text declares a document type or entities ("<!DOCTYPE", "<!ENTITY", in any
// case): such texts are refused by every reader of the protocol.
bool DeclaresDocumentType(const std::wstring& text);

// The progress value of one read of the pipe (see the contract): 0 to 100.
int ProgressValue(const char* bytes, std::size_t count);

// The folder of this process's program file, with its trailing separator (where the bridge
// finds the worker and the worker the main program).
std::wstring ProgramFolder();

// "\\.\pipe\" + pipe word + "_" + process id + "_" + counter: a name no earlier call used.
std::wstring UniquePipeName(const wchar_t* pipeWord, std::uint32_t processId, std::uint32_t counter);

}  // namespace docbridge
