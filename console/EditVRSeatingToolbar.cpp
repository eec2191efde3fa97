/*
 * Runs the tool window of the seat-plan editor, where the operator picks a view and edits its
 * background, its seats and the four objects of each seat. The handlers change the seats in the
 * editor window's SeatMap, mostly the one CurrentSeat points to, and report an edit through
 * ViewChanged; the enabled state of the save button is the mark of unsaved edits. Choosing another
 * seat goes through the spin box's change event, which calls ObjectFromSelection and then
 * ShapeControls to show that seat. Setting a control from code can run its handler again, so
 * Updating and the Tag of some controls tell such calls from the operator's.
 */
#include "console/EditVRSeatingToolbar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "console/EditVRSAllDialog.h"
#include "console/EditVRSeating.h"
#include "console/InputString.h"
#include "console/ProgressBar.h"
#include "console/main.h"
#include "console/splash.h"
#include "database/DataModule2.h"
#include "engine/regstri.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"

// Set by the constructor before the form resource is read and null again after the destructor. The
// editor window tests it before each use, since it paints and resizes with or without the tool
// window.
TEditVRSeatingToolbarForm* EditVRSeatingToolbarForm = nullptr;

namespace {

// StrShapes is the first of four consecutive ids: FormCreate loads 6010 to 6013 into the shape
// list, so that an item's index is also the shape number stored in the seat.
constexpr int StrToolbarCaption = 6001, StrPickColour = 6002, StrShapes = 6010;
constexpr int StrSaveView = 6221, StrSeatNumberPrompt = 6222, StrSeatExists = 6223, StrBadSeatNumber = 6224;
constexpr int StrRemoveSeat = 6225, StrViewNamePrompt = 6226, StrViewNameExists = 6227;
constexpr int StrNoDeleteDefault = 6228, StrDeleteView = 6229, StrNoRenameDefault = 6230;
constexpr int StrStretchPrompt = 6235, StrBadPercent = 6236, StrCopyToSeat = 6502, StrSaving = 6076;
constexpr int StrToolbarDefaultView = 6220;
// The longest view name the prompt lets the operator type.
constexpr int ViewNameSize = 32;
// These numbers do three jobs: they are the direction given to MoveObjects and ResizeObject, the
// Tag of the arrow buttons, and the index of the arrow pictures in TheImageList. Changing the
// order means changing all three together.
constexpr int DirDown = 0, DirLeft = 1, DirUp = 2, DirRight = 3;
constexpr WORD VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28;

// The message box's button sets, icons and answers.
constexpr int ButtonsOK = 0, ButtonsYesNo = 2, ButtonsYesNoCancel = 3;
constexpr int IconQuestion = 4, IconStop = 5;

using Form = TEditVRSeatingToolbarForm;
// Some handlers serve several controls and tell them apart by Sender or by Tag: NewViewBitBtnClick
// compares Sender with the copy button, AddSeatBitBtnClick does the same for seats, and the arrow
// button handlers read the direction from Tag.
const TRegisterClass<Form, TForm> regToolbar("TEditVRSeatingToolbarForm", {
    Field("ViewGroupBox", &Form::ViewGroupBox),
    Field("SelectViewComboBox", &Form::SelectViewComboBox),
    Field("NewViewBitBtn", &Form::NewViewBitBtn),
    Field("CopyViewBitBtn", &Form::CopyViewBitBtn),
    Field("DeleteViewBitBtn", &Form::DeleteViewBitBtn),
    Field("RenameViewBitBtn", &Form::RenameViewBitBtn),
    Field("CenterViewBitBtn", &Form::CenterViewBitBtn),
    Field("StretchViewBitBtn", &Form::StretchViewBitBtn),
    Field("ShowPaintBoxSize", &Form::ShowPaintBoxSize),
    Field("BackgroundGroupBox", &Form::BackgroundGroupBox),
    Field("SelectBackgroundImageEdit", &Form::SelectBackgroundImageEdit),
    Field("SelectBackgroundImageButton", &Form::SelectBackgroundImageButton),
    Field("NoBackgroundImageButton", &Form::NoBackgroundImageButton),
    Field("SelectBackgroundColorButton", &Form::SelectBackgroundColorButton),
    Field("OpenPictureDialog", &Form::OpenPictureDialog),
    Field("ColorDialog", &Form::ColorDialog),
    Field("SaveButton", &Form::SaveButton),
    Field("CloseButton", &Form::CloseButton),
    Field("SeatGroupBox", &Form::SeatGroupBox),
    Field("SeatNumberEditLabel", &Form::SeatNumberEditLabel),
    Field("SelectSeatScSpinEdit", &Form::SelectSeatScSpinEdit),
    Field("AddSeatBitBtn", &Form::AddSeatBitBtn),
    Field("CopySeatBitBtn", &Form::CopySeatBitBtn),
    Field("RemoveSeatBitBtn", &Form::RemoveSeatBitBtn),
    Field("SetAllSeatsBitBtn", &Form::SetAllSeatsBitBtn),
    Field("VerifySeatsBitBtn", &Form::VerifySeatsBitBtn),
    Field("DefaultObjectCheckBox", &Form::DefaultObjectCheckBox),
    Field("ShowSeatRadioGroup", &Form::ShowSeatRadioGroup),
    Field("SeatStateRadioGroup", &Form::SeatStateRadioGroup),
    Field("SelectObjectGroupBox", &Form::SelectObjectGroupBox),
    Field("PresentObjectRadioButton", &Form::PresentObjectRadioButton),
    Field("YesObjectRadioButton", &Form::YesObjectRadioButton),
    Field("NoObjectRadioButton", &Form::NoObjectRadioButton),
    Field("AbstainObjectRadioButton", &Form::AbstainObjectRadioButton),
    Field("EditObjectGroupBox", &Form::EditObjectGroupBox),
    Field("ShapeComboBoxLabel", &Form::ShapeComboBoxLabel),
    Field("ShapeComboBox", &Form::ShapeComboBox),
    Field("AsYesCheckBox", &Form::AsYesCheckBox),
    Field("OnColorLabel", &Form::OnColorLabel),
    Field("SelectOnColorButton", &Form::SelectOnColorButton),
    Field("OffColorLabel", &Form::OffColorLabel),
    Field("SelectOffColorButton", &Form::SelectOffColorButton),
    Field("OnOutlineLabel", &Form::OnOutlineLabel),
    Field("ShowOnOutlineListBox", &Form::ShowOnOutlineListBox),
    Field("OnOutlineSizeUpDown", &Form::OnOutlineSizeUpDown),
    Field("OnOutlineColorButton", &Form::OnOutlineColorButton),
    Field("OffOutlineLabel", &Form::OffOutlineLabel),
    Field("ShowOffOutlineListBox", &Form::ShowOffOutlineListBox),
    Field("OffOutlineSizeUpDown", &Form::OffOutlineSizeUpDown),
    Field("OffOutlineColorButton", &Form::OffOutlineColorButton),
    Field("AngleScSpinEditLabel", &Form::AngleScSpinEditLabel),
    Field("AngleScSpinEdit", &Form::AngleScSpinEdit),
    Field("PositionLabel", &Form::PositionLabel),
    Field("PositionUpSpeedButton", &Form::PositionUpSpeedButton),
    Field("PositionDownSpeedButton", &Form::PositionDownSpeedButton),
    Field("PositionLeftSpeedButton", &Form::PositionLeftSpeedButton),
    Field("PositionRightSpeedButton", &Form::PositionRightSpeedButton),
    Field("SizeLabel", &Form::SizeLabel),
    Field("SizeUpSpeedButton", &Form::SizeUpSpeedButton),
    Field("SizeDownSpeedButton", &Form::SizeDownSpeedButton),
    Field("SizeLeftSpeedButton", &Form::SizeLeftSpeedButton),
    Field("SizeRightSpeedButton", &Form::SizeRightSpeedButton),
    Field("ShowObjectSizeLabel", &Form::ShowObjectSizeLabel),
    Field("MoveObjectRadioButton", &Form::MoveObjectRadioButton),
    Field("MoveGroupRadioButton", &Form::MoveGroupRadioButton),
    Field("SpeedEditListBox", &Form::SpeedEditListBox),
    Handler("FormCreate", &Form::FormCreate),
    Handler("FormShow", &Form::FormShow),
    Handler("FormDestroy", &Form::FormDestroy),
    Handler("SelectViewComboBoxChange", &Form::SelectViewComboBoxChange),
    Handler("NewViewBitBtnClick", &Form::NewViewBitBtnClick),
    Handler("DeleteViewBitBtnClick", &Form::DeleteViewBitBtnClick),
    Handler("RenameViewBitBtnClick", &Form::RenameViewBitBtnClick),
    Handler("CenterViewBitBtnClick", &Form::CenterViewBitBtnClick),
    Handler("StretchViewBitBtnClick", &Form::StretchViewBitBtnClick),
    Handler("SelectBackgroundImageButtonClick", &Form::SelectBackgroundImageButtonClick),
    Handler("NoBackgroundImageButtonClick", &Form::NoBackgroundImageButtonClick),
    Handler("SelectBackgroundColorButtonClick", &Form::SelectBackgroundColorButtonClick),
    Handler("OpenPictureDialogTypeChange", &Form::OpenPictureDialogTypeChange),
    Handler("SaveButtonClick", &Form::SaveButtonClick),
    Handler("CloseButtonClick", &Form::CloseButtonClick),
    Handler("AddSeatBitBtnClick", &Form::AddSeatBitBtnClick),
    Handler("RemoveSeatBitBtnClick", &Form::RemoveSeatBitBtnClick),
    Handler("SelectSeatScSpinEditChanging", &Form::SelectSeatScSpinEditChanging),
    Handler("SelectSeatScSpinEditChange", &Form::SelectSeatScSpinEditChange),
    Handler("ShowSeatRadioGroupClick", &Form::ShowSeatRadioGroupClick),
    Handler("SeatStateRadioGroupClick", &Form::SeatStateRadioGroupClick),
    Handler("DefaultObjectCheckBoxClick", &Form::DefaultObjectCheckBoxClick),
    Handler("VerifySeatsBitBtnClick", &Form::VerifySeatsBitBtnClick),
    Handler("PresentObjectRadioButtonClick", &Form::PresentObjectRadioButtonClick),
    Handler("ShapeComboBoxChange", &Form::ShapeComboBoxChange),
    Handler("AsYesCheckBoxClick", &Form::AsYesCheckBoxClick),
    Handler("SelectOnColorButtonClick", &Form::SelectOnColorButtonClick),
    Handler("SelectOffColorButtonClick", &Form::SelectOffColorButtonClick),
    Handler("OnOutlineColorButtonClick", &Form::OnOutlineColorButtonClick),
    Handler("OffOutlineColorButtonClick", &Form::OffOutlineColorButtonClick),
    Handler("OnOutlineSizeUpDownChangingEx", &Form::OnOutlineSizeUpDownChangingEx),
    Handler("OffOutlineSizeUpDownChangingEx", &Form::OffOutlineSizeUpDownChangingEx),
    Handler("ShowOnOutlineListBoxDrawItem", &Form::ShowOnOutlineListBoxDrawItem),
    Handler("AngleScSpinEditChange", &Form::AngleScSpinEditChange),
    Handler("PositionUpSpeedButtonMouseDown", &Form::PositionUpSpeedButtonMouseDown),
    Handler("PositionUpSpeedButtonMouseUp", &Form::PositionUpSpeedButtonMouseUp),
    Handler("PositionUpSpeedButtonClick", &Form::PositionUpSpeedButtonClick),
    Handler("SizeUpSpeedButtonClick", &Form::SizeUpSpeedButtonClick),
    Handler("SpeedEditListBoxDrawItem", &Form::SpeedEditListBoxDrawItem),
    Handler("SpeedEditListBoxKeyDown", &Form::SpeedEditListBoxKeyDown),
    Handler("SetAllSeatsBitBtnClick", &Form::SetAllSeatsBitBtnClick),
});

// Returns the mr code of the chosen button, which callers compare with mrYes or mrCancel.
int Ask(int stringId, int icon, int buttons, int defaultButton = 0) {
  return ShowMainMessage(LoadStr(stringId), icon, buttons, defaultButton);
}

// The decimal integer at the start of a text (after blanks); 0 for none.
long LeadingNumber(const String& text) { return std::strtol(text.c_str(), nullptr, 10); }

String SizeText(int width, int height) { return "X=" + IntToStr(width) + ", Y=" + IntToStr(height); }

// ---- The buttons' pictures, drawn once.

using Painter = void (*)(TCanvas* c, int size);

// The ground is filled first and the painter draws only its symbol, so the pixels it leaves alone
// all keep the one ground colour.
void MakeImage(TBitmap& b, int size, Painter paint) {
  b.SetSize(size, size);
  TCanvas* c = b.Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(TRect{0, 0, size, size});
  paint(c, size);
}

// An arrow pointing in a direction (down 0, left 1, up 2, right 3); fast
// arrows are doubled and red.
void ToolbarArrow(TCanvas* c, int direction, bool fast) {
  c->Pen()->SetColor(fast ? clRed : clBlack);
  c->Brush()->SetColor(fast ? clRed : clBlack);
  // A positive offset shifts the head towards its own tip, whatever the direction. For down, the
  // tip lies at y=10 with offset 0, at 13 with 3 and at 7 with -3, so a fast arrow shows two heads
  // six pixels apart.
  auto head = [&](int offset) {
    std::vector<TPoint> p;
    switch (direction) {
      case DirDown: p = {{3, 5 + offset}, {12, 5 + offset}, {7, 10 + offset}}; break;
      case DirUp: p = {{3, 10 - offset}, {12, 10 - offset}, {7, 5 - offset}}; break;
      case DirLeft: p = {{10 - offset, 3}, {10 - offset, 12}, {5 - offset, 7}}; break;
      default: p = {{5 + offset, 3}, {5 + offset, 12}, {10 + offset, 7}}; break;
    }
    c->Polygon(p);
  };
  if (fast) {
    head(-3);
    head(3);
  } else {
    head(0);
  }
}

// A sheet of 10 by 13 pixels with a white fill. The fill matters to DrawCopy, where the second
// sheet has to hide part of the first.
void Page(TCanvas* c, int x, int y) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clWhite);
  c->Rectangle(x, y, x + 10, y + 13);
}

void DrawNew(TCanvas* c, int) { Page(c, 3, 1); }
void DrawCopy(TCanvas* c, int) {
  Page(c, 1, 1);
  Page(c, 5, 3);
}
void DrawRename(TCanvas* c, int) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clWhite);
  c->Rectangle(1, 4, 15, 12);
  c->Pen()->SetColor(clNavy);
  c->MoveTo(9, 2);
  c->LineTo(9, 14);
}
void DrawCross(TCanvas* c, int) {
  c->Pen()->SetColor(clRed);
  c->Pen()->SetWidth(2);
  c->MoveTo(3, 3);
  c->LineTo(13, 13);
  c->MoveTo(13, 3);
  c->LineTo(3, 13);
}
void DrawCentre(TCanvas* c, int) {
  c->Pen()->SetColor(clBlack);
  // A clear brush draws only the frame, so the ground colour shows inside it; the brush is made
  // solid again for the filled square in the middle.
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(1, 1, 15, 15);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBlue);
  c->Rectangle(5, 5, 11, 11);
}
void DrawStretch(TCanvas* c, int) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(1, 1, 15, 15);
  c->Rectangle(1, 1, 9, 9);
  c->MoveTo(9, 9);
  c->LineTo(14, 14);
}
void DrawPlus(TCanvas* c, int) {
  c->Pen()->SetColor(clGreen);
  c->Pen()->SetWidth(3);
  c->MoveTo(8, 2);
  c->LineTo(8, 14);
  c->MoveTo(2, 8);
  c->LineTo(14, 8);
}
void DrawMinus(TCanvas* c, int) {
  c->Pen()->SetColor(clRed);
  c->Pen()->SetWidth(3);
  c->MoveTo(2, 8);
  c->LineTo(14, 8);
}
void DrawSeats(TCanvas* c, int) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clLime);
  for (int y : {1, 9})
    for (int x : {1, 9}) c->Rectangle(x, y, x + 6, y + 6);
}
void DrawCopySeat(TCanvas* c, int) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clLime);
  c->Rectangle(1, 1, 10, 10);
  c->Rectangle(6, 6, 15, 15);
}
void DrawCheck(TCanvas* c, int) {
  c->Pen()->SetColor(clGreen);
  c->Pen()->SetWidth(3);
  c->MoveTo(2, 8);
  c->LineTo(6, 12);
  c->LineTo(14, 3);
}

void SetGlyph(TBitBtn* b, Painter paint) {
  TBitmap bmp;
  MakeImage(bmp, 16, paint);
  b->SetGlyph(bmp);
}

}  // namespace

// Lets the seat check in the data module change the view under edit without knowing this window:
// DM1->SeatPlanEditor points to it, and each call is passed on to the form. The form owns it, so
// the reference it holds stays valid for its whole life.
class TEditVRSeatingToolbarForm::VerifyLink : public SeatPlanEditorSeats {
public:
  explicit VerifyLink(TEditVRSeatingToolbarForm& f) : form(f) {}
  // A seat added by the check gets the looks of the default seat, or those of a newly made seat
  // when no default is chosen.
  void AddSeat(std::uint32_t number) override { form.AddSeat(number, form.DefaultPattern()); }
  // RemoveSeat takes 0 to mean the current seat, so a real seat number has to be passed here.
  void RemoveSeat(std::uint32_t number) override { form.RemoveSeat(number); }
  void ViewChanged() override { form.ViewChanged(); }

private:
  TEditVRSeatingToolbarForm& form;
};

// The order matters: the Sc control classes are registered before the resource that names them is
// read, the global pointer is set before handlers can run, and AfterConstruction comes last, when
// the controls stand.
TEditVRSeatingToolbarForm::TEditVRSeatingToolbarForm(TComponent* AOwner)
    : TForm(AOwner), verifyLink_(std::make_unique<VerifyLink>(*this)) {
  RegisterScClasses();
  EditVRSeatingToolbarForm = this;
  ReadComponentRes(this);
  AfterConstruction();
}

TEditVRSeatingToolbarForm::~TEditVRSeatingToolbarForm() {
  BeforeDestruction();
  // The controls go after this part of the window: their events must not reach it.
  for (TListBox* b : {ShowOnOutlineListBox, ShowOffOutlineListBox, SpeedEditListBox})
    if (b) b->OnDrawItem = nullptr;
  if (SelectSeatScSpinEdit) SelectSeatScSpinEdit->OnChange = nullptr;
  if (AngleScSpinEdit) AngleScSpinEdit->OnChange = nullptr;
  // Cleared only when it still points to this window's link, so that a link put there by someone
  // else stays in place.
  if (DM1 && DM1->SeatPlanEditor == verifyLink_.get()) DM1->SeatPlanEditor = nullptr;
  if (EditVRSeatingToolbarForm == this) EditVRSeatingToolbarForm = nullptr;
}

// ---------------------------------------------------------------- creation

void TEditVRSeatingToolbarForm::FormCreate(TObject*) {
  // While this is set, handlers set off by filling the controls leave the seats alone; it is
  // cleared on the last line, when everything is ready.
  Updating = 1;
  SetCaption(LoadStr(StrToolbarCaption));
  ViewGroupBox->SetCaption(LoadStr(6102));
  BackgroundGroupBox->SetCaption(LoadStr(6103));
  SeatGroupBox->SetCaption(LoadStr(6104));
  struct Hint {
    TControl* control;
    int text;
  } hints[] = {{NewViewBitBtn, 6105},     {CopyViewBitBtn, 6106},     {DeleteViewBitBtn, 6107},
               {RenameViewBitBtn, 6108},  {CenterViewBitBtn, 6131},   {StretchViewBitBtn, 6132},
               {AddSeatBitBtn, 6120},     {CopySeatBitBtn, 6121},     {RemoveSeatBitBtn, 6122},
               {SetAllSeatsBitBtn, 6123}, {VerifySeatsBitBtn, 6124},  {SelectOnColorButton, StrPickColour},
               {SelectOffColorButton, StrPickColour}, {OnOutlineColorButton, StrPickColour},
               {OffOutlineColorButton, StrPickColour}, {SelectBackgroundColorButton, StrPickColour}};
  for (const Hint& h : hints) h.control->SetHint(LoadStr(h.text));
  SetGlyph(NewViewBitBtn, DrawNew);
  SetGlyph(CopyViewBitBtn, DrawCopy);
  SetGlyph(RenameViewBitBtn, DrawRename);
  SetGlyph(DeleteViewBitBtn, DrawCross);
  SetGlyph(CenterViewBitBtn, DrawCentre);
  SetGlyph(StretchViewBitBtn, DrawStretch);
  SetGlyph(AddSeatBitBtn, DrawPlus);
  SetGlyph(CopySeatBitBtn, DrawCopySeat);
  SetGlyph(RemoveSeatBitBtn, DrawMinus);
  SetGlyph(SetAllSeatsBitBtn, DrawSeats);
  SetGlyph(VerifySeatsBitBtn, DrawCheck);
  SaveButton->SetCaption(LoadStr(6075));
  CloseButton->SetCaption(LoadStr(6077));
  // The order of the four entries is tied to the extension table in OpenPictureDialogTypeChange:
  // all, BMP, EMF, WMF.
  OpenPictureDialog->Filter =
      "All (*.BMP;*.EMF;*.WMF)|*.BMP;*.EMF;*.WMF|Bitmaps (*.BMP)|*.BMP|Enhanced Metafiles (*.EMF)|*.EMF|"
      "Metafiles (*.WMF)|*.WMF";

  // The object half.
  SelectObjectGroupBox->SetCaption(LoadStr(6050));
  PresentObjectRadioButton->SetCaption(LoadStr(6051));
  YesObjectRadioButton->SetCaption(LoadStr(6052));
  NoObjectRadioButton->SetCaption(LoadStr(6053));
  AbstainObjectRadioButton->SetCaption(LoadStr(6054));
  // The tags are indexes into a seat's Objects array: PresentObjectRadioButtonClick copies the tag
  // of the checked button to the editor's SelectedObject.
  PresentObjectRadioButton->Tag = 0;
  YesObjectRadioButton->Tag = 1;
  NoObjectRadioButton->Tag = 2;
  AbstainObjectRadioButton->Tag = 3;
  EditObjectGroupBox->SetCaption(LoadStr(6030));
  ShapeComboBoxLabel->SetCaption(LoadStr(6036));
  ShapeComboBox->Items()->Clear();
  for (int i = 0; i < 4; ++i) ShapeComboBox->Items()->Add(LoadStr(StrShapes + i));
  AsYesCheckBox->SetCaption(LoadStr(6042));
  OnColorLabel->SetCaption(LoadStr(6031));
  OffColorLabel->SetCaption(LoadStr(6032));
  OnOutlineLabel->SetCaption(LoadStr(6034));
  OffOutlineLabel->SetCaption(LoadStr(6035));
  AngleScSpinEditLabel->SetCaption(LoadStr(6033));
  // The range is far wider than a circle so that stepping can run on past 0 and 359;
  // AngleScSpinEditChange folds the value into one turn before the seat gets it.
  AngleScSpinEdit->SetMin(-1000000);
  AngleScSpinEdit->SetMax(1000000);
  // The key handler also uses these two: Increment for a plain step, PageSize for a step with
  // Shift held.
  AngleScSpinEdit->SetIncrement(1);
  AngleScSpinEdit->SetPageSize(10);
  PositionLabel->SetCaption(LoadStr(6037));
  SizeLabel->SetCaption(LoadStr(6038));
  MoveObjectRadioButton->SetCaption(LoadStr(6039));
  MoveGroupRadioButton->SetCaption(LoadStr(6040));
  for (TListBox* b : {ShowOnOutlineListBox, ShowOffOutlineListBox, SpeedEditListBox}) {
    b->Items()->Clear();
    // The three list boxes serve as drawing areas. One empty item gives their draw handlers
    // something to be called for; what is seen is painted there and does not come from the item's
    // text.
    b->Items()->Add("");
  }
  TheImageList = new TImageList(this);
  TheImageList->SetWidth(16);
  TheImageList->SetHeight(16);
  // Images 0 to 3 are the plain arrows in the order of the direction numbers, and 4 to 7 the fast
  // ones. SetButtonGlyph relies on this when it adds 4 to a direction.
  for (int fast = 0; fast < 2; ++fast)
    for (int d = 0; d < 4; ++d) {
      TBitmap b;
      b.SetSize(16, 16);
      TCanvas* c = b.Canvas();
      c->Brush()->SetColor(clFuchsia);
      c->FillRect(TRect{0, 0, 16, 16});
      ToolbarArrow(c, d, fast != 0);
      TheImageList->AddMasked(&b, clFuchsia);
    }
  SpeedEditImageList = new TImageList(this);
  SpeedEditImageList->SetWidth(16);
  SpeedEditImageList->SetHeight(16);
  for (int image = 0; image < 2; ++image) {
    TBitmap b;
    b.SetSize(16, 16);
    TCanvas* c = b.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect{0, 0, 16, 16});
    // Four arrows: the keyboard moves the object; grey while it cannot.
    c->Pen()->SetColor(image == 0 ? clNavy : clGray);
    c->Brush()->SetColor(image == 0 ? clNavy : clGray);
    c->Polygon({{8, 1}, {5, 5}, {11, 5}});
    c->Polygon({{8, 15}, {5, 11}, {11, 11}});
    c->Polygon({{1, 8}, {5, 5}, {5, 11}});
    c->Polygon({{15, 8}, {11, 5}, {11, 11}});
    // The picture has no fuchsia pixel, so nothing of it becomes transparent and the white ground
    // is drawn too.
    SpeedEditImageList->AddMasked(&b, clFuchsia);
  }
  for (int size = 0; size < 2; ++size)
    for (int d = 0; d < 4; ++d) SetButtonGlyph(DirectionButton(size != 0, d), 0);
  // No seat is loaded yet. Should this run the click handler, Updating makes it stop after setting
  // the selected object to 0 and the shape list to its first item.
  PresentObjectRadioButton->SetChecked(true);
  MoveObjectRadioButton->SetChecked(true);

  // The seat half.
  SeatNumberEditLabel->SetCaption(LoadStr(6101));
  // The value is more than a seat number: the change handler reads how far it moved from the
  // previous one and steps by that many seats. The range therefore reaches well past both ends of
  // the numbers 1 to 500 that an added seat may have.
  SelectSeatScSpinEdit->SetMin(-1000);
  SelectSeatScSpinEdit->SetMax(1000);
  // Kept apart because the check box's caption gets the number of the default seat added to it and
  // must be put back when the default goes.
  DefaultText = LoadStr(6041);
  DefaultObjectCheckBox->SetCaption(DefaultText);
  ShowSeatRadioGroup->SetCaption(LoadStr(6110));
  ShowSeatRadioGroup->Items()->Clear();
  // Item 0 shows only the current seat and item 1 every seat, as ShowSeatRadioGroupClick reads the
  // index; the window starts with every seat shown.
  ShowSeatRadioGroup->Items()->Add(LoadStr(6112));
  ShowSeatRadioGroup->Items()->Add(LoadStr(6111));
  ShowSeatRadioGroup->SetItemIndex(1);
  SeatStateRadioGroup->SetCaption(LoadStr(6115));
  SeatStateRadioGroup->Items()->Clear();
  // The index is the state SeatStateRadioGroupClick applies: 0 off, 1 on, 2 blinking.
  for (int i = 6116; i <= 6118; ++i) SeatStateRadioGroup->Items()->Add(LoadStr(i));
  SeatStateRadioGroup->SetItemIndex(0);

  // The custom colours of the colour dialog.
  ColorDialog->CustomColors()->Clear();
  // A colour missing from the registry gets an entry of the same name=value form with a letter
  // from A to P: index 0 falls back to ColorA=FFFFFFFF, index 15 to ColorP=FFFFFFFF.
  for (int i = 0; i < 16; ++i) {
    const String fallback = String("Color") + static_cast<char>('A' + i) + "=FFFFFFFF";
    ColorDialog->CustomColors()->Add(ReadRegistryString("UserDefinedColor" + IntToStr(i), fallback));
  }

  DropPicture();
  BackgroundImagePath.clear();
  SelectBackgroundImageEdit->SetText("");
  NoBackgroundImageButton->SetEnabled(false);
  if (EditVRSeatingForm)
    ShowPaintBoxSizeText(EditVRSeatingForm->ThePaintBox->Width(), EditVRSeatingForm->ThePaintBox->Height());
  PictureFolder.clear();
  allDialog_ = new TEditVRSAllForm(this);
  if (DM1) DM1->SeatPlanEditor = verifyLink_.get();
  if (DM2) {
    // The three callbacks make, advance and free the progress window for a save. This one captures
    // the tool window, so FormDestroy has to take them away before the window is gone.
    DM2->SaveProgressBegin = [this](int seats) {
      auto* progress = new TProgressBarForm(this);
      ProgressBarForm = progress;
      progress->SetCaption(LoadStr(StrSaving));
      // The bar gets one part for each seat; a view without seats still gets one, so the total is
      // never 0.
      progress->ProgressBar->SetTotalParts(std::max(1, seats));
      progress->Show();
    };
    DM2->SaveProgressStep = [] {
      if (ProgressBarForm) ProgressBarForm->ProgressBar->IncPartsByOne();
    };
    DM2->SaveProgressEnd = [] { delete ProgressBarForm; };
  }
  AdvanceStartupProgress();
  // From here on the handlers act on the seats.
  Updating = 0;
}

// Undoes what FormCreate set up and stores the custom colours under the same sixteen names it
// reads them from. Clearing the callbacks is essential, since the data module can outlive this
// window and one of them holds a pointer to it.
void TEditVRSeatingToolbarForm::FormDestroy(TObject*) {
  if (SettingsRegistry) {
    TStrings* colours = ColorDialog->CustomColors();
    for (int i = 0; i < colours->Count() && i < 16; ++i)
      SettingsRegistry->WriteString("UserDefinedColor" + IntToStr(i), colours->Strings(i));
  }
  DropPicture();
  delete allDialog_;
  allDialog_ = nullptr;
  if (DM2) {
    DM2->SaveProgressBegin = nullptr;
    DM2->SaveProgressStep = nullptr;
    DM2->SaveProgressEnd = nullptr;
  }
}

void TEditVRSeatingToolbarForm::FormShow(TObject*) {
  // Shown again by a double click on the plan: the view under edit stays.
  if (EditedViewIndex >= 0) return;
  // The first view is taken when none in the list has the id selected in the data module.
  std::int32_t index = 0;
  if (DM2 && DM2->ViewList && DM2->SelectedViewID) {
    const auto& list = *DM2->ViewList;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].ViewID == *DM2->SelectedViewID) index = static_cast<std::int32_t>(i);
  }
  FillViewCombo(index);
  SelectViewComboBoxChange(nullptr);
}

// The items are added in the order of ViewList, so an index in the box is also an index in the
// list; LoadSelectedView depends on that. The wanted index is brought into range: 5 with three
// views selects 2, and an empty list selects nothing (-1).
void TEditVRSeatingToolbarForm::FillViewCombo(std::int32_t selectIndex) {
  TStrings* items = SelectViewComboBox->Items();
  items->Clear();
  if (DM2 && DM2->ViewList)
    for (const vrsviews& v : *DM2->ViewList) items->Add(v.ViewName);
  SelectViewComboBox->SetItemIndex(items->Count() == 0 ? -1 : std::clamp(selectIndex, 0, items->Count() - 1));
}

// ---------------------------------------------------------------- views

GEVrsSeat* TEditVRSeatingToolbarForm::CurrentSeat() const {
  TEditVRSeatingForm* e = EditVRSeatingForm;
  // The end of the map stands for a view without seats. Callers get null then and have to test for
  // it; otherwise the seat still belongs to SeatMap and is valid only until it is removed or the
  // view's seats are freed.
  if (!e || e->CurrentSeat == e->SeatMap.end()) return nullptr;
  return e->CurrentSeat->second;
}

// For changes that a save has to store. Handlers that alter only what is shown, such as the choice
// of seats drawn or the on, off and blink state, invalidate the paint box themselves, so that
// looking at a view does not count as editing it.
void TEditVRSeatingToolbarForm::ViewChanged() {
  SaveButton->SetEnabled(true);
  if (EditVRSeatingForm) EditVRSeatingForm->ThePaintBox->Invalidate();
}

void TEditVRSeatingToolbarForm::ShowPaintBoxSizeText(int width, int height) {
  ShowPaintBoxSize->SetCaption(LoadStr(6130) + "X=" + IntToStr(width) + " Y=" + IntToStr(height));
}

// Returns mrYes when there was nothing to save or the save went well, and mrCancel when the
// operator cancelled or the save failed. After a No the answer is returned with the button still
// enabled: the caller goes on, and loading another view then drops the edits.
int TEditVRSeatingToolbarForm::SaveViewIfChanged(bool ask) {
  if (!SaveButton->Enabled()) return mrYes;
  if (ask) {
    const int answer = Ask(StrSaveView, IconQuestion, ButtonsYesNoCancel, 0);
    if (answer != mrYes) return answer;
  }
  TEditVRSeatingForm* editor = EditVRSeatingForm;
  if (!DM2 || !editor) return mrYes;
  TTable* t = DM2->VRSViewTable;
  try {
    DM2->SaveView({editor->ViewWidth(), editor->ViewHeight(), BackgroundImagePath, BackgroundColor},
                  editor->SeatMap);
  } catch (const Exception& e) {
    // Nothing is lost: the edits stay on screen and the window stays open.
    if (t->Active() && t->State() != dsBrowse) t->Cancel();
    ShowMainMessage(e.Message(), IconStop, ButtonsOK, 0);
    // Taken as a cancel by the callers: the view is not switched, no new view is made, and the
    // editor window refuses to close.
    return mrCancel;
  }
  // Reached only after SaveView returned without an exception, so a failed save still counts as
  // unsaved.
  SaveButton->SetEnabled(false);
  return mrYes;
}

void TEditVRSeatingToolbarForm::SelectViewComboBoxChange(TObject*) {
  if (SaveViewIfChanged(true) == mrCancel) {
    // The box already shows the new choice. EditedViewIndex changes only in LoadSelectedView, so
    // it still names the view on screen and puts the box back in step with it.
    SelectViewComboBox->SetItemIndex(EditedViewIndex);
    return;
  }
  LoadSelectedView();
}

// Replaces the view under edit without asking about unsaved edits; callers settle that first
// through SaveViewIfChanged. Nothing happens when no view is selected or the index lies outside
// the list. Otherwise the background comes first, then the seats, then the size, because the size
// takes both into account.
void TEditVRSeatingToolbarForm::LoadSelectedView() {
  TEditVRSeatingForm* editor = EditVRSeatingForm;
  const int index = SelectViewComboBox->ItemIndex();
  if (index < 0 || !editor || !DM2 || !DM2->ViewList || index >= static_cast<int>(DM2->ViewList->size())) return;
  EditedViewIndex = index;
  // Comes before the reads below, which take the size, the colour and the picture's path from the
  // view now selected.
  DM2->SelectView((*DM2->ViewList)[static_cast<std::size_t>(index)].ViewID);
  TTable* t = DM2->VRSViewTable;
  const int width = DM2->ViewNumber("Width");
  const int height = DM2->ViewNumber("Height");
  BackgroundColor = DM2->ViewBackgroundColor();
  SelectBackgroundColorButton->SetColor(BackgroundColor);
  const String image = t->FieldByName("BackgroundImage")->AsString();
  if (image.empty()) {
    SelectBackgroundImageEdit->SetText("");
    DropPicture();
    BackgroundImagePath.clear();
    NoBackgroundImageButton->SetEnabled(false);
  } else {
    LoadBackground(image);
    NoBackgroundImageButton->SetEnabled(true);
  }
  // The previous view's seats go; the default seat keeps its own copy.
  editor->FreeSeats();
  DM2->LoadSeatView(editor->SeatMap, editor->ThePaintBox, true);
  // For an empty map begin() equals end(), which is the mark for no current seat. SetSeatSpin then
  // runs the spin box's change handler, which shows the first seat or disables the seat controls.
  editor->CurrentSeat = editor->SeatMap.begin();
  SetSeatSpin(editor->SeatMap.empty() ? 0 : static_cast<int>(editor->SeatMap.begin()->first));
  // Sized once its seats and background are in, so that the paint box is
  // kept round this view's and not the last one's. A view never saved keeps
  // the window as it is: its least width would leave the operator no room
  // to draw in. So does a stored size that is no size (a side below 1,
  // written by another program).
  if (width > 0 && height > 0)
    editor->SetPaintBoxSize(width, height);
  else
    editor->ForgetViewSize();
  // A view just loaded counts as unchanged, whatever the steps above did to the button.
  SaveButton->SetEnabled(false);
  // This moves the seats in memory but does not mark the view as edited, so opening a view and
  // leaving it again raises no question about saving.
  editor->CentreView();
  editor->ThePaintBox->Invalidate();
}

// The text is both the suggestion shown and the answer; when the dialog is cancelled it stays as
// it was. AskText, when set, answers in place of the dialog. A maximum length of 0 sets no limit.
bool TEditVRSeatingToolbarForm::AskLine(const String& prompt, String& text, int maxLength) {
  if (AskText) return AskText(prompt, text, maxLength);
  TInputStringForm dialog(this);
  dialog.SetPrompt(prompt);
  dialog.SetText(text);
  if (maxLength > 0) dialog.TextInput->SetMaxLength(maxLength);
  if (dialog.ShowModal() != mrOk) return false;
  text = dialog.GetText();
  return true;
}

bool TEditVRSeatingToolbarForm::AskColour(TColor& colour) {
  if (PickColour) return PickColour(colour);
  ColorDialog->Color = colour;
  if (!ColorDialog->Execute()) return false;
  colour = ColorDialog->Color;
  return true;
}

// A name no other item of the view box has; false for Cancel.
bool TEditVRSeatingToolbarForm::AskName(String& name, const String* ownName) {
  // Asks until the name is free or the operator cancels. Only whether ownName is null matters, not
  // its text: when given, the selected item does not count as taken, so a view may be renamed to
  // the name it already has.
  for (;;) {
    name.clear();
    if (!AskLine(LoadStr(StrViewNamePrompt), name, ViewNameSize)) return false;
    // The table needs a name: an empty one is asked for again.
    if (name.empty()) continue;
    bool taken = false;
    TStrings* items = SelectViewComboBox->Items();
    for (int i = 0; i < items->Count(); ++i)
      if (items->Strings(i) == name && !(ownName && i == SelectViewComboBox->ItemIndex())) taken = true;
    if (!taken) return true;
    Ask(StrViewNameExists, IconStop, ButtonsOK);
  }
}

// The view with this name can be neither deleted nor renamed. The data module's name is used when
// it has one, else the text from the string table.
static String DefaultViewName() {
  if (DM2 && !DM2->DefaultViewName.empty()) return DM2->DefaultViewName;
  return LoadStr(StrToolbarDefaultView);
}

// Makes an empty view or a copy of the current one, then reloads the list and opens the new view.
void TEditVRSeatingToolbarForm::NewViewBitBtnClick(TObject* Sender) {
  if (!DM2 || !DM2->ViewList) return;
  const bool copy = Sender == CopyViewBitBtn;
  String name;
  if (!AskName(name, nullptr)) return;
  // Asked before the new view exists, so a Yes stores the edits in the view
  // they were made in, never over the new (or copied) view's seats.
  if (SaveViewIfChanged(true) == mrCancel) return;
  // After a No the button is still enabled; the refused edits are given up here, before the new
  // view is made.
  SaveButton->SetEnabled(false);
  std::int32_t id = 0;
  String notOnDisk;
  bool saved = true;
  try {
    id = DM2->NewView(name, copy);
  } catch (const EDatabaseNotOnDisk& e) {
    // The tables hold the new view: the list shows it, and the operator is
    // told that it is not known on disk.
    id = DM2->CurrentViewID;
    notOnDisk = e.Message();
    saved = false;
  }
  // The list is read again, so the new view is looked up by its id and not by a guessed position.
  DM2->LoadViewList(*DM2->ViewList, id);
  std::int32_t index = 0;
  for (std::size_t i = 0; i < DM2->ViewList->size(); ++i)
    if ((*DM2->ViewList)[i].ViewID == id) index = static_cast<std::int32_t>(i);
  FillViewCombo(index);
  // Called directly and not through the change handler, since the question about unsaved edits has
  // already been answered.
  LoadSelectedView();
  // Shown last, when the window already displays the new view the message is about.
  if (!saved) ShowMainMessage(notOnDisk, IconStop, ButtonsOK, 0);
}

void TEditVRSeatingToolbarForm::DeleteViewBitBtnClick(TObject*) {
  if (!DM2 || !DM2->ViewList || EditedViewIndex < 0) return;
  const String name = SelectViewComboBox->Items()->Strings(EditedViewIndex);
  if (name == DefaultViewName()) {
    Ask(StrNoDeleteDefault, IconStop, ButtonsOK);
    return;
  }
  if (ShowMainMessage(Format(LoadStr(StrDeleteView).c_str(), name.c_str()), IconQuestion, ButtonsYesNo, 1) !=
      mrYes)
    return;
  auto& list = *DM2->ViewList;
  // The view opened afterwards is the one before, or the second when the first is deleted:
  // deleting index 3 opens index 2, and deleting index 0 opens index 1. Its id is noted now
  // because the indexes shift when the list is read again. If the deleted view was the only one,
  // the id is -1.
  const std::size_t next = EditedViewIndex > 0 ? static_cast<std::size_t>(EditedViewIndex - 1) : 1;
  const std::int32_t nextId = next < list.size() ? list[next].ViewID : -1;
  // DeleteView takes no argument and works on the selected view, so the one under edit is selected
  // first.
  DM2->SelectView(list[static_cast<std::size_t>(EditedViewIndex)].ViewID);
  String notOnDisk;
  bool saved = true;
  try {
    DM2->DeleteView();
  } catch (const EDatabaseNotOnDisk& e) {
    // The tables no longer hold the view: nor does the list.
    notOnDisk = e.Message();
    saved = false;
  }
  // The deleted view's edits go with it.
  SaveButton->SetEnabled(false);
  DM2->LoadViewList(list, nextId);
  std::int32_t index = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].ViewID == nextId) index = static_cast<std::int32_t>(i);
  FillViewCombo(index);
  LoadSelectedView();
  if (!saved) ShowMainMessage(notOnDisk, IconStop, ButtonsOK, 0);
}

// The new name goes into the view table at once. It is not part of what SaveView is given, so the
// save button is not enabled for it.
void TEditVRSeatingToolbarForm::RenameViewBitBtnClick(TObject*) {
  if (!DM2 || EditedViewIndex < 0) return;
  if (SelectViewComboBox->Items()->Strings(EditedViewIndex) == DefaultViewName()) {
    Ask(StrNoRenameDefault, IconStop, ButtonsOK);
    return;
  }
  String name;
  // Passing any string as the second argument marks this as a rename, which lets the view keep its
  // own name.
  if (!AskName(name, &name)) return;
  SelectViewComboBox->Items()->Put(EditedViewIndex, name);
  // Selected again after its text was replaced, so the box goes on showing the view under edit.
  SelectViewComboBox->SetItemIndex(EditedViewIndex);
  TTable* t = DM2->VRSViewTable;
  t->Edit();
  t->FieldByName("ViewName")->SetAsString(name);
  t->Post();
}

void TEditVRSeatingToolbarForm::CenterViewBitBtnClick(TObject*) {
  if (!EditVRSeatingForm) return;
  EditVRSeatingForm->CentreView();
  // Centring at the operator's request is an edit to be saved, unlike the centring done when a
  // view is loaded or the window resized.
  ViewChanged();
}

// Scales every seat by a percentage from 20 to 200: 150 gives a factor of 1.5, and 100 leaves the
// sizes as they are. Text without a leading number counts as 0, so it gets the error message and
// is asked for again; only a cancel ends the loop without a change.
void TEditVRSeatingToolbarForm::StretchViewBitBtnClick(TObject*) {
  TEditVRSeatingForm* editor = EditVRSeatingForm;
  if (!editor) return;
  for (;;) {
    String text;
    if (!AskLine(LoadStr(StrStretchPrompt), text, 3)) return;
    const long percent = LeadingNumber(text);
    if (percent >= 20 && percent <= 200) {
      for (auto& [number, seat] : editor->SeatMap) seat->Scale(static_cast<float>(percent) * 0.01f);
      // Scaling changes the span of the seats' places, so they are brought back to the middle
      // afterwards.
      editor->CentreView();
      ViewChanged();
      return;
    }
    Ask(StrBadPercent, IconStop, ButtonsOK);
  }
}

// ---------------------------------------------------------------- background

void TEditVRSeatingToolbarForm::DropPicture() {
  // At most one of the two is set: LoadBackground drops both before it fills one. The editor's
  // painting and sizing look at the bitmap first.
  BackgroundBitmap.reset();
  BackgroundMetafile.reset();
}

void TEditVRSeatingToolbarForm::LoadBackground(const String& path) {
  namespace fs = std::filesystem;
  const fs::path file(path);
  // Kept even if the picture turns out not to load, so that the next file dialog opens in the same
  // folder.
  PictureFolder = file.parent_path().string();
  const String ext = UpperCase(file.extension().string());
  DropPicture();
  try {
    if (ext == ".BMP") {
      // Read into a local object first and handed over only when the load succeeded, so a picture
      // read halfway never becomes the background.
      auto b = std::make_unique<TBitmap>();
      b->LoadFromFile(path);
      BackgroundBitmap = std::move(b);
    } else if (ext == ".EMF" || ext == ".WMF") {
      auto m = std::make_unique<TMetafile>();
      m->LoadFromFile(path);
      BackgroundMetafile = std::move(m);
    }
  } catch (const Exception&) {
    DropPicture();
  }
  // The path is kept only together with a loaded picture, so the two always agree.
  BackgroundImagePath = BackgroundBitmap || BackgroundMetafile ? path : String();
  SelectBackgroundImageEdit->SetText(BackgroundImagePath.empty() ? String() : file.filename().string());
  if (EditVRSeatingForm) EditVRSeatingForm->ThePaintBox->Invalidate();
}

void TEditVRSeatingToolbarForm::SelectBackgroundImageButtonClick(TObject*) {
  OpenPictureDialog->InitialDir = PictureFolder;
  OpenPictureDialog->FileName.clear();
  if (!OpenPictureDialog->Execute()) return;
  LoadBackground(OpenPictureDialog->FileName);
  NoBackgroundImageButton->SetEnabled(true);
  ViewChanged();
}

void TEditVRSeatingToolbarForm::OpenPictureDialogTypeChange(TObject*) {
  static const char* const ext[] = {"", "BMP", "EMF", "WMF"};
  // The dialog counts its filters from 1. With EMF chosen FilterIndex is 3, i is 2 and the default
  // extension becomes EMF; for the entry with all types it stays empty.
  const int i = OpenPictureDialog->FilterIndex - 1;
  OpenPictureDialog->DefaultExt = i >= 0 && i < 4 ? ext[i] : "";
}

void TEditVRSeatingToolbarForm::NoBackgroundImageButtonClick(TObject*) {
  DropPicture();
  BackgroundImagePath.clear();
  SelectBackgroundImageEdit->SetText("");
  NoBackgroundImageButton->SetEnabled(false);
  ViewChanged();
}

void TEditVRSeatingToolbarForm::SelectBackgroundColorButtonClick(TObject*) {
  TColor c = SelectBackgroundColorButton->Color();
  if (!AskColour(c)) return;
  SelectBackgroundColorButton->SetColor(c);
  BackgroundColor = c;
  ViewChanged();
}

// The operator asked for the save, so no question comes first.
void TEditVRSeatingToolbarForm::SaveButtonClick(TObject*) {
  SaveViewIfChanged(false);
}

// Only closes the editor window; the question about unsaved edits comes from its FormCloseQuery.
void TEditVRSeatingToolbarForm::CloseButtonClick(TObject*) {
  if (EditVRSeatingForm) EditVRSeatingForm->Close();
}

// ---------------------------------------------------------------- objects

void TEditVRSeatingToolbarForm::PresentObjectRadioButtonClick(TObject* Sender) {
  TEditVRSeatingForm* editor = EditVRSeatingForm;
  if (auto* b = dynamic_cast<TRadioButton*>(Sender); b && editor) {
    // A button that is losing its check can raise the event too; only the newly checked one may
    // set the object.
    if (!b->Checked()) return;
    editor->SelectedObject = static_cast<std::int8_t>(b->Tag);
  }
  if (Updating) {
    ShapeComboBox->SetItemIndex(0);
    return;
  }
  ObjectFromSelection();
}

// Shows the selected object of the current seat: it sets the check box and the shape list from the
// seat, then leaves the other controls to ShapeControls. Run it whenever the seat or the selected
// object changes.
void TEditVRSeatingToolbarForm::ObjectFromSelection() {
  GEVrsSeat* seat = CurrentSeat();
  const int obj = EditVRSeatingForm ? EditVRSeatingForm->SelectedObject : 0;
  // While the Tag is 1, AsYesCheckBoxClick returns at once. Without it, setting the check from
  // here would be taken for a click and flip the stored shape.
  AsYesCheckBox->Tag = 1;
  bool asYes = false;
  // Only the no and abstain objects, 2 and 3, can follow the yes object. A negative shape is the
  // mark that they do.
  if (obj >= 2 && seat) {
    asYes = seat->Objects[obj].Shape < 0;
    AsYesCheckBox->SetEnabled(true);
    AsYesCheckBox->SetChecked(asYes);
  } else {
    AsYesCheckBox->SetChecked(false);
    AsYesCheckBox->SetEnabled(false);
  }
  AsYesCheckBox->Tag = 0;
  if (seat) {
    // An object that follows yes has only a flipped number of its own, so the list shows the yes
    // object's shape.
    const int shape = asYes ? seat->Objects[GEVrsSeat::YesObject].Shape : seat->Objects[obj].Shape;
    ShapeComboBox->SetItemIndex(std::clamp(shape, 0, 3));
  } else {
    ShapeComboBox->SetItemIndex(0);
  }
  // False because the values came from the seat: showing them is no edit.
  ShapeControls(false);
}

// Used both for an object without a shape and for one that follows yes. It changes only what the
// controls show; the off colours and width stored in the seat are left alone.
void TEditVRSeatingToolbarForm::OffControlsAsNone() {
  OffOutlineWidthShown = 0;
  offPen_ = clBlack;
  ShowOffOutlineListBox->SetEnabled(false);
  ShowOffOutlineListBox->Invalidate();
  OffOutlineSizeUpDown->SetEnabled(false);
  for (TPanel* p : {SelectOffColorButton, OffOutlineColorButton}) {
    p->SetColor(clBtnFace);
    p->SetEnabled(false);
  }
}

// Brings the object controls in line with the shape list and the check box. Unless the object
// follows yes, it also writes the list's shape to the seat, so the list has to be set correctly
// before each call.
void TEditVRSeatingToolbarForm::ShapeControls(bool byOperator) {
  GEVrsSeat* seat = CurrentSeat();
  const int obj = EditVRSeatingForm ? EditVRSeatingForm->SelectedObject : 0;
  const bool asYes = AsYesCheckBox->Checked();
  const int item = ShapeComboBox->ItemIndex();
  if (!Updating && seat) {
    // Skipped for an object that follows yes, since it would overwrite the flipped value that
    // holds the object's own shape. A list with nothing selected (-1) is taken as shape 0.
    if (!asYes) seat->SetShape(obj, static_cast<std::int8_t>(std::max(0, item)));
    if (byOperator) ViewChanged();
  }
  // Item 0 is no shape: there is nothing to colour, turn or size, so every control below is
  // locked.
  const bool none = item <= 0 || !seat;
  if (none) {
    OnOutlineWidthShown = 0;
    onPen_ = clBlack;
    ShowOnOutlineListBox->SetEnabled(false);
    ShowOnOutlineListBox->Invalidate();
    OnOutlineSizeUpDown->SetEnabled(false);
    for (TPanel* p : {SelectOnColorButton, OnOutlineColorButton}) {
      p->SetColor(clBtnFace);
      p->SetEnabled(false);
    }
    OffControlsAsNone();
    AngleScSpinEdit->SetValue(0);
    AngleScSpinEdit->SetAllEnabled(false);
  } else {
    const vrsobject& o = seat->Objects[obj];
    OnOutlineWidthShown = o.OnOutlineWidth;
    onPen_ = o.OnOutlineColor;
    ShowOnOutlineListBox->SetEnabled(true);
    ShowOnOutlineListBox->Invalidate();
    OnOutlineSizeUpDown->SetEnabled(true);
    OnOutlineColorButton->SetColor(o.OnOutlineColor);
    SelectOnColorButton->SetColor(o.OnColor);
    OnOutlineColorButton->SetEnabled(true);
    SelectOnColorButton->SetEnabled(true);
    // An object that follows yes still has its own on colour and on outline, so those stay open
    // while the off controls, the angle, the place and the size are locked.
    if (asYes) {
      OffControlsAsNone();
    } else {
      OffOutlineWidthShown = o.OffOutlineWidth;
      offPen_ = o.OffOutlineColor;
      ShowOffOutlineListBox->SetEnabled(true);
      ShowOffOutlineListBox->Invalidate();
      OffOutlineSizeUpDown->SetEnabled(true);
      OffOutlineColorButton->SetColor(o.OffOutlineColor);
      SelectOffColorButton->SetColor(o.OffColor);
      OffOutlineColorButton->SetEnabled(true);
      SelectOffColorButton->SetEnabled(true);
    }
    // Shape 3 and an object that follows yes offer no angle: the box shows 0 and is locked.
    if (item == 3 || asYes) {
      AngleScSpinEdit->SetValue(0);
      AngleScSpinEdit->SetAllEnabled(false);
    } else {
      AngleScSpinEdit->SetAllEnabled(true);
      AngleScSpinEdit->SetValue(o.Angle);
    }
  }
  const bool editable = !none && !asYes;
  SetSpeedEditImage(editable ? 0 : 1);
  SpeedEditListBox->SetEnabled(editable);
  MoveObjectRadioButton->SetEnabled(editable);
  MoveGroupRadioButton->SetEnabled(editable);
  ShowObjectSizeLabel->SetEnabled(editable);
  if (editable)
    ShowObjectSize(static_cast<int>(seat->Objects[obj].XSize), static_cast<int>(seat->Objects[obj].YSize));
  else
    ShowObjectSizeLabel->SetCaption("");
  // Kind 0 gives an arrow button its plain picture and enables it, kind 3 disables it.
  for (int size = 0; size < 2; ++size)
    for (int d = 0; d < 4; ++d) SetButtonGlyph(DirectionButton(size != 0, d), editable ? 0 : 3);
  ShapeComboBox->SetEnabled(!asYes && seat);
}

// A null Sender means a call from code, which must not mark the view as edited.
void TEditVRSeatingToolbarForm::ShapeComboBoxChange(TObject* Sender) {
  ShapeControls(Sender != nullptr);
}

void TEditVRSeatingToolbarForm::AsYesCheckBoxClick(TObject*) {
  if (AsYesCheckBox->Tag) return;
  GEVrsSeat* seat = CurrentSeat();
  if (!seat || !EditVRSeatingForm) return;
  const int obj = EditVRSeatingForm->SelectedObject;
  // The complement marks the object as following yes and keeps its own shape in the same field: 2
  // becomes -3, and a second click turns -3 back into 2. It works for shape 0 as well, which
  // becomes -1, where a minus sign would change nothing.
  seat->Objects[obj].Shape = static_cast<std::int8_t>(~seat->Objects[obj].Shape);
  ObjectFromSelection();
  ViewChanged();
}

// Called by the editor window after a resize. It renews only the widths and the size shown and
// writes nothing to the seat.
void TEditVRSeatingToolbarForm::RefreshObjectControls() {
  GEVrsSeat* seat = CurrentSeat();
  if (Updating || !seat || !EditVRSeatingForm) return;
  const vrsobject& o = seat->Objects[EditVRSeatingForm->SelectedObject];
  OnOutlineWidthShown = o.OnOutlineWidth;
  OffOutlineWidthShown = o.OffOutlineWidth;
  ShowOnOutlineListBox->Invalidate();
  ShowOffOutlineListBox->Invalidate();
  ShowObjectSize(static_cast<int>(o.XSize), static_cast<int>(o.YSize));
}

void TEditVRSeatingToolbarForm::ShowObjectSize(int width, int height) {
  ShowObjectSizeLabel->SetCaption(SizeText(width, height));
}

// A fill colour (outline false) or outline colour of the selected object,
// chosen from the colour of the button (or the preview's pen).
void TEditVRSeatingToolbarForm::PickObjectColour(TPanel* button, bool outline, bool on) {
  GEVrsSeat* seat = CurrentSeat();
  TColor c = outline ? (on ? onPen_ : offPen_) : button->Color();
  // A locked button shows the plain button colour and not the object's, so a click on it must not
  // start a choice.
  if (!seat || !button->Enabled() || !AskColour(c)) return;
  button->SetColor(c);
  vrsobject& o = seat->Objects[EditVRSeatingForm->SelectedObject];
  if (outline) {
    (on ? onPen_ : offPen_) = c;
    (on ? ShowOnOutlineListBox : ShowOffOutlineListBox)->Invalidate();
    (on ? o.OnOutlineColor : o.OffOutlineColor) = c;
  } else {
    (on ? o.OnColor : o.OffColor) = c;
  }
  ViewChanged();
}

void TEditVRSeatingToolbarForm::SelectOnColorButtonClick(TObject*) { PickObjectColour(SelectOnColorButton, false, true); }
void TEditVRSeatingToolbarForm::SelectOffColorButtonClick(TObject*) {
  PickObjectColour(SelectOffColorButton, false, false);
}
void TEditVRSeatingToolbarForm::OnOutlineColorButtonClick(TObject*) { PickObjectColour(OnOutlineColorButton, true, true); }
void TEditVRSeatingToolbarForm::OffOutlineColorButtonClick(TObject*) {
  PickObjectColour(OffOutlineColorButton, true, false);
}

// One step of an outline width; the up/down control's own position stays.
void TEditVRSeatingToolbarForm::StepOutlineWidth(bool on, TUpDownDirection direction) {
  GEVrsSeat* seat = CurrentSeat();
  if (!seat) return;
  const int obj = EditVRSeatingForm->SelectedObject;
  const std::int32_t width = on ? seat->Objects[obj].OnOutlineWidth : seat->Objects[obj].OffOutlineWidth;
  std::int32_t next = width;
  // A width grows by one at a time and stops at 0 on the way down, where nothing changes and the
  // view does not count as edited.
  if (direction == updUp) next = width + 1;
  else if (direction == updDown && width > 0) next = width - 1;
  if (next == width) return;
  const auto v = static_cast<std::uint32_t>(next);
  // The seat may refuse the width; what is shown then stays at the old value, in step with the
  // seat.
  if (!(on ? seat->SetOnOutlineWidth(obj, v) : seat->SetOffOutlineWidth(obj, v))) return;
  (on ? OnOutlineWidthShown : OffOutlineWidthShown) = next;
  (on ? ShowOnOutlineListBox : ShowOffOutlineListBox)->Invalidate();
  ViewChanged();
}

void TEditVRSeatingToolbarForm::OnOutlineSizeUpDownChangingEx(TObject*, bool& AllowChange, short,
                                                              TUpDownDirection Direction) {
  // Refused each time so that the control's own position and limits play no part: the width lives
  // in the seat, and only the direction of the click is used.
  AllowChange = false;
  StepOutlineWidth(true, Direction);
}

void TEditVRSeatingToolbarForm::OffOutlineSizeUpDownChangingEx(TObject*, bool& AllowChange, short,
                                                               TUpDownDirection Direction) {
  AllowChange = false;
  StepOutlineWidth(false, Direction);
}

void TEditVRSeatingToolbarForm::ShowOnOutlineListBoxDrawItem(TWinControl* Control, int, TRect Rect,
                                                             TOwnerDrawState) {
  auto* box = dynamic_cast<TListBox*>(Control);
  if (!box) return;
  // One handler paints both previews; whatever is not the on box is treated as the off box.
  const bool on = box == ShowOnOutlineListBox;
  const int shown = on ? OnOutlineWidthShown : OffOutlineWidthShown;
  TCanvas* c = box->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWindow);
  c->FillRect(Rect);
  // The line is never thicker than the box is high, while the number drawn over it is the true
  // width: 40 in a box 16 high gives a line of 16 and the text 40.
  const int pen = std::min(shown, static_cast<int>(Rect.Bottom));
  c->Pen()->SetColor(on ? onPen_ : offPen_);
  c->Pen()->SetWidth(std::max(1, pen));
  // Width 0 is drawn with a clear pen, because the pen width itself is kept at 1 or more and would
  // still leave a thin line.
  c->Pen()->SetStyle(pen == 0 ? psClear : psSolid);
  c->MoveTo(Rect.Left, Rect.Bottom / 2);
  c->LineTo(Rect.Right, Rect.Bottom / 2);
  c->Pen()->SetStyle(psSolid);
  const String text = IntToStr(shown);
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(box->Enabled() ? clWindowText : clGrayText);
  c->TextOut(Rect.Left + (Rect.Right - Rect.Left - c->TextWidth(text)) / 2,
             Rect.Top + (Rect.Bottom - Rect.Top - c->TextHeight(text)) / 2, text);
}

void TEditVRSeatingToolbarForm::AngleScSpinEditChange(TObject*) {
  // The seat spin box's Tag is set while another seat is being shown. The angle then changes
  // because the seat did, and must not be written back.
  if (SelectSeatScSpinEdit->Tag) return;
  GEVrsSeat* seat = CurrentSeat();
  if (!seat) return;
  long long v = static_cast<long long>(std::trunc(AngleScSpinEdit->GetValue()));
  // Brings the angle into 0 to 359 for the seat. 725 becomes 5; -30 becomes 330. The remainder of
  // a negative number is negative in C++, so 360 is added, and the second remainder turns the 360
  // that would come from -360 into 0.
  if (v >= 360) v %= 360;
  // A whole negative turn is 0, not 360.
  else if (v < 0) v = (v % 360 + 360) % 360;
  if (seat->SetAngle(EditVRSeatingForm->SelectedObject, static_cast<std::uint32_t>(v))) ViewChanged();
}

// ---------------------------------------------------------------- moving and sizing

TScRapidFireButton* TEditVRSeatingToolbarForm::DirectionButton(bool size, int direction) const {
  switch (direction) {
    case DirDown: return size ? SizeDownSpeedButton : PositionDownSpeedButton;
    case DirLeft: return size ? SizeLeftSpeedButton : PositionLeftSpeedButton;
    case DirUp: return size ? SizeUpSpeedButton : PositionUpSpeedButton;
    default: return size ? SizeRightSpeedButton : PositionRightSpeedButton;
  }
}

// Kinds 0 and 1 show the plain arrow, 2 the fast red one, and 3 disables the button and leaves its
// picture. A null button is ignored, because the mouse handlers pass on the result of a cast that
// may fail.
void TEditVRSeatingToolbarForm::SetButtonGlyph(TScRapidFireButton* button, int kind) {
  if (!button || kind < 0 || kind > 3) return;
  if (kind == 3) {
    button->SetEnabled(false);
    return;
  }
  TBitmap b;
  // The button's Tag is its direction and so its picture's index: for left, 1 plain and 5 fast.
  TheImageList->GetBitmap(static_cast<int>(button->Tag) + (kind == 2 ? 4 : 0), &b);
  button->SetGlyph(b);
  button->SetEnabled(true);
}

void TEditVRSeatingToolbarForm::SetSpeedEditImage(int image) {
  if (image != 0 && image != 1) return;
  SpeedEditImage = static_cast<BYTE>(image);
  SpeedEditListBox->Invalidate();
}

// Moves the selected object, or all four of the seat, by one pixel or by ten when fast.
void TEditVRSeatingToolbarForm::MoveObjects(int direction, bool fast) {
  GEVrsSeat* seat = CurrentSeat();
  if (!seat) return;
  const std::int32_t step = fast ? 10 : 1;
  // This range is empty: nothing moves if neither radio button is checked.
  int first = 0, last = -1;
  if (MoveObjectRadioButton->Checked()) first = last = EditVRSeatingForm->SelectedObject;
  else if (MoveGroupRadioButton->Checked()) first = 0, last = 3;
  for (int i = first; i <= last; ++i) {
    const vrsobject& o = seat->Objects[i];
    bool changed = false;
    switch (direction) {
      case DirDown: changed = seat->SetYPos(i, o.YPos + step); break;
      // Moves to the left and up stop at 0, for each object on its own: a fast step from 4 ends at
      // 0, while one at 30 in the same group goes to 20. The other way, the seat's setter decides
      // whether the place is taken.
      case DirLeft: changed = seat->SetXPos(i, std::max(0, o.XPos - step)); break;
      case DirUp: changed = seat->SetYPos(i, std::max(0, o.YPos - step)); break;
      case DirRight: changed = seat->SetXPos(i, o.XPos + step); break;
    }
    if (changed) ViewChanged();
  }
}

// Up and right make the object larger, down and left smaller.
void TEditVRSeatingToolbarForm::ResizeObject(int direction, bool fast) {
  GEVrsSeat* seat = CurrentSeat();
  if (!seat) return;
  const int obj = EditVRSeatingForm->SelectedObject;
  const vrsobject& o = seat->Objects[obj];
  const long long step = fast ? 10 : 1;
  const bool vertical = direction == DirDown || direction == DirUp;
  long long size = vertical ? o.YSize : o.XSize;
  size += direction == DirUp || direction == DirRight ? step : -step;
  if (size < 0) size = 0;
  // A step that would leave no size or pass the largest one is refused whole and not cut short: a
  // fast step down from 6 changes nothing.
  if (size == 0 || size > GEVrsSeat::MaxSize) return;
  const auto v = static_cast<std::uint32_t>(size);
  // A square keeps its sides equal.
  const bool square = std::abs(o.Shape) == 1 || o.Shape == ~1;
  bool changed;
  // The height is set only if the width was taken.
  if (square) changed = seat->SetXSize(obj, v) && seat->SetYSize(obj, v);
  else changed = vertical ? seat->SetYSize(obj, v) : seat->SetXSize(obj, v);
  if (!changed) return;
  ViewChanged();
  // The reference o still points to the seat's object, so this shows the sizes just stored.
  ShowObjectSize(static_cast<int>(o.XSize), static_cast<int>(o.YSize));
}

void TEditVRSeatingToolbarForm::PositionUpSpeedButtonMouseDown(TObject* Sender, TMouseButton, TShiftState Shift,
                                                               int, int) {
  // The click events that follow carry no shift state, so it is noted here and read by the
  // position and size click handlers.
  ShiftHeld = Shift.Contains(ssShift);
  SetButtonGlyph(dynamic_cast<TScRapidFireButton*>(Sender), ShiftHeld ? 2 : 1);
}

void TEditVRSeatingToolbarForm::PositionUpSpeedButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int) {
  SetButtonGlyph(dynamic_cast<TScRapidFireButton*>(Sender), 1);
}

// The button's Tag is the direction. ShiftHeld comes from the last mouse press or key press,
// whichever was later.
void TEditVRSeatingToolbarForm::PositionUpSpeedButtonClick(TObject* Sender) {
  if (auto* b = dynamic_cast<TControl*>(Sender)) MoveObjects(static_cast<int>(b->Tag), ShiftHeld != 0);
}

void TEditVRSeatingToolbarForm::SizeUpSpeedButtonClick(TObject* Sender) {
  if (auto* b = dynamic_cast<TControl*>(Sender)) ResizeObject(static_cast<int>(b->Tag), ShiftHeld != 0);
}

void TEditVRSeatingToolbarForm::SpeedEditListBoxDrawItem(TWinControl* Control, int, TRect Rect, TOwnerDrawState) {
  auto* box = dynamic_cast<TListBox*>(Control);
  if (!box) return;
  TCanvas* c = box->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWindow);
  c->FillRect(Rect);
  SpeedEditImageList->StretchDraw(c, Rect, SpeedEditImage);
}

// The arrow keys move the object; with Ctrl they size it, with Alt left and right turn it, and
// with Ctrl and Alt together up and down step through the seats. Shift makes each of these steps
// the big one.
void TEditVRSeatingToolbarForm::SpeedEditListBoxKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  ShiftHeld = Shift.Contains(ssShift);
  const bool ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt);
  // Keys press the arrow buttons, so that mouse and keyboard share one path to MoveObjects and
  // ResizeObject.
  auto click = [&](bool size, int direction) { DirectionButton(size, direction)->Click(); };
  auto angle = [&](int sign) {
    const double step = ShiftHeld ? AngleScSpinEdit->PageSize() : AngleScSpinEdit->Increment();
    AngleScSpinEdit->SetValue(AngleScSpinEdit->GetValue() + sign * step);
  };
  auto seat = [&](int sign) {
    // The change handler steps by the difference between the old and the new value, so the old one
    // is noted just before: up with Shift goes ten seats on, not to a number ten higher.
    PreviousSeatValue = SelectSeatScSpinEdit->GetIntValue();
    SelectSeatScSpinEdit->SetValue(PreviousSeatValue + sign * (ShiftHeld ? 10 : 1));
  };
  const int direction = Key == VkLeft ? DirLeft : Key == VkRight ? DirRight : Key == VkUp ? DirUp : Key == VkDown ? DirDown : -1;
  if (direction >= 0) {
    if (!ctrl && !alt) click(false, direction);
    else if (ctrl && !alt) click(true, direction);
    else if (alt && !ctrl) {
      if (direction == DirLeft) angle(+1);
      else if (direction == DirRight) angle(-1);
    } else {
      if (direction == DirUp) seat(+1);
      else if (direction == DirDown) seat(-1);
    }
    // Marks the key as used, so the list box does not act on the arrow itself.
    Key = 0;
    return;
  }
  switch (Key) {
    case 0x50: case 0x70: PresentObjectRadioButton->SetChecked(true); break;
    case 0x59: case 0x79: YesObjectRadioButton->SetChecked(true); break;
    case 0x4E: case 0x6E: NoObjectRadioButton->SetChecked(true); break;
    case 0x41: case 0x61: AbstainObjectRadioButton->SetChecked(true); break;
    default: break;
  }
}

// Copies the chosen properties of the chosen objects from the current seat to the others. Places
// are never copied, as that would lay all the seats on top of each other.
void TEditVRSeatingToolbarForm::SetAllSeatsBitBtnClick(TObject*) {
  TEditVRSeatingForm* editor = EditVRSeatingForm;
  GEVrsSeat* source = CurrentSeat();
  if (!editor || !source || !allDialog_) return;
  // ShowCopyToAll, when set, answers in place of the modal dialog; either way the choices are read
  // from the dialog's check boxes.
  const int result = ShowCopyToAll ? ShowCopyToAll(*allDialog_) : allDialog_->ShowModal();
  if (result != mrOk) return;
  TEditVRSAllForm& d = *allDialog_;
  for (auto& [number, seat] : editor->SeatMap) {
    if (seat == source) continue;
    // Asked for each seat in turn; any answer but yes passes over that seat only and goes on with
    // the next.
    if (d.PromptCheckBox->Checked() &&
        ShowMainMessage(Format(LoadStr(StrCopyToSeat).c_str(), static_cast<int>(number)), IconQuestion,
                        ButtonsYesNo, 0) != mrYes)
      continue;
    for (int i = 0; i < 4; ++i) {
      if (!d.ObjectCheckBox(i)->Checked()) continue;
      const vrsobject& s = source->Objects[i];
      vrsobject& o = seat->Objects[i];
      // The raw shape is copied, so an object that follows yes in the source follows the yes
      // object of its own seat in the copy.
      if (d.ShapeCheckBox->Checked()) seat->SetShape(i, s.Shape);
      if (d.SizeCheckBox->Checked()) {
        seat->SetXSize(i, s.XSize);
        seat->SetYSize(i, s.YSize);
      }
      if (d.AngleCheckBox->Checked()) seat->SetAngle(i, s.Angle);
      if (d.OnColorCheckBox->Checked()) o.OnColor = s.OnColor;
      if (d.OffColorCheckBox->Checked()) o.OffColor = s.OffColor;
      if (d.OnOutlineColorCheckBox->Checked()) o.OnOutlineColor = s.OnOutlineColor;
      if (d.OnOutlineWidthCheckBox->Checked()) seat->SetOnOutlineWidth(i, static_cast<std::uint32_t>(s.OnOutlineWidth));
      if (d.OffOutlineColorCheckBox->Checked()) o.OffOutlineColor = s.OffOutlineColor;
      if (d.OffOutlineWidthCheckBox->Checked())
        seat->SetOffOutlineWidth(i, static_cast<std::uint32_t>(s.OffOutlineWidth));
    }
  }
  ViewChanged();
}

// ---------------------------------------------------------------- seats

GEVrsSeat* TEditVRSeatingToolbarForm::DefaultPattern() {
  // The live seat is preferred, so edits made after it was chosen as default count too. Once its
  // view is gone the copy kept aside is used; null means that no default is chosen.
  return defaultSource_ ? defaultSource_ : DefaultSeat.get();
}

void TEditVRSeatingToolbarForm::SeatsFreed() {
  // The default seat outlives its view as its own copy, as it last was.
  if (defaultSource_ && DefaultSeat) *DefaultSeat = *defaultSource_;
  // The editor calls this before it deletes the seats. Without the reset DefaultPattern would go
  // on handing out a pointer to a deleted seat.
  defaultSource_ = nullptr;
}

// Shows the seat the caller has already put in CurrentSeat. The change handler moves by the
// difference from the previous value, so both are set alike: with 12 in each it stays where it is
// and only refreshes the controls.
void TEditVRSeatingToolbarForm::SetSeatSpin(int value) {
  PreviousSeatValue = value;
  if (SelectSeatScSpinEdit->GetIntValue() != value) SelectSeatScSpinEdit->SetValue(value);
  else SelectSeatScSpinEditChange(nullptr);
}

// Adds a seat and makes it current. False means that the number is in use, which the operator has
// been told, or that there is no editor window. Marking the view as edited is left to the caller.
bool TEditVRSeatingToolbarForm::AddSeat(std::uint32_t number, GEVrsSeat* pattern) {
  TEditVRSeatingForm* editor = EditVRSeatingForm;
  if (!editor) return false;
  auto seat = std::make_unique<GEVrsSeat>(editor->ThePaintBox->Canvas(), true);
  // The places are copied too, so the new seat lies over its pattern until it is moved.
  if (pattern) {
    for (int i = 0; i < 4; ++i) {
      const vrsobject& p = pattern->Objects[i];
      vrsobject& o = seat->Objects[i];
      seat->SetShape(i, p.Shape);
      seat->SetXSize(i, p.XSize);
      seat->SetYSize(i, p.YSize);
      seat->SetXPos(i, p.XPos);
      seat->SetYPos(i, p.YPos);
      seat->SetAngle(i, p.Angle);
      o.OnColor = p.OnColor;
      o.OffColor = p.OffColor;
      o.OnOutlineColor = p.OnOutlineColor;
      seat->SetOnOutlineWidth(i, static_cast<std::uint32_t>(p.OnOutlineWidth));
      o.OffOutlineColor = p.OffOutlineColor;
      seat->SetOffOutlineWidth(i, static_cast<std::uint32_t>(p.OffOutlineWidth));
      // The copy kept aside is drawn nowhere.
      if (pattern == DefaultSeat.get()) pattern->Objects[i].On = 0;
      else pattern->SetOn(i, false);
    }
  }
  seat->Drawable = 1;
  // The map holds plain pointers. The unique_ptr keeps ownership until the insertion is known to
  // have worked: a number already in the map leaves the map as it was, and the new seat is freed
  // on return.
  auto [it, inserted] = editor->SeatMap.emplace(number, seat.get());
  if (!inserted) {
    Ask(StrSeatExists, IconStop, ButtonsOK);
    return false;
  }
  seat.release();
  editor->CurrentSeat = it;
  SetSeatSpin(static_cast<int>(number));
  return true;
}

// Number 0 stands for the current seat. False means there was no such seat.
bool TEditVRSeatingToolbarForm::RemoveSeat(std::uint32_t number) {
  TEditVRSeatingForm* editor = EditVRSeatingForm;
  if (!editor) return false;
  auto it = number == 0 ? editor->CurrentSeat : editor->SeatMap.find(number);
  if (it == editor->SeatMap.end()) return false;
  GEVrsSeat* seat = it->second;
  // When the default seat itself is removed, the default and its kept copy go with it. The check
  // box's Tag keeps its click handler from acting on the change made here.
  if (seat == defaultSource_) {
    defaultSource_ = nullptr;
    DefaultSeat.reset();
    DefaultObjectCheckBox->Tag = 1;
    DefaultObjectCheckBox->SetChecked(false);
    DefaultObjectCheckBox->SetCaption(DefaultText);
    DefaultObjectCheckBox->Tag = 0;
  }
  // The current seat is kept unless it is the one removed.
  auto next = editor->CurrentSeat;
  // The neighbour has to be found before the erase makes the iterator useless. Of seats 1, 2 and
  // 3, removing 2 leads to 1 and removing 1 leads to 2; removing a seat that was alone gives the
  // end of the map, the mark for no seat.
  if (next == it) next = it == editor->SeatMap.begin() ? std::next(it) : std::prev(it);
  delete seat;
  editor->SeatMap.erase(it);
  editor->CurrentSeat = next;
  SetSeatSpin(next == editor->SeatMap.end() ? 0 : static_cast<int>(next->first));
  return true;
}

void TEditVRSeatingToolbarForm::AddSeatBitBtnClick(TObject* Sender) {
  for (;;) {
    String text;
    if (!AskLine(LoadStr(StrSeatNumberPrompt), text, 0)) return;
    const long number = LeadingNumber(text);
    // Text without a number reads as 0 and is refused here as well; 12a reads as 12.
    if (number < 1 || number > 500) {
      Ask(StrBadSeatNumber, IconStop, ButtonsOK);
      continue;
    }
    // The copy button takes the seat now selected as the pattern, the add button the default seat.
    // Either may be null, and the new seat then keeps the values it was made with.
    GEVrsSeat* pattern = Sender == CopySeatBitBtn ? CurrentSeat() : DefaultPattern();
    // If the number is taken, AddSeat has already said so, and the loop asks for another.
    if (AddSeat(static_cast<std::uint32_t>(number), pattern)) {
      ViewChanged();
      return;
    }
  }
}

void TEditVRSeatingToolbarForm::RemoveSeatBitBtnClick(TObject*) {
  TEditVRSeatingForm* editor = EditVRSeatingForm;
  if (!editor || editor->CurrentSeat == editor->SeatMap.end()) return;
  const int number = static_cast<int>(editor->CurrentSeat->first);
  if (ShowMainMessage(Format(LoadStr(StrRemoveSeat).c_str(), number), IconQuestion, ButtonsYesNo, 0) != mrYes)
    return;
  RemoveSeat(0);
  ViewChanged();
}

void TEditVRSeatingToolbarForm::SelectSeatScSpinEditChanging(TObject*, bool&) {
  // Notes the value before it changes; the change handler needs it to tell how many seats to step.
  PreviousSeatValue = SelectSeatScSpinEdit->GetIntValue();
}

// Turns a change of the number into a step along the existing seats, then shows the seat reached
// in all the seat and object controls.
void TEditVRSeatingToolbarForm::SelectSeatScSpinEditChange(TObject*) {
  TEditVRSeatingForm* editor = EditVRSeatingForm;
  if (!editor || SelectSeatScSpinEdit->Tag) return;
  // Keeps this handler from running again when it sets the box itself, and keeps
  // AngleScSpinEditChange from writing to the seat meanwhile. Every way out below has to clear it.
  SelectSeatScSpinEdit->Tag = 1;
  TControl* seatButtons[] = {CopySeatBitBtn, RemoveSeatBitBtn, SetAllSeatsBitBtn, VerifySeatsBitBtn,
                             PresentObjectRadioButton, YesObjectRadioButton, NoObjectRadioButton,
                             AbstainObjectRadioButton};
  // A view without seats has nothing to step to or edit: the number goes back, the seat controls
  // are locked, and the default seat is dropped.
  if (editor->SeatMap.empty()) {
    SelectSeatScSpinEdit->SetValue(PreviousSeatValue);
    ShowSeatRadioGroup->SetEnabled(false);
    SeatStateRadioGroup->SetEnabled(false);
    for (TControl* c : seatButtons) c->SetEnabled(false);
    ShapeComboBox->SetItemIndex(0);
    ShapeControls(false);
    ShapeComboBox->SetEnabled(false);
    DefaultObjectCheckBox->Tag = 1;
    DefaultObjectCheckBox->SetChecked(false);
    DefaultObjectCheckBox->SetCaption(DefaultText);
    DefaultObjectCheckBox->Tag = 0;
    DefaultObjectCheckBox->SetEnabled(false);
    DefaultSeat.reset();
    defaultSource_ = nullptr;
    editor->ShownSeat = 0;
    SelectSeatScSpinEdit->Tag = 0;
    return;
  }
  if (editor->CurrentSeat == editor->SeatMap.end()) editor->CurrentSeat = editor->SeatMap.begin();
  // The difference counts seats, not numbers. With seats 1, 2, 5 and 9 and 2 selected, one step up
  // gives 3, so n is 1, the seat reached is 5 and the box is set to 5. A step of ten from there
  // stops at 9.
  const long long n = SelectSeatScSpinEdit->GetIntValue() - static_cast<long long>(PreviousSeatValue);
  if (n != 0) {
    // The seat being left is switched off; the state chosen in the radio group is applied to the
    // new one below.
    for (int i = 0; i < 4; ++i) editor->CurrentSeat->second->SetOn(i, false);
    for (long long k = 0; k < n && std::next(editor->CurrentSeat) != editor->SeatMap.end(); ++k) ++editor->CurrentSeat;
    for (long long k = 0; k > n && editor->CurrentSeat != editor->SeatMap.begin(); --k) --editor->CurrentSeat;
  }
  GEVrsSeat* seat = editor->CurrentSeat->second;
  const int number = static_cast<int>(editor->CurrentSeat->first);
  SelectSeatScSpinEdit->SetValue(number);
  PreviousSeatValue = number;
  ShowSeatRadioGroup->SetEnabled(true);
  // Called by hand so that the seat shown alone follows the selection, and the next one so that
  // the new seat takes the chosen state.
  ShowSeatRadioGroupClick(nullptr);
  SeatStateRadioGroup->SetEnabled(true);
  SeatStateRadioGroupClick(nullptr);
  for (TControl* c : seatButtons) c->SetEnabled(true);
  DefaultObjectCheckBox->SetEnabled(true);
  DefaultObjectCheckBox->Tag = 1;
  DefaultObjectCheckBox->SetChecked(seat == defaultSource_);
  DefaultObjectCheckBox->Tag = 0;
  ShapeComboBox->SetEnabled(true);
  // Has to run while the Tag is still set, because showing the seat's angle changes the angle box.
  ObjectFromSelection();
  SelectSeatScSpinEdit->Tag = 0;
}

void TEditVRSeatingToolbarForm::ShowSeatRadioGroupClick(TObject*) {
  TEditVRSeatingForm* editor = EditVRSeatingForm;
  if (Updating || !editor) return;
  // The editor draws every seat when ShownSeat is 0, which is also used when there is no current
  // seat.
  const bool chosen = ShowSeatRadioGroup->ItemIndex() == 0 && editor->CurrentSeat != editor->SeatMap.end();
  editor->ShownSeat = chosen ? editor->CurrentSeat->first : 0;
  editor->ThePaintBox->Invalidate();
}

void TEditVRSeatingToolbarForm::SeatStateRadioGroupClick(TObject*) {
  GEVrsSeat* seat = CurrentSeat();
  if (Updating || !seat) return;
  const int state = SeatStateRadioGroup->ItemIndex();
  for (int i = 0; i < 4; ++i) {
    if (state == 2) {
      seat->SetBlink(i, true);
    } else {
      // Blinking is ended before the steady state is set, or the editor's timer would go on
      // redrawing the object in its own rhythm.
      seat->SetBlink(i, false);
      seat->SetOn(i, state == 1);
    }
  }
  EditVRSeatingForm->ThePaintBox->Invalidate();
}

void TEditVRSeatingToolbarForm::DefaultObjectCheckBoxClick(TObject*) {
  if (DefaultObjectCheckBox->Tag) return;
  TEditVRSeatingForm* editor = EditVRSeatingForm;
  GEVrsSeat* seat = CurrentSeat();
  if (DefaultObjectCheckBox->Checked() && seat) {
    // Both the seat and a copy of it are kept: the seat is the pattern while its view is open, and
    // SeatsFreed brings the copy up to date when the view goes.
    DefaultSeat = std::make_unique<GEVrsSeat>(*seat);
    defaultSource_ = seat;
    // The number shown is that of the chosen seat, as in (12) after the text.
    DefaultObjectCheckBox->SetCaption(DefaultText + " (" + IntToStr(editor->CurrentSeat->first) + ")");
  } else {
    DefaultObjectCheckBox->SetCaption(DefaultText);
    DefaultSeat.reset();
    defaultSource_ = nullptr;
  }
}

void TEditVRSeatingToolbarForm::VerifySeatsBitBtnClick(TObject*) {
  TEditVRSeatingForm* editor = EditVRSeatingForm;
  if (!editor || !DM1) return;
  SeatPlanEditorSeats* previous = DM1->SeatPlanEditor;
  // For the length of the check, the seats it adds or removes go to this window's view.
  DM1->SeatPlanEditor = verifyLink_.get();
  // The check gets its own map, since adding or removing seats through the link changes the
  // editor's map while the check runs. Only the map is copied: the seats in it are the same
  // objects and still belong to the editor.
  const TSeatMap copy = editor->SeatMap;
  DM1->VerifySeatViewList(copy);
  // A link that belonged to someone else is put back; if there was none, this window's link stays.
  DM1->SeatPlanEditor = previous == verifyLink_.get() || !previous ? verifyLink_.get() : previous;
}
