#pragma once
// The desktop's file types: what the shell's classes keys say of one extension, carried to the
// places a freedesktop desktop reads (its file manager, xdg-open, gio), so that a file of the
// extension opens with the program the keys name.
//
// CarryFileType(E, P) reads HKEY_CLASSES_ROOT as the shell reads it: E is associated with the
// ProgID P when HKCR\E's default value names P (in any letter case) and
// HKCR\P\shell\open\command holds a command. Then these places say so:
// - The type: the MIME type whose glob is "*.e" (E without its dot, any case) in the shared MIME
//   database of $XDG_DATA_DIRS (default /usr/local/share:/usr/share); without one, a type of
//   P's own, "application/x-" followed by P in lower case with "." as "-" ("Lumio.vun":
//   "application/x-lumio-vun"), declared with that glob and P's default value (else P) as its
//   comment in
//   $XDG_DATA_HOME/mime/packages/vemo-<type after "application/">.xml, after which
//   update-mime-database rebuilds the user's MIME database.
// - The program: the desktop entry $XDG_DATA_HOME/applications/<the command's program file
//   name>.desktop (an application that the menus leave out, NoDisplay): Exec is the command,
//   its program as a Linux path and "%1" as %f, quoted as the desktop entry format quotes;
//   MimeType lists the types carried to it, X-Vemo-ProgIds the ProgIDs that carried them.
//   update-desktop-database then refreshes the folder's cache.
// - The choice: $XDG_CONFIG_HOME/mimeapps.list names the entry first for the type under
//   [Default Applications] and [Added Associations] (what those lines named before stays behind
//   it) and no longer under [Removed Associations].
// When E is not associated with P, what an earlier call carried for P is taken back: the type
// leaves every entry that P carried it to (an entry goes with its last ProgID), those entries
// leave mimeapps.list's lines of the type (what else the lines name stays, so that an earlier
// choice is the default again; an emptied line goes) and P's own type declaration goes.
//
// $XDG_DATA_HOME is ~/.local/share and $XDG_CONFIG_HOME ~/.config when unset or relative (the
// tests name folders below their root). Every file is replaced whole (a new file renamed over
// it); callers of this account are serialised by a lock on the applications folder. The
// database tools are run when installed and their failure is not this call's: the files are
// right, and the desktop's next rebuild reads them. Returns false when a place could not be
// read or written.

#include <string>

namespace vemo::platform::desktop {

bool CarryFileType(const std::wstring& extension, const std::wstring& progId);

// The places, as this process's environment names them (Linux paths).
std::string DataHome();
std::string ConfigHome();

}  // namespace vemo::platform::desktop
