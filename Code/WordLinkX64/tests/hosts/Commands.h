#pragma once
// The commands of host-wordlink-dialog, each given the arguments after its name; the exit code.

#include <string>

namespace wordlink_dialog {

int GridCommand(int argc, char** argv);
int ListViewCommand(int argc, char** argv);
int LanguagesCommand(int argc, char** argv);
// The citation dialogs on JSON inputs (CitationDialogCommand.cpp).
int EditCitationCommand(int argc, char** argv);
int SelectCitationCommand(int argc, char** argv);
int SelectLiteratureCommand(int argc, char** argv);
// changestyle, citations, location, candidates and format: the add-in's dialogs.
int AddinDialogCommand(const std::string& kind, int argc, char** argv);

}  // namespace wordlink_dialog
