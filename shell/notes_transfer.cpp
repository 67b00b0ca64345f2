#include "notes_transfer.h"

#include <unistd.h>
#include <wx/filedlg.h>

#include <filesystem>

#include "dialog_answers.h"
#include "platform/text/files.h"
#include "platform/text/formatting_markup.h"
#include "platform/text/gbk.h"
#include "platform/text/paths.h"
#include "shell_state.h"
#include "wx_utf8.h"

namespace fs = std::filesystem;

namespace {

const char* const kImportWarning =
    "十分抱歉，因时间关系，目前有许多功能还未完善或完\n成，本功能即是一项，现在只是简单恢复您备份的心得\n"
    "笔记，请谨慎操作，否则造成您辛苦记录的笔记丢失，\n连小弟也无法恢复。原则上您在重装本系统前先导出，\n"
    "重装后再导入，这样笔记损失最小。并且强烈建议您保\n持定期导出的习惯，以保护您的笔记资料。所以特此提\n"
    "醒您，恢复以前所备份的资料吗？";

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

// Copies a file over another through a new file of its own beside the
// target, so that the target is either the old or the whole new file.
bool CopyOver(const std::string& from, const std::string& to) {
  if (!IsFile(from)) return false;
  if (SameFile(from, to)) return true;
  std::string bytes;
  if (files::ReadWhole(from, bytes) != files::ReadStatus::kOk) return false;
  return files::ReplaceWhole(to, bytes);
}

bool IsKeyLine(const std::string& file, size_t at, size_t end, const std::string& separator) {
  if (end - at < 5 + separator.size()) return false;
  for (size_t i = at; i < at + 5; ++i)
    if (file[i] < '0' || file[i] > '9') return false;
  return file.compare(at + 5, separator.size(), separator) == 0;
}

// The separator of the notes file's key lines, as the component reads it.
std::string NotesSeparator() {
  std::string entry = ReadIniString("INX", "WRITOR");
  const size_t comma = entry.find(',');
  std::string separator = comma == std::string::npos ? std::string() : entry.substr(comma + 1);
  return separator.empty() ? std::string(":=") : separator;
}

// The chosen notes file made safe and put in place of the live one.
bool TakeInNotes(const std::string& from, const std::string& to) {
  if (!IsFile(from)) return false;
  std::string bytes;
  if (files::ReadWhole(from, bytes) != files::ReadStatus::kOk) return false;
  return files::ReplaceWhole(to, NotesFormattingOnly(bytes, NotesSeparator()));
}

int Message(wxWindow* parent, const char* text, const char* caption, long style) {
  return AskMessage(parent, U(text), U(caption), style);
}

// Asks for the file to export to (a save dialog, whose name field holds the
// proposed name; an existing file is asked about afterwards) or to import
// from (an open dialog); false when the user cancels or the user name cannot
// name a file.
bool ChooseNotesFile(wxWindow* frame, bool save, NotesPaths* paths, std::string* chosen) {
  std::string user = ReadIniString("config", "WRITER");
  if (!BuildNotesPaths(GetDocumentsFolder(), user, paths)) {
    Message(frame, "使用者名称不能作为文件名，请在配置中修改“使用者”。", "笔记", wxOK | wxICON_ERROR);
    return false;
  }
  wxString name = wxString::FromUTF8(paths->user.c_str());
  wxString filter = U("笔记文件(") + name + "*.nte)|" + name + "*.nte";
  fs::path proposed(paths->proposed);
  FileRequest request{save ? U("导出笔记") : U("导入笔记"),
                      wxString::FromUTF8(proposed.parent_path().c_str()),
                      wxString::FromUTF8(proposed.filename().c_str()), filter,
                      save ? wxFD_SAVE : wxFD_OPEN};
  wxString path;
  if (!ChooseFile(frame, request, &path)) return false;
  *chosen = path.utf8_string();
  return true;
}

}  // namespace

bool BuildNotesPaths(const std::string& documents, const std::string& userGbk, NotesPaths* out) {
  if (!IsPlainName(userGbk.c_str())) return false;
  std::string user = GbkToUtf8(userGbk);
  std::string folder = documents + "/pendrik/" + user;
  out->user = user;
  out->live = folder + ".nte";
  // Only the file name's extension changes (a ".nte" in a folder name stays).
  out->backup = folder + ".bak";
  out->index = folder + ".inx";
  out->proposed = documents + "/" + user + ".nte";
  return true;
}

std::string NotesFormattingOnly(const std::string& file, const std::string& separator) {
  std::string out, note;
  // A note ends before the line ends that end its chapter, so that the
  // tags it closes stay on its own line.
  auto flush = [&] {
    size_t body = note.size();
    while (body > 0 && (note[body - 1] == '\r' || note[body - 1] == '\n')) --body;
    out += FormattingOnly(note.substr(0, body));
    out.append(note, body, std::string::npos);
    note.clear();
  };
  for (size_t at = 0; at < file.size();) {
    const size_t lf = file.find('\n', at);
    const size_t next = lf == std::string::npos ? file.size() : lf + 1;
    if (IsKeyLine(file, at, next, separator)) {
      flush();
      out.append(file, at, next - at);
      at = next;
      continue;
    }
    for (size_t pos = at; pos < next;) {
      const size_t mark = file.find('\x1A', pos);
      const size_t end = mark < next ? file.find('\x1B', mark) : std::string::npos;
      if (mark >= next || end >= next) {
        note.append(file, pos, next - pos);
        break;
      }
      note.append(file, pos, mark - pos);
      flush();
      out.append(file, mark, end + 1 - mark);
      pos = end + 1;
    }
    at = next;
  }
  flush();
  return out;
}

void OnExportNotes(wxWindow* frame) {
  NotesPaths paths;
  std::string chosen;
  if (!ChooseNotesFile(frame, true, &paths, &chosen)) return;
  if (IsFile(chosen) &&
      Message(frame, "文件已经存在，是否覆盖？", "导出操作", wxOK | wxCANCEL) != wxOK) {
    Message(frame, "您放弃了导出操作！", "导出笔记", wxOK);
    return;
  }
  if (!IsFile(paths.live)) {
    Message(frame, "导出失败：还没有笔记文件。", "导出笔记", wxOK | wxICON_ERROR);
    return;
  }
  bool copied;
  {
    // A save in progress (the component's, in another process) ends first.
    // A lock nobody can take (a folder nobody writes in) stops nothing.
    files::Lock lock(paths.live);
    copied = !lock.Busy() && CopyOver(paths.live, chosen);
  }
  if (!copied) {
    Message(frame, "导出失败！", "导出笔记", wxOK | wxICON_ERROR);
    return;
  }
  Message(frame, "导出成功！", "导出笔记", wxOK);
}

void OnImportNotes(wxWindow* frame) {
  NotesPaths paths;
  std::string chosen;
  if (!ChooseNotesFile(frame, false, &paths, &chosen)) return;
  bool hasLive = IsFile(paths.live);
  if (hasLive && Message(frame, kImportWarning, "特别提醒", wxOK | wxCANCEL) != wxOK) {
    Message(frame, "您放弃了导入操作！", "导入笔记", wxOK);
    return;
  }
  if (!IsFile(chosen)) {
    Message(frame, "导入失败：所选文件不存在。", "导入笔记", wxOK | wxICON_ERROR);
    return;
  }
  if (SameFile(chosen, paths.live)) {
    Message(frame, "导入成功！", "导入笔记", wxOK);
    return;
  }
  std::error_code ec;
  fs::create_directories(fs::path(paths.live).parent_path(), ec);
  bool replaced;
  {
    // The notes file and its index change together under the notes file's
    // lock, never in the middle of a save.
    files::Lock lock(paths.live);
    // The notes in use are replaced only once their copy is safe.
    // What comes in keeps its notes' formatting; nothing in them runs.
    replaced = lock.Held() && (!hasLive || CopyOver(paths.live, paths.backup)) && TakeInNotes(chosen, paths.live);
    if (replaced) fs::remove(paths.index, ec);
  }
  if (!replaced) {
    Message(frame, "导入失败！", "导入笔记", wxOK | wxICON_ERROR);
    return;
  }
  Message(frame, "导入成功！", "导入笔记", wxOK);
}
