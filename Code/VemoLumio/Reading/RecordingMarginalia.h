#pragma once
// The page-note pane the reading view makes, and a recording stand-in of it for the view's
// own tests.
//
// NewReadingMarginalia answers IMarginalia::NewObject, or the stand-in once
// UseRecordingMarginalia(true) was called in the process. The stand-in makes no window of its
// own (CreateMarginalia answers a hidden child of the parent), keeps the zoom and the active
// flag, and records one line per call: the call's name and its arguments ("SetZoom 150"; a
// reader annotation as its kind and id, "OnReaderObjectChanged 0 1 {GUID}",
// Header/DocReader/DocReaderIds.h). RecordedCalls gives the lines of a stand-in (none for a
// real pane).

#include <memory>
#include <string>
#include <vector>

#include "Header/Marginalia/IMarginalia.h"

namespace View {

std::shared_ptr<IMarginalia> NewReadingMarginalia();
void UseRecordingMarginalia(bool on);
// A stand-in whatever UseRecordingMarginalia says.
std::shared_ptr<IMarginalia> NewRecordingMarginalia();
std::vector<std::string> RecordedCalls(const IMarginalia* pane);

}  // namespace View
