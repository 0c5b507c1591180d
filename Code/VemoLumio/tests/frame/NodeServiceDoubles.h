/*
 * Replaces the dialogs and services behind the tree-node commands with recorders that open
 * nothing. InstallNodeDoubles puts factories and lambdas into an SNodeServices and gives it to the
 * view; a factory call builds a new recorder that holds a reference to the caller's SNodeCallLog.
 * Because they share that one log, calls to different services stand in it in the order they
 * happened. A test sets the main window and the answers in the log, runs a command and compares
 * the lines.
 */
#pragma once
// Recording doubles of the dialogs the tree-node commands open in other libraries (reference
// exchange, properties, the report bridge, the note editor, the unit export): each call is one
// line of the shared log, its owner window named by whether it is the main window.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/VemoLumio/Frame/SimpleTabView.h"
#include "Code/VemoLumio/Workspace/DocBridge.h"
#include "Code/VemoLumio/Workspace/SystemOptions.h"
#include "Header/CiteForge/IBibliography.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Text/Unicode.h"

namespace frame_test {

struct SNodeCallLog {
    // Must be set before a command runs, since Owner compares against it at call time; while it is
    // null, a real window is logged as "other".
    HWND main = nullptr;
    std::vector<std::string> lines;
    // What the note editor writes into the note, and what it answers.
    std::wstring noteTitle;
    // Read when the call happens, so a test can change an answer between two commands without
    // installing the doubles again.
    int noteAnswer = 1;
    int newLiteratureAnswer = 1;

    // Null is checked first, so a missing owner gives "none" even while main itself is still null.
    std::string Owner(HWND owner) const { return owner == nullptr ? "none" : owner == main ? "main" : "other"; }
    void Add(const std::string& line) { lines.push_back(line); }
};

inline std::string N(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

class RecordingBibliography final : public IBibliography {
public:
    explicit RecordingBibliography(SNodeCallLog& log) : m_log(log) {}
    void ImportReferences(HWND parent, const std::wstring& vun, const std::wstring& folder,
                          const std::wstring& file) override {
        m_log.Add("ImportReferences " + m_log.Owner(parent) + " " + N(vun) + " " + N(folder) + " " + N(file));
    }
    void ExportReferences(HWND parent, const std::wstring& vun, const std::wstring& folder,
                          std::set<std::wstring> selected, int scope) override {
        // Only the size of the selection is logged: two chosen references with scope 1 end the
        // line in "2 1", whichever two they are.
        m_log.Add("ExportReferences " + m_log.Owner(parent) + " " + N(vun) + " " + N(folder) + " " +
                  std::to_string(selected.size()) + " " + std::to_string(scope));
    }
    int NewLiterature(HWND parent, const std::wstring& vun, const std::wstring& folder) override {
        m_log.Add("NewLiterature " + m_log.Owner(parent) + " " + N(vun) + " " + N(folder));
        return m_log.newLiteratureAnswer;
    }
    void ExportNotes(HWND parent, const std::wstring& vun, const std::vector<std::wstring>& notes) override {
        std::string ids;
        // The set makes the line independent of the order the caller collected the notes in, and
        // drops repeats: b, a, b is logged as " a b". Each id brings its own leading space, so an
        // empty list ends the line at the unit.
        std::set<std::wstring> sorted(notes.begin(), notes.end());
        for (const auto& n : sorted) ids += " " + N(n);
        m_log.Add("ExportNotes " + m_log.Owner(parent) + " " + N(vun) + ids);
    }
    int SelectDirectory(std::wstring&, std::wstring&, int&, HWND, int, const std::wstring&,
                        const std::wstring&) override {
        // The output arguments stay as the caller passed them, and the answer is 0.
        m_log.Add("SelectDirectory");
        return 0;
    }
    void CheckDuplicates(HWND parent, const std::wstring& vun) override {
        m_log.Add("CheckDuplicates " + m_log.Owner(parent) + " " + N(vun));
    }
    void ExportLogs(HWND) override { m_log.Add("ExportLogs"); }

private:
    SNodeCallLog& m_log;
};

class RecordingProperty final : public IProperty {
public:
    explicit RecordingProperty(SNodeCallLog& log) : m_log(log) {}
    void ShowVunProperty(HWND owner, const std::wstring& vun, int kind, const std::wstring& obj, int reserved) override {
        m_log.Add("ShowVunProperty " + m_log.Owner(owner) + " " + N(vun) + " " + std::to_string(kind) + " " + N(obj) +
                  " " + std::to_string(reserved));
    }
    void ShowFileProperty(HWND owner, const std::wstring& path) override {
        m_log.Add("ShowFileProperty " + m_log.Owner(owner) + " " + N(path));
    }

private:
    SNodeCallLog& m_log;
};

class RecordingDocBridge final : public IDocBridge {
public:
    explicit RecordingDocBridge(SNodeCallLog& log) : m_log(log) {}
    int Execute(const std::wstring& data, EWordOperaType command, const std::wstring& text,
                const std::wstring& caption) override {
        // The brackets keep an empty text visible as "[]" and mark where a text with spaces ends.
        // The command is logged as its enum number, so reordering EWordOperaType changes the
        // expected lines.
        m_log.Add("Execute " + N(data) + " " + std::to_string(static_cast<int>(command)) + " [" + N(text) + "] " + N(caption));
        return 1;
    }

private:
    SNodeCallLog& m_log;
};

// Installs the doubles for the view's tree-node commands; the log must outlive the commands.
inline void InstallNodeDoubles(SNodeCallLog& log) {
    CSimpleTabView::SNodeServices s;
    // The lambdas capture the log by reference and the recorders keep that reference, so neither
    // owns it.
    s.bibliography = [&log] { return std::make_shared<RecordingBibliography>(log); };
    s.property = [&log] { return std::make_shared<RecordingProperty>(log); };
    s.docBridge = [&log] { return std::make_shared<RecordingDocBridge>(log); };
    // Logs the unit first, then changes the note and the labels whatever noteAnswer is, so a
    // command that must discard a cancelled edit has something to discard. The title is
    // overwritten even when noteTitle is empty, and note must not be null.
    s.noteEditor = [&log](HWND owner, const std::shared_ptr<SNoteInfo>& note, int mode, std::set<std::wstring>& labels) {
        log.Add("NoteEditor " + log.Owner(owner) + " " + std::to_string(mode) + " " + N(note->sVunGuid));
        note->sTitle = log.noteTitle;
        labels.insert(L"素材");
        return log.noteAnswer;
    };
    s.exportVun = [&log](HWND owner, const std::wstring& vun) { log.Add("ExportVun " + log.Owner(owner) + " " + N(vun)); };
    CSimpleTabView::SetNodeServicesForTests(std::move(s));
}

}  // namespace frame_test
