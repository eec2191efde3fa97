#pragma once
// The seat-plan editor's tool window: the views (choose, new, copy, rename,
// delete, centre, stretch, background, save), the objects of the current
// seat (shape, size, place, angle, colours, outlines, copy to all seats)
// and the seats (add, copy, remove, step, show, state, default seat, check
// against the seating list). Made by the editor window when it is shown
// and freed with it.
#include <cstdint>
#include <functional>
#include <memory>

#include "controls/sc/ScSpnEdt.h"
#include "database/DataModule1.h"
#include "database/GEVrsSeat.h"
#include "platform/visual/buttons.h"
#include "platform/visual/comctrls.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/visual/metafile.h"
#include "platform/visual/stdctrls.h"

class TEditVRSAllForm;

class TEditVRSeatingToolbarForm : public TForm {
public:
  explicit TEditVRSeatingToolbarForm(TComponent* AOwner);
  ~TEditVRSeatingToolbarForm() override;

  // ---- The view half.
  TGroupBox* ViewGroupBox = nullptr;
  TComboBox* SelectViewComboBox = nullptr;
  TBitBtn* NewViewBitBtn = nullptr;
  TBitBtn* CopyViewBitBtn = nullptr;
  TBitBtn* DeleteViewBitBtn = nullptr;
  TBitBtn* RenameViewBitBtn = nullptr;
  TBitBtn* CenterViewBitBtn = nullptr;
  TBitBtn* StretchViewBitBtn = nullptr;
  TLabel* ShowPaintBoxSize = nullptr;
  TGroupBox* BackgroundGroupBox = nullptr;
  TEdit* SelectBackgroundImageEdit = nullptr;
  TButton* SelectBackgroundImageButton = nullptr;
  TButton* NoBackgroundImageButton = nullptr;
  TPanel* SelectBackgroundColorButton = nullptr;
  TOpenDialog* OpenPictureDialog = nullptr;
  TColorDialog* ColorDialog = nullptr;
  TButton* SaveButton = nullptr;
  TButton* CloseButton = nullptr;

  // ---- The seat half.
  TGroupBox* SeatGroupBox = nullptr;
  TLabel* SeatNumberEditLabel = nullptr;
  TScSpinEdit* SelectSeatScSpinEdit = nullptr;
  TBitBtn* AddSeatBitBtn = nullptr;
  TBitBtn* CopySeatBitBtn = nullptr;
  TBitBtn* RemoveSeatBitBtn = nullptr;
  TBitBtn* SetAllSeatsBitBtn = nullptr;
  TBitBtn* VerifySeatsBitBtn = nullptr;
  TCheckBox* DefaultObjectCheckBox = nullptr;
  TRadioGroup* ShowSeatRadioGroup = nullptr;
  TRadioGroup* SeatStateRadioGroup = nullptr;

  // ---- The object half.
  TGroupBox* SelectObjectGroupBox = nullptr;
  TRadioButton* PresentObjectRadioButton = nullptr;
  TRadioButton* YesObjectRadioButton = nullptr;
  TRadioButton* NoObjectRadioButton = nullptr;
  TRadioButton* AbstainObjectRadioButton = nullptr;
  TGroupBox* EditObjectGroupBox = nullptr;
  TLabel* ShapeComboBoxLabel = nullptr;
  TComboBox* ShapeComboBox = nullptr;
  TCheckBox* AsYesCheckBox = nullptr;
  TLabel* OnColorLabel = nullptr;
  TPanel* SelectOnColorButton = nullptr;
  TLabel* OffColorLabel = nullptr;
  TPanel* SelectOffColorButton = nullptr;
  TLabel* OnOutlineLabel = nullptr;
  TListBox* ShowOnOutlineListBox = nullptr;
  TUpDown* OnOutlineSizeUpDown = nullptr;
  TPanel* OnOutlineColorButton = nullptr;
  TLabel* OffOutlineLabel = nullptr;
  TListBox* ShowOffOutlineListBox = nullptr;
  TUpDown* OffOutlineSizeUpDown = nullptr;
  TPanel* OffOutlineColorButton = nullptr;
  TLabel* AngleScSpinEditLabel = nullptr;
  TScSpinEdit* AngleScSpinEdit = nullptr;
  TLabel* PositionLabel = nullptr;
  TScRapidFireButton* PositionUpSpeedButton = nullptr;
  TScRapidFireButton* PositionDownSpeedButton = nullptr;
  TScRapidFireButton* PositionLeftSpeedButton = nullptr;
  TScRapidFireButton* PositionRightSpeedButton = nullptr;
  TLabel* SizeLabel = nullptr;
  TScRapidFireButton* SizeUpSpeedButton = nullptr;
  TScRapidFireButton* SizeDownSpeedButton = nullptr;
  TScRapidFireButton* SizeLeftSpeedButton = nullptr;
  TScRapidFireButton* SizeRightSpeedButton = nullptr;
  TLabel* ShowObjectSizeLabel = nullptr;
  TRadioButton* MoveObjectRadioButton = nullptr;
  TRadioButton* MoveGroupRadioButton = nullptr;
  TListBox* SpeedEditListBox = nullptr;
  // Per direction (down 0, left 1, up 2, right 3) a normal image, and a
  // fast one at the direction plus 4.
  TImageList* TheImageList = nullptr;
  TImageList* SpeedEditImageList = nullptr;

  // ---- State.
  BYTE Updating = 0;
  String PictureFolder;
  String BackgroundImagePath;
  BYTE ShiftHeld = 0;
  BYTE SpeedEditImage = 0;
  std::int32_t OnOutlineWidthShown = 0;
  std::int32_t OffOutlineWidthShown = 0;
  std::int32_t EditedViewIndex = -1;
  TColor BackgroundColor = clWhite;
  std::unique_ptr<TBitmap> BackgroundBitmap;
  std::unique_ptr<TMetafile> BackgroundMetafile;
  std::int32_t PreviousSeatValue = 0;
  String DefaultText;
  // The template of new seats: a copy of its own, so that it outlives the
  // view it was chosen in; none when unset.
  std::unique_ptr<GEVrsSeat> DefaultSeat;

  // ---- Seams a test answers in the operator's place. Each is empty in
  // the program, where the dialog itself is shown.
  // One line of text under a prompt; false for Cancel.
  std::function<bool(const String& prompt, String& text, int maxLength)> AskText;
  // The colour dialog from a start colour; false for Cancel.
  std::function<bool(TColor& colour)> PickColour;
  // The copy-to-all dialog shown modally; its modal result.
  std::function<int(TEditVRSAllForm& dialog)> ShowCopyToAll;

  // ---- Operations.
  // "Spara vy?" first when `ask`; mrYes when saved or nothing to save.
  int SaveViewIfChanged(bool ask);
  void ViewChanged();
  // "Vystorlek: X=.. Y=.." on ShowPaintBoxSize.
  void ShowPaintBoxSizeText(int width, int height);
  // The picture of a file by its extension (.BMP, .EMF, .WMF); none else.
  void LoadBackground(const String& path);
  // The view of the combo box's selected item loaded into the editor.
  void LoadSelectedView();
  // A new seat, a copy of the pattern's objects (the pattern is switched
  // off); false, with "Platsen finns redan!", when the number is taken.
  bool AddSeat(std::uint32_t number, GEVrsSeat* pattern);
  // 0: the current seat.
  bool RemoveSeat(std::uint32_t number);
  void MoveObjects(int direction, bool fast);
  void ResizeObject(int direction, bool fast);
  void SetButtonGlyph(TScRapidFireButton* button, int kind);
  void SetSpeedEditImage(int image);
  void ShowObjectSize(int width, int height);
  void RefreshObjectControls();
  // The seat the editor edits; null when the view has none.
  GEVrsSeat* CurrentSeat() const;
  // The default seat as pattern: the live seat while it is in the edited view.
  GEVrsSeat* DefaultPattern();
  // The editor's seats are freed: the default seat keeps its copy only.
  void SeatsFreed();

  // ---- Handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void SelectViewComboBoxChange(TObject* Sender);
  void NewViewBitBtnClick(TObject* Sender);
  void DeleteViewBitBtnClick(TObject* Sender);
  void RenameViewBitBtnClick(TObject* Sender);
  void CenterViewBitBtnClick(TObject* Sender);
  void StretchViewBitBtnClick(TObject* Sender);
  void SelectBackgroundImageButtonClick(TObject* Sender);
  void NoBackgroundImageButtonClick(TObject* Sender);
  void SelectBackgroundColorButtonClick(TObject* Sender);
  void OpenPictureDialogTypeChange(TObject* Sender);
  void SaveButtonClick(TObject* Sender);
  void CloseButtonClick(TObject* Sender);
  void AddSeatBitBtnClick(TObject* Sender);
  void RemoveSeatBitBtnClick(TObject* Sender);
  void SelectSeatScSpinEditChanging(TObject* Sender, bool& AllowChange);
  void SelectSeatScSpinEditChange(TObject* Sender);
  void ShowSeatRadioGroupClick(TObject* Sender);
  void SeatStateRadioGroupClick(TObject* Sender);
  void DefaultObjectCheckBoxClick(TObject* Sender);
  void VerifySeatsBitBtnClick(TObject* Sender);
  void PresentObjectRadioButtonClick(TObject* Sender);
  void ShapeComboBoxChange(TObject* Sender);
  void AsYesCheckBoxClick(TObject* Sender);
  void SelectOnColorButtonClick(TObject* Sender);
  void SelectOffColorButtonClick(TObject* Sender);
  void OnOutlineColorButtonClick(TObject* Sender);
  void OffOutlineColorButtonClick(TObject* Sender);
  void OnOutlineSizeUpDownChangingEx(TObject* Sender, bool& AllowChange, short NewValue,
                                     TUpDownDirection Direction);
  void OffOutlineSizeUpDownChangingEx(TObject* Sender, bool& AllowChange, short NewValue,
                                      TUpDownDirection Direction);
  void ShowOnOutlineListBoxDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void AngleScSpinEditChange(TObject* Sender);
  void PositionUpSpeedButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PositionUpSpeedButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PositionUpSpeedButtonClick(TObject* Sender);
  void SizeUpSpeedButtonClick(TObject* Sender);
  void SpeedEditListBoxDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void SpeedEditListBoxKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void SetAllSeatsBitBtnClick(TObject* Sender);

private:
  void ShapeControls(bool byOperator);
  void OffControlsAsNone();
  void FillViewCombo(std::int32_t selectIndex);
  bool AskName(String& name, const String* ownName);
  bool AskLine(const String& prompt, String& text, int maxLength);
  bool AskColour(TColor& colour);
  void DropPicture();
  TScRapidFireButton* DirectionButton(bool size, int direction) const;
  void SetSeatSpin(int value);
  void PickObjectColour(TPanel* button, bool outline, bool on);
  void StepOutlineWidth(bool on, TUpDownDirection direction);
  void ObjectFromSelection();
  TColor onPen_ = clBlack, offPen_ = clBlack;
  class VerifyLink;
  std::unique_ptr<VerifyLink> verifyLink_;
  GEVrsSeat* defaultSource_ = nullptr;  // the live seat the default was chosen from
  TEditVRSAllForm* allDialog_ = nullptr;
};

extern TEditVRSeatingToolbarForm* EditVRSeatingToolbarForm;
