// Export and import of the user's notes file: a plain copy to or from a file
// the user chooses, keeping a ".bak" copy of the notes replaced by an import
// and deleting their index so that the component builds it again.
#pragma once
#include <string>

class wxWindow;

struct NotesPaths {
  std::string live;      // Documents/pendrik/<user>.nte
  std::string backup;    // the same with ".bak"
  std::string index;     // the same with ".inx"
  std::string proposed;  // Documents/<user>.nte, the name the dialog proposes
  std::string user;      // UTF-8
};

// The paths of a user's notes (native paths; `userGbk` as "WRITER" holds it).
// False when the user name is empty or no plain name.
bool BuildNotesPaths(const std::string& documents, const std::string& userGbk, NotesPaths* out);

// A notes file taken in from elsewhere as it is kept: every note keeps its
// formatting and nothing that runs (FormattingOnly); key lines (five digits
// and the separator) and verse marks (0x1A, the verse, 0x1B) stay byte for
// byte, and so do the line ends that end a note.
std::string NotesFormattingOnly(const std::string& file, const std::string& separator);

void OnExportNotes(wxWindow* frame);
void OnImportNotes(wxWindow* frame);
