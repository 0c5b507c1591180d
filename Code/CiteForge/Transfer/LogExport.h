#pragma once
// The log export: the program's log folder and a copy of the data folder's error file packed
// into one zip archive for support.
//
// Contract:
// - The archive is the base path with ".zip" appended, unless the base already ends with
//   ".zip" (any case).
// - An existing archive is never replaced: the export writes nothing and says so.
// - The files lying directly in the log folder (regular files only: links and sub-folders are
//   left out) and the error file, as "Lumio.err" beside them unless the log folder has one,
//   are copied into a fresh temporary folder of the export's own, packed from there with
//   entries "Log/<name>", and that copy is then moved to the recycle bin. Nothing else is
//   removed: the log folder, the error file and every folder the user chose stay as they were.
// - A missing log folder or error file packs what there is (possibly nothing). An archive that
//   cannot be written completely is removed again, so the chosen name holds a complete
//   archive or nothing.

#include <string>

namespace citeforge {

struct SLogSources {
    std::wstring logFolder;  // "<application data>\Ostar\Vemo Lumio\Log"
    std::wstring errorFile;  // "<data folder>vunlibrary\data\Lumio.err"
};

// The program's own log folder and error file.
SLogSources DefaultLogSources();

// "<desktop>\LumioLog": the base path the log-export dialog opens with.
std::wstring DefaultLogArchiveBase();

// The archive written for a base path (see above).
std::wstring LogArchivePath(const std::wstring& base);

enum class ELogExport { Written, Exists, Failed };

// Packs the sources into the archive of `base`; `archive` receives its path.
ELogExport ExportLogArchive(const std::wstring& base, const SLogSources& sources, std::wstring* archive = nullptr);

}  // namespace citeforge
