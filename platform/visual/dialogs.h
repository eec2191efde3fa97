#pragma once
// The common dialogs: open and save a file, choose a colour or a font, find a
// text, set up printing. Each runs its dialog modally in Execute (the find
// dialog stays open beside its window) and answers whether the operator
// accepted.
#include <functional>
#include <memory>

#include "platform/runtime/classes.h"

class TCommonDialog : public TComponent {
public:
  explicit TCommonDialog(TComponent* AOwner = nullptr);
  ~TCommonDialog() override;
  virtual bool Execute() = 0;
  bool Ctl3D = true;
  int HelpContext = 0;
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;
};

enum TOpenOption {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
  ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
  ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
  ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing
};
// Bit i is the option i.
using TOpenOptions = unsigned;
constexpr TOpenOptions OpenOption(TOpenOption o) { return 1u << o; }

// Filters are written "Description|*.ext;*.ex2|Other|*.*"; a pattern matches
// file names regardless of case, as on the system the program came from.
class TOpenDialog : public TCommonDialog {
public:
  explicit TOpenDialog(TComponent* AOwner = nullptr);
  ~TOpenDialog() override;
  bool Execute() override;

  String DefaultExt;
  String FileName;       // with its folder once chosen
  String Filter;
  int FilterIndex = 1;   // 1 is the first filter
  String InitialDir;
  TOpenOptions Options = OpenOption(ofHideReadOnly) | OpenOption(ofEnableSizing);
  String Title;
  TStrings* Files() const { return files_.get(); }

  // While the dialog is open: the file under the cursor changed (FileName
  // holds it), the folder changed, the filter changed (FilterIndex holds it).
  TNotifyEvent OnSelectionChange;
  TNotifyEvent OnFolderChange;
  TNotifyEvent OnTypeChange;
  // Before the dialog closes with a choice; false keeps it open.
  std::function<void(TObject* Sender, bool& CanClose)> OnCanClose;

  // The Qt name filters of a Filter text (each pattern in both cases).
  static std::vector<String> NameFilters(const String& Filter);

protected:
  virtual bool Saving() const { return false; }

private:
  std::unique_ptr<TStringList> files_;
};

class TSaveDialog : public TOpenDialog {
public:
  using TOpenDialog::TOpenDialog;

protected:
  bool Saving() const override { return true; }
};

enum TFindOption {
  frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase, frDisableMatchCase,
  frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll, frWholeWord, frShowHelp
};
using TFindOptions = unsigned;  // bit i is the option i
constexpr TFindOptions FindOption(TFindOption o) { return 1u << o; }

// A search box that stays open beside its window: Execute shows it and
// returns; each press of its find button sets FindText and Options (frFindNext,
// frDown, frMatchCase, frWholeWord as chosen) and raises OnFind.
class TFindDialog : public TCommonDialog {
public:
  explicit TFindDialog(TComponent* AOwner = nullptr);
  ~TFindDialog() override;
  bool Execute() override;
  void CloseDialog();

  String FindText() const { return findText_; }
  void SetFindText(const String& v);
  TFindOptions Options = FindOption(frDown);
  int Left = -1, Top = -1;  // -1: placed by the system
  TNotifyEvent OnFind;

private:
  friend struct DialogsAccess;  // the box, once shown (platform/qt_access.h)
  struct Impl;
  std::unique_ptr<Impl> d_;
  String findText_;
};

#include "platform/visual/graphics.h"

enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = unsigned;  // bit i is the option i

// The colour chooser with sixteen custom colours, kept in CustomColors as
// "ColorA=BBGGRR" ... "ColorP=..." (hexadecimal colour values).
class TColorDialog : public TCommonDialog {
public:
  explicit TColorDialog(TComponent* AOwner = nullptr);
  ~TColorDialog() override;
  bool Execute() override;
  TColor Color = clBlack;
  TStrings* CustomColors() const { return custom_.get(); }
  TColorDialogOptions Options = 0;

private:
  std::unique_ptr<TStringList> custom_;
};

enum TFontDialogOption {
  fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel, fdNoOEMFonts,
  fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize,
  fdScalableOnly, fdApplyButton
};
using TFontDialogOptions = unsigned;  // bit i is the option i

// The font chooser: face, size and style of Font (its colour stays).
class TFontDialog : public TCommonDialog {
public:
  explicit TFontDialog(TComponent* AOwner = nullptr);
  ~TFontDialog() override;
  bool Execute() override;
  TFont* Font() const { return font_.get(); }
  void SetFont(const TFont& v) { font_->Assign(v); }
  TFontDialogOptions Options = 1u << fdEffects;
  int MinFontSize = 0, MaxFontSize = 0;

private:
  std::unique_ptr<TFont> font_;
};

enum TPrintDialogOption { poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile };
using TPrintDialogOptions = unsigned;  // bit i is the option i
constexpr TPrintDialogOptions PrintOption(TPrintDialogOption o) { return 1u << o; }
enum TPrintRange { prAllPages, prSelection, prPageNums };

// The print setup: printer, copies, collation and the range of pages. The
// page range can be chosen only with poPageNums, the selection only with
// poSelection; FromPage and ToPage stay within MinPage and MaxPage.
class TPrintDialog : public TCommonDialog {
public:
  explicit TPrintDialog(TComponent* AOwner = nullptr);
  ~TPrintDialog() override;
  bool Execute() override;
  bool Collate = false;
  int Copies = 1;
  int FromPage = 0, ToPage = 0;
  int MinPage = 0, MaxPage = 0;
  TPrintDialogOptions Options = 0;
  TPrintRange PrintRange = prAllPages;
  bool PrintToFile = false;
  // Where a print into a file starts (empty: the user's documents); after a
  // print into a file, that file's folder.
  String FileFolder;
  // The name a print into a file proposes in FileFolder, without folder;
  // ".pdf" is added when it has none, and each of \ / : * ? < > | becomes
  // "_". Empty: "print.pdf".
  String ProposedFileName;
};

// The printer setup: the printer, its paper, the orientation and the number
// of copies, which the program's printer (Printer()) keeps when the operator
// accepts; cancelling changes nothing.
class TPrinterSetupDialog : public TCommonDialog {
public:
  explicit TPrinterSetupDialog(TComponent* AOwner = nullptr);
  ~TPrinterSetupDialog() override;
  bool Execute() override;
};
