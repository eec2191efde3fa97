#pragma once
// Combo boxes with incremental search and a frame of their own: the edit
// style completes what is typed to the first matching item, the list styles
// search with the typed characters until a pause; and the box of the
// system's font families.
#include <memory>

#include "controls/sc/ScEdit.h"
#include "platform/visual/extctrls.h"

class TScCustomComboBox : public TScFramed<TCustomComboBox> {
public:
  explicit TScCustomComboBox(TComponent* AOwner);
  ~TScCustomComboBox() override;

  bool AllowEdit() const { return allowEdit_; }
  void SetAllowEdit(bool v) { allowEdit_ = v; }
  bool BeepOnInvalidKey() const { return beepOnInvalidKey_; }
  void SetBeepOnInvalidKey(bool v) { beepOnInvalidKey_ = v; }
  int DropDownWidth() const { return dropDownWidth_; }
  virtual void SetDropDownWidth(int v);
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
  bool FlatButtons() const { return flatButtons_; }
  virtual void SetFlatButtons(bool v);

  virtual int GetSelStart() { return SelStart(); }
  virtual void SetSelStart(int p);
  virtual int GetSelLength() { return SelLength(); }
  virtual void SetSelLength(int n);

  // The first item that begins with the text, ignoring case; -1 when none.
  virtual int FindClosest(const String& S);
  // The item that is exactly the text becomes the selection.
  bool FindItem(const String& S);
  void ClearSearchString() { search_.clear(); }
  const String& SearchString() const { return search_; }
  // What clears the search string of the list styles after a pause.
  TTimer* SearchTimer() const { return timer_.get(); }
  bool Focused() const { return focused_; }

  int Add(const String& S) { return Items()->Add(S); }
  int AddObject(const String& S, TObject* O) { return Items()->AddObject(S, O); }
  void Delete(int Index) { Items()->Delete(Index); }
  int IndexOf(const String& S) const { return Items()->IndexOf(S); }
  void Insert(int Index, const String& S) { Items()->Insert(Index, S); }
  void InsertObject(int Index, const String& S, TObject* O) {
    Items()->Insert(Index, S);
    Items()->PutObject(Index, O);
  }
  int Count() const { return Items()->Count(); }

  TNotifyEvent OnCloseUp;
  TNotifyEvent OnMatch;
  TNotifyEvent OnNotInList;

  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;

protected:
  void UpdateFrame(bool SetOver, bool Value) override;
  void RepaintFrame() override { Invalidate(); }
  virtual void InvalidKeyPressed();
  virtual void UpdateIndex(const String& S, TMessage& Key);
  virtual bool FindListItem(const String& S, TMessage& Key);
  virtual void CloseUp();
  virtual void Match();
  virtual void NotInList();
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void KeyPress(char32_t& Key) override;
  void ComboWndProc(TMessage& Message, HWND ComboWnd) override;
  void CreateWnd() override;
  void DestroyWnd() override;

private:
  void SearchTimerTick(TObject* Sender);
  void ListSearchChar(TMessage& M);
  bool EditChar(TMessage& M, HWND ComboWnd);
  void EditKeyDown(TMessage& M, HWND ComboWnd, bool& Clear);
  void SelectItem(int Index);  // as the control's own change: no resync
  void SelectCompletion(int From);
  void ClickAndChange();
  void DoKeyPress(TMessage& Key);
  void PaintFlatFrame();

  bool allowEdit_ = true;
  bool beepOnInvalidKey_ = true;
  int dropDownWidth_ = 0;
  int savedDropDownWidth_ = 0;
  bool tabOnEnter_ = false;
  bool flatButtons_ = true;
  String search_;
  std::unique_ptr<TTimer> timer_;
  bool typing_ = false;
  bool internalChange_ = false;
  bool enterTyped_ = false;
  bool focused_ = false;
  bool selecting_ = false;  // the control sets its own text
  bool editChange_ = false;  // the text follows what was typed
  std::unique_ptr<TControlCanvas> canvas_;
};

class TScComboBox : public TScCustomComboBox {
public:
  using TScCustomComboBox::TScCustomComboBox;
};

enum TFontDevice { fdScreen, fdPrinter };
enum TFontType { ftAll, ftTrueType, ftFixedPitch, ftPrinter };
enum TShowStyle { ssFontName, ssFontSample, ssFontNameAndSample };

// The installed font families, sorted, chosen and read by name.
class TScFontComboBox : public TScCustomComboBox {
public:
  explicit TScFontComboBox(TComponent* AOwner);
  ~TScFontComboBox() override;

  TFontDevice FontDevice() const { return fontDevice_; }
  virtual void SetFontDevice(TFontDevice v);
  TFontType FontType() const { return fontType_; }
  virtual void SetFontType(TFontType v);
  TShowStyle ShowStyle() const { return showStyle_; }
  virtual void SetShowStyle(TShowStyle v);
  int FontSize() const { return fontSize_; }
  void SetFontSize(int v) { fontSize_ = v; }
  TFontStyles FontStyle() const { return fontStyle_; }
  void SetFontStyle(TFontStyles v) { fontStyle_ = v; }

  // The selected family; empty when none is selected.
  virtual String GetFontName();
  // Selects the family of that name, whatever its letter case; an unlisted
  // name leaves nothing selected. Raises no change event.
  virtual void SetFontName(const String& Name);
  // None while nothing is selected.
  virtual TFont* GetSelectedFont();
  virtual void SetSelectedFont(const TFont* Font);

  void Dispatch(TMessage& Message) override;

protected:
  virtual void LoadFonts();
  virtual void LoadBitmaps();
  void CreateWnd() override;
  void DestroyWnd() override;
  // Rect already leaves the 24 pixels of the icon on its left.
  virtual void DrawItem(TCanvas* Canvas, int Index, TRect Rect, TOwnerDrawState State);
  virtual int MeasureItem(int Index);

private:
  // The icon of the font's kind: TrueType, fixed pitch, both, printer, device.
  TBitmap* IconFor(unsigned char PitchAndFamily) const;
  TFontDevice fontDevice_ = fdScreen;
  TFontType fontType_ = ftAll;
  TShowStyle showStyle_ = ssFontName;
  int fontSize_ = 8;
  TFontStyles fontStyle_;
  std::unique_ptr<TFont> selectedFont_;
  String savedFontName_;
  std::unique_ptr<TBitmap> icons_[5];
};

// ---------------------------------------------------------------- colour combo box

class TScColorComboBox;
class TColorDialog;
class TPopupMenu;
class TMenuItem;
using TColorDialogOptions = unsigned;

// The names the colour combo box shows; changing one renames its item.
class TScColorNames : public TPersistent {
public:
  explicit TScColorNames(TScColorComboBox* Combo = nullptr);
  String Default() const { return default_; }
  void SetDefault(const String& v);
  String Standard(int Index) const { return standard_.at(static_cast<size_t>(Index)); }
  void SetStandard(int Index, const String& v);
  String System(int Index) const { return system_.at(static_cast<size_t>(Index)); }
  void SetSystem(int Index, const String& v);
  String Custom() const { return custom_; }
  void SetCustom(const String& v);
  // Every name, each group only while the combo shows it.
  void Assign(const TScColorNames& Source);

  bool ShowDefaultColor = true;
  bool ShowCustomColor = true;
  bool ShowSysColors = true;

private:
  void Rename(int Index, const String& v);
  TScColorComboBox* combo_;
  String default_;
  std::vector<String> standard_, system_;
  String custom_;
};

class TScColorComboBox : public TScCustomComboBox {
public:
  explicit TScColorComboBox(TComponent* AOwner);
  ~TScColorComboBox() override;

  TScColorNames* ColorNames() const { return colorNames_.get(); }
  virtual void SetColorNames(const TScColorNames* v);
  TColor DefaultColor() const { return defaultColor_; }
  virtual void SetDefaultColor(TColor v);
  TColor CustomColor() const { return customColor_; }
  virtual void SetCustomColor(TColor v);
  TStrings* CustomColors() const { return customColors_.get(); }
  virtual void SetCustomColors(const TStrings* v);
  TColorDialogOptions ColorDlgOptions() const { return colorDlgOptions_; }
  void SetColorDlgOptions(TColorDialogOptions v) { colorDlgOptions_ = v; }
  bool ShowColorNames() const { return showColorNames_; }
  virtual void SetShowColorNames(bool v);
  bool ShowDefaultColor() const { return showDefaultColor_; }
  virtual void SetShowDefaultColor(bool v);
  bool ShowCustomColor() const { return showCustomColor_; }
  virtual void SetShowCustomColor(bool v);
  bool ShowSysColors() const { return showSysColors_; }
  virtual void SetShowSysColors(bool v);
  bool NamesChanged() const { return namesChanged_; }
  // The chosen colour stays chosen whatever the frame does to the window.
  void SetFrameVisible(bool v) override;

  virtual TColor GetColorFromItem(int Index) const;
  virtual TColor GetSelectedColor() const;
  virtual void SetSelectedColor(TColor c);
  String GetCustomColorName(int Index) const { return customColors_->Names(Index); }
  void LoadCustomColors(const String& Path, const String& Section);
  void SaveCustomColors(const String& Path, const String& Section);
  // Every value as exactly six hexadecimal digits.
  virtual void FixupCustomColors();

  // Stands in for the colour dialog's showing in tests: answers whether it
  // was confirmed.
  static std::function<bool(TColorDialog& Dialog)> ExecuteHook;

  void Dispatch(TMessage& Message) override;

protected:
  friend class TScColorNames;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Loaded() override;
  void CloseUp() override;
  virtual void InitColorNames();
  virtual void DrawItem(TCanvas* Canvas, int Index, TRect Rect, TOwnerDrawState State);
  virtual int MeasureItem(int Index);

private:
  void FillItems();
  void ShowGroupsChanged();
  std::unique_ptr<TScColorNames> colorNames_;
  TColor defaultColor_ = 0;
  TColor customColor_ = 0;
  std::unique_ptr<TStringList> customColors_;
  TColorDialogOptions colorDlgOptions_ = 1;  // cdFullOpen
  bool showColorNames_ = true;
  bool showDefaultColor_ = true, showCustomColor_ = true, showSysColors_ = true;
  bool namesChanged_ = false;
  std::unique_ptr<TScColorNames> savedNames_;
  int savedIndex_ = 0;
  bool windowSaved_ = false;  // savedIndex_ is the last window's
  bool cancelled_ = false;
};

// ---------------------------------------------------------------- line combo box

// A field with no border, only a line under it, as on a printed form.
class TScLineComboBox : public TScCustomComboBox {
public:
  explicit TScLineComboBox(TComponent* AOwner);
  ~TScLineComboBox() override;
  TColor LineColor() const { return lineColor_; }
  virtual void SetLineColor(TColor v) { StoreAndRepaint(*this, lineColor_, v); }
  TLineStyle LineStyle() const { return lineStyle_; }
  virtual void SetLineStyle(TLineStyle v) { StoreAndRepaint(*this, lineStyle_, v); }

  void Dispatch(TMessage& Message) override;

private:
  TColor lineColor_ = clBlack;
  TLineStyle lineStyle_ = lsFlat;
  std::unique_ptr<TControlCanvas> lineCanvas_;
};

// ---------------------------------------------------------------- history combo box

// An editable combo box whose list is the history of what was entered, kept
// in the settings under a key, section and name the owner gives.
class TScMRUComboBox : public TScCustomComboBox {
public:
  explicit TScMRUComboBox(TComponent* AOwner);
  ~TScMRUComboBox() override;

  String MruPath() const { return mruPath_; }
  void SetMruPath(const String& v) { mruPath_ = v; }
  String MruSection() const { return mruSection_; }
  void SetMruSection(const String& v) { mruSection_ = v; }
  String MruID() const { return mruID_; }
  void SetMruID(const String& v) { mruID_ = v; }
  int MaxHistory() const { return maxHistory_; }
  void SetMaxHistory(int v) { maxHistory_ = v; }
  bool SelectFirstItemOnLoad() const { return selectFirstItemOnLoad_; }
  void SetSelectFirstItemOnLoad(bool v) { selectFirstItemOnLoad_ = v; }
  String RemoveItemCaption() const { return removeItemCaption_; }
  void SetRemoveItemCaption(const String& v);
  TPopupMenu* Menu() const { return menu_; }
  TMenuItem* MenuItem(int Index) const { return menuItems_.at(static_cast<size_t>(Index)); }

  virtual void LoadMRUData(bool Placing);
  virtual void SaveMRUData();
  virtual void UpdateMRUList();
  // Takes the text out of the history.
  void RemoveItem();

  TNotifyEvent OnEnterKeyPressed;
  TNotifyEvent OnEscapeKeyPressed;

  void Dispatch(TMessage& Message) override;

protected:
  virtual void CreatePopupMenuItems();
  virtual void InitializePopupMenuItems();
  virtual void AddMenuItemsToPopupMenu();
  virtual void SetupMenuItem(TMenuItem* Item, const String& Caption, TNotifyEvent OnClick);
  virtual void EnterKeyPressed();
  virtual void EscapeKeyPressed();
  void Loaded() override;
  void CreateWnd() override;
  void KeyPress(char32_t& Key) override;

private:
  bool NamesSet() const { return !mruPath_.empty() && !mruSection_.empty() && !mruID_.empty(); }
  void MenuPopup(TObject* Sender);
  String mruPath_, mruSection_, mruID_;
  int maxHistory_ = 25;
  bool selectFirstItemOnLoad_ = false;
  String removeItemCaption_ = "&Remove item from history list";
  bool loaded_ = false;
  TPopupMenu* menu_ = nullptr;
  std::vector<TMenuItem*> menuItems_;
};
