/*
 * Fills a combo box with the files of one folder and paints its rows. The folder, mask and
 * attribute setters store a changed value and then call Populate, which reads those fields,
 * searches the folder and rebuilds the sorted list. Drawing joins the folder and the row's name
 * again to find the icon, so the list and directory_ have to stay in step.
 */
#include "controls/ec/ecflcbx.h"

#include <algorithm>
#include <filesystem>

#include "controls/ec/ecdata.h"
#include "platform/desktop/filesearch.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/iconhandles.h"

TEcFileComboBox::TEcFileComboBox(TComponent* AOwner) : TEcBaseComboBox(AOwner) {}

String TEcFileComboBox::JoinPath(const String& Directory, const String& Name) {
  String d = Directory;
  if (d.empty()) {
    std::error_code e;
    // The error_code form reports failure without throwing; a failed or empty result falls back to
    // ".", which also keeps d non-empty for the back() call below.
    d = std::filesystem::current_path(e).string();
    if (e || d.empty()) d = ".";
  }
  const char last = d.back();
  // A drive colon and either slash end a folder already.
  if (last == ':' || last == '\\' || last == '/') return d + Name;
  // "docs" and "a.txt" give "docs/a.txt", while "C:" and "a.txt" give "C:a.txt" through the return
  // above.
  return d + "/" + Name;
}

void TEcFileComboBox::Populate() {
  ClearItems();
  int mask = 0;
  if (attributes_.Contains(cbxAnyFile)) {
    // cbxAnyFile overrides the single attributes, whichever of them are also set.
    mask = faAnyFile;
  } else {
    if (attributes_.Contains(cbxReadOnly)) mask |= faReadOnly;
    if (attributes_.Contains(cbxHidden)) mask |= faHidden;
    if (attributes_.Contains(cbxSysFile)) mask |= faSysFile;
    if (attributes_.Contains(cbxArchive)) mask |= faArchive;
  }
  std::vector<std::pair<String, int>> found;
  TSearchRec rec;
  try {
    for (int r = FindFirst(JoinPath(directory_, fileMask_), mask, rec); r == 0; r = FindNext(rec))
      if (!(rec.Attr & faDirectory)) found.emplace_back(rec.Name, rec.Attr);
  } catch (...) {
    // The search is closed on both ways out: here before the exception travels on, and below after
    // a normal end.
    FindClose(rec);
    throw;
  }
  FindClose(rec);
  // Sorted as a string list sorts: letter case aside, å, ä and ö after z.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
  // The object slot carries the attribute bits as a number, not a pointer; it must never be
  // dereferenced or deleted.
  for (const auto& [name, attr] : found)
    Items()->AddObject(name, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(attr)));
}

void TEcFileComboBox::SetAttributes(TEcCbxFileAttributes Value) {
  if (Value.Bits() == attributes_.Bits()) return;
  attributes_ = Value;
  Populate();
}

void TEcFileComboBox::SetDirectory(const String& Value) {
  if (Value == directory_) return;
  directory_ = Value;
  Populate();
}

void TEcFileComboBox::SetFileMask(const String& Value) {
  if (Value == fileMask_) return;
  fileMask_ = Value;
  Populate();
}

void TEcFileComboBox::SetShowIcons(bool Value) {
  if (Value == showIcons_) return;
  showIcons_ = Value;
  SetDroppedDown(false);
}

void TEcFileComboBox::Loaded() {
  TEcBaseComboBox::Loaded();
  // Setters return early when a loaded value equals the default, so a box left at its defaults
  // gets its first list here.
  if (!(ComponentState() & csDesigning)) Populate();
}

void TEcFileComboBox::DrawItem(TCanvas* Canvas, int Index, TRect Rect, TOwnerDrawState State) {
  if (Index < 0 || Index >= Items()->Count()) return;
  // The first MRUCount rows are the recently used ones and get their own background; selection
  // overrides either colour.
  TColor back = MRUCount() > 0 && Index < MRUCount() ? MRUListColor : Color();
  if (State.Contains(odSelected)) back = clHighlight;
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(back);
  Canvas->FillRect(Rect);
  TRect text = Rect;
  const int h = GetItemHeight();
  if (showIcons_) {
    WORD index = 0;
    if (HICON icon = ExtractAssociatedIcon(HInstance, JoinPath(directory_, Items()->Get(Index)), &index)) {
      DrawIconEx(Canvas, Rect.Left, Rect.Top, icon, h - 2, h - 2, 0, nullptr, DI_NORMAL);
      // The extracted icon belongs to the caller, so each paint has to release it.
      DestroyIcon(icon);
    }
    // The text moves right even when no icon was found, which keeps the names aligned.
    text.Left += h;
  }
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->DrawText(Items()->Get(Index), text, DT_SINGLELINE | DT_VCENTER);
  // Draws a double line under the last recent row, such as index 2 of 3. The frame is three pixels
  // high, so a row with Bottom 40 gets lines at 37 and 39; its sides fall just outside the row.
  if (MRUCount() > 0 && Index == MRUCount() - 1 && !State.Contains(odComboBoxEdit)) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clGrayText);
    Canvas->FrameRect(::Rect(Rect.Left - 1, Rect.Bottom - 3, Rect.Right + 1, Rect.Bottom));
  }
}

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcFlCbx() {
  const TRegisterClass<TEcFileComboBox, TEcBaseComboBox> regFile("TEcFileComboBox", {
      Set("Attributes", &TEcFileComboBox::Attributes, &TEcFileComboBox::SetAttributes,
          TNames{"cbxReadOnly", "cbxHidden", "cbxSysFile", "cbxArchive", "cbxAnyFile"},
          TEcCbxFileAttributes{cbxAnyFile}),
      Text("Directory", &TEcFileComboBox::Directory, &TEcFileComboBox::SetDirectory, String(".")),
      Text("FileMask", &TEcFileComboBox::FileMask, &TEcFileComboBox::SetFileMask, String("*.*")),
      Bool("ShowIcons", &TEcFileComboBox::ShowIcons, &TEcFileComboBox::SetShowIcons, true),
  });
}
