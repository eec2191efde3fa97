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
  void CreateWnd() override;
  void DestroyWnd() override;

private:
  TFontDevice fontDevice_ = fdScreen;
  TFontType fontType_ = ftAll;
  TShowStyle showStyle_ = ssFontName;
  int fontSize_ = 8;
  TFontStyles fontStyle_;
  std::unique_ptr<TFont> selectedFont_;
  String savedFontName_;
};
