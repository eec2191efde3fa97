/*
 * Runs the hall display window of the console: a notebook whose pages show a welcome picture, the
 * speaker and reply queues, and a vote as time, table, bar graph, seat plan or summary. FormCreate
 * builds the table cells, loads five groups of looks from the settings, restores the window's
 * place, sets the texts and publishes the seat plan. The Read, Apply and Get methods pass each
 * look record between settings, controls and caller. Each Apply ends in RelayoutPanels, because
 * label positions depend on label sizes. The tables fetch their text through callbacks from row
 * buffers in MainForm, or from sample rows while Preview is set.
 */
#include "console/display.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "console/main.h"
#include "console/splash.h"
#include "controls/ec/ecmeter.h"
#include "controls/ec/ecregister.h"
#include "controls/ec/ectable.h"
#include "controls/ec/ectcell.h"
#include "engine/confcont.h"
#include "engine/regstri.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"

// The destructor resets this pointer only if it still refers to the form being destroyed, so a
// second instance does not clear the first one's entry.
TDisplayForm* DisplayForm = nullptr;
// LoadGreetingImage joins this directly to the file name, so a non-empty value must end with a
// path separator. While it is empty, the AppDir of MainForm takes its place.
String DisplayPictureFolder;

namespace {

constexpr int StrDisplayCaption = 3000;
constexpr int StrDisplayMatter = 3050, StrDisplayTime = 3051, StrDisplayYes = 3052, StrDisplayAbstain = 3053, StrDisplayNo = 3054;
constexpr int StrTimeToVote = 3100, StrTotalWeight = 3200;
// First of four consecutive string ids: SetTexts adds 0 to 3 and so reads 3350 to 3353. The
// strings must stay in the order of the vote table's columns 1 to 4, as VoteListTableGetCellData
// fills them.
constexpr int StrVoteHeadings = 3350;  // "Resultat", "Namn", "Organisation", "Funktion"
constexpr int StrSpeakers = 3420, StrReplies = 3422, StrNowSpeaks = 3424;
// First of three consecutive ids, 3451 to 3453, in the column order that ListCell uses. Both the
// speaker list and the reply list take their headings from here.
constexpr int StrListHeadings = 3451;  // "Namn", "Organisation", "Funktion"
constexpr int StrSummary = 3461;       // "Ja:", "Nej:", "Avstår:", "Frånvarande:"

constexpr int RowHeight = 20;
// Starting widths, with entry 0 for the row head column. MakeTableCells receives these arrays as
// bare pointers, so the number of entries must agree with the column count given beside them
// there. FormResize later replaces the widths; with automatic widths, column 0 keeps its 30
// pixels.
constexpr int ListWidths[4] = {30, 123, 150, 150};
constexpr int VoteWidths[5] = {30, 135, 123, 100, 100};
const char* const DefaultPicture = "DefWelc.bmp";

// The system's button face as the look values store it.
constexpr TColor ButtonFace = static_cast<TColor>(0x8000000F);
constexpr TColor Black = 0x000000, White = 0xFFFFFF;
const String Arial = "Arial";

// Binds the names used in the form resource to the members and handlers of the class, so a name
// here has to match the resource and not merely the C++ member. The table cells and the table
// callbacks are absent because MakeTableCells creates and connects them in code.
const TRegisterClass<TDisplayForm, TForm> regDisplay("TDisplayForm", {
    Field("DisplayNotebook", &TDisplayForm::DisplayNotebook),
    Field("SpeakerQueueHeaderPanel", &TDisplayForm::SpeakerQueueHeaderPanel),
    Field("MatterLabelCaption", &TDisplayForm::MatterLabelCaption),
    Field("MatterLabel", &TDisplayForm::MatterLabel),
    Field("QueueHeaderLabel1", &TDisplayForm::QueueHeaderLabel1),
    Field("NumberOfSpeakersInQueueLabel", &TDisplayForm::NumberOfSpeakersInQueueLabel),
    Field("QueueHeaderLabel2", &TDisplayForm::QueueHeaderLabel2),
    Field("NumberOfReplicatesLabel", &TDisplayForm::NumberOfReplicatesLabel),
    Field("SpeakerListTable", &TDisplayForm::SpeakerListTable),
    Field("ReplyListTable", &TDisplayForm::ReplyListTable),
    Field("SpeakerQueueFooterPanel", &TDisplayForm::SpeakerQueueFooterPanel),
    Field("NowSpeaksLabel", &TDisplayForm::NowSpeaksLabel),
    Field("CurrentSpeakersLabel", &TDisplayForm::CurrentSpeakersLabel),
    Field("VoteResultHeaderPanel1", &TDisplayForm::VoteResultHeaderPanel1),
    Field("VoteHeaderLabel5", &TDisplayForm::VoteHeaderLabel5),
    Field("VoteHeaderVoteMatterLabel", &TDisplayForm::VoteHeaderVoteMatterLabel),
    Field("VoteHeaderLabel6", &TDisplayForm::VoteHeaderLabel6),
    Field("VoteTimeLeftLabel", &TDisplayForm::VoteTimeLeftLabel),
    Field("VoteResultHeaderPanel2", &TDisplayForm::VoteResultHeaderPanel2),
    Field("VoteHeaderYesVoteDescription", &TDisplayForm::VoteHeaderYesVoteDescription),
    Field("VoteHeaderNoVoteDescription", &TDisplayForm::VoteHeaderNoVoteDescription),
    Field("YesVoteHeaderLabel", &TDisplayForm::YesVoteHeaderLabel),
    Field("VoteHeaderYesVoteWeightLabel", &TDisplayForm::VoteHeaderYesVoteWeightLabel),
    Field("AbstainVoteHeaderLabel", &TDisplayForm::AbstainVoteHeaderLabel),
    Field("VoteHeaderAbstainVoteWeightLabel", &TDisplayForm::VoteHeaderAbstainVoteWeightLabel),
    Field("NoVoteHeaderLabel", &TDisplayForm::NoVoteHeaderLabel),
    Field("VoteHeaderNoVoteWeightLabel", &TDisplayForm::VoteHeaderNoVoteWeightLabel),
    Field("VoteNotebook", &TDisplayForm::VoteNotebook),
    Field("VoteListTable", &TDisplayForm::VoteListTable),
    Field("BarGraphVotePanel", &TDisplayForm::BarGraphVotePanel),
    Field("YesVoteEcMeter", &TDisplayForm::YesVoteEcMeter),
    Field("AbstainVoteEcMeter", &TDisplayForm::AbstainVoteEcMeter),
    Field("NoVoteEcMeter", &TDisplayForm::NoVoteEcMeter),
    Field("TotalVoteWeightLabelHeader", &TDisplayForm::TotalVoteWeightLabelHeader),
    Field("TotalVoteWeightLabel", &TDisplayForm::TotalVoteWeightLabel),
    Field("Panel5", &TDisplayForm::Panel5),
    Field("VoteResultSeatingPaintBox", &TDisplayForm::VoteResultSeatingPaintBox),
    Field("ShowVoteTimePanel", &TDisplayForm::ShowVoteTimePanel),
    Field("VoteShowTimeCaptionLabel", &TDisplayForm::VoteShowTimeCaptionLabel),
    Field("VoteShowTimeTimeLabel", &TDisplayForm::VoteShowTimeTimeLabel),
    Field("WelcomePanel", &TDisplayForm::WelcomePanel),
    Field("GreetingsImage", &TDisplayForm::GreetingsImage),
    Field("WelcomeLabel", &TDisplayForm::WelcomeLabel),
    Field("SummaryVoteResultPanel", &TDisplayForm::SummaryVoteResultPanel),
    Field("SummaryYesVoteCaption", &TDisplayForm::SummaryYesVoteCaption),
    Field("SummaryYesVoteResult", &TDisplayForm::SummaryYesVoteResult),
    Field("SummaryNoVoteCaption", &TDisplayForm::SummaryNoVoteCaption),
    Field("SummaryNoVoteResult", &TDisplayForm::SummaryNoVoteResult),
    Field("SummaryAbstainVoteCaption", &TDisplayForm::SummaryAbstainVoteCaption),
    Field("SummaryAbstainVoteResult", &TDisplayForm::SummaryAbstainVoteResult),
    Field("SummaryAbsentVoteCaption", &TDisplayForm::SummaryAbsentVoteCaption),
    Field("SummaryAbsentVoteResult", &TDisplayForm::SummaryAbsentVoteResult),
    Handler("FormCreate", &TDisplayForm::FormCreate),
    Handler("FormShow", &TDisplayForm::FormShow),
    Handler("FormHide", &TDisplayForm::FormHide),
    Handler("FormClose", &TDisplayForm::FormClose),
    Handler("FormDestroy", &TDisplayForm::FormDestroy),
    Handler("FormResize", &TDisplayForm::FormResize),
    Handler("DisplayNotebookPageChanged", &TDisplayForm::DisplayNotebookPageChanged),
    Handler("VoteResultSeatingPaintBoxPaint", &TDisplayForm::VoteResultSeatingPaintBoxPaint),
    Handler("BarGraphVotePanelResize", &TDisplayForm::BarGraphVotePanelResize),
    Handler("ShowVoteTimePanelResize", &TDisplayForm::ShowVoteTimePanelResize),
    Handler("VoteResultHeaderPanel1Resize", &TDisplayForm::VoteResultHeaderPanel1Resize),
    Handler("VoteResultHeaderPanel2Resize", &TDisplayForm::VoteResultHeaderPanel2Resize),
    Handler("SpeakerQueueHeaderPanelResize", &TDisplayForm::SpeakerQueueHeaderPanelResize),
    Handler("WelcomePanelResize", &TDisplayForm::WelcomePanelResize),
    Handler("SummaryVoteResultPanelResize", &TDisplayForm::SummaryVoteResultPanelResize),
});

// The record shown in row r (from 1) of a buffer; none beyond its end.
const showdelegateintable* RowOf(const std::vector<showdelegateintable>* rows, int r) {
  // Row 0 is the heading row and has no record. With three records, r = 3 gives index 2 and r = 4
  // gives null. The test for r < 1 must precede the indexing, since r - 1 would otherwise turn
  // into a huge unsigned index. The result points into the vector, so it goes stale when the
  // vector reallocates.
  if (!rows || r < 1 || static_cast<std::size_t>(r) > rows->size()) return nullptr;
  return &(*rows)[static_cast<std::size_t>(r - 1)];
}

// SetStyle replaces the whole style set, so any italic or underline from the form design is
// dropped here and in SetFontFace.
void SetFontLook(TFont* font, TColor colour, const String& name, bool bold) {
  font->SetColor(colour);
  font->SetName(name);
  font->SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
}
// Leaves the colour alone, for the places where the colour comes from another setting than the
// typeface, such as the yes, no and abstain captions.
void SetFontFace(TFont* font, const String& name, bool bold) {
  font->SetName(name);
  font->SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
}
bool IsBold(const TFont* font) { return font->Style().Contains(fsBold); }

// Writes each field of an apply with flag 0 just before it is shown.
struct LookStore {
  // True when the Apply method got preview 0. Each Apply method builds one of these and sends its
  // values through it, so showing and storing share a single path.
  bool store;
  void Colour(const String& name, TColor v) const {
    // Without a settings store nothing is written, but the caller still shows the value, so looks
    // can be changed for the session.
    if (store && SettingsRegistry) SettingsRegistry->WriteInteger(name, v);
  }
  void Text(const String& name, const String& v) const {
    if (store && SettingsRegistry) SettingsRegistry->WriteString(name, v);
  }
  void Flag(const String& name, bool v) const {
    if (store && SettingsRegistry) SettingsRegistry->WriteBool(name, v);
  }
};

// Cuts toward zero and does not round: 139.5 gives 139 and -1.5 gives -1. The layout methods rely
// on this for whole pixel positions.
int Truncated(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

// Lets code that knows only the VoteSeatPlan interface switch the symbols of this form's seats. It
// keeps no data of its own and reads VoterSeats anew on each call, so a plan loaded or cleared
// later is seen at once.
class TDisplayForm::SeatPlanLink : public VoteSeatPlan {
public:
  explicit SeatPlanLink(TDisplayForm& f) : form(f) {}
  std::size_t SeatCount() const override { return form.VoterSeats.size(); }
  // A voter number can lie beyond the vector or have a null entry in it. Both mean that the voter
  // has no seat in the plan, and the range test must come first to keep the index valid.
  bool HasSeat(std::size_t voter) const override {
    return voter < form.VoterSeats.size() && form.VoterSeats[voter];
  }
  // A voter without a seat is silently ignored, so callers can report votes without asking HasSeat
  // beforehand.
  void SetOn(std::size_t voter, int symbol, bool on) override {
    if (HasSeat(voter)) form.VoterSeats[voter]->SetOn(symbol, on);
  }
  void SetBlink(std::size_t voter, int symbol, bool on) override {
    if (HasSeat(voter)) form.VoterSeats[voter]->SetBlink(symbol, on);
  }

private:
  // A plain reference to the owning form. The link must not be used after the form is gone, which
  // is why the destructor withdraws it from LoadedVoteSeatPlan.
  TDisplayForm& form;
};

// The link stores just a reference, so it can be made before the form has any controls.
// RegisterEcLibrary must precede ReadComponentRes, because reading the resource creates the
// controls by class name and the table and meter classes have to be known by then.
TDisplayForm::TDisplayForm(TComponent* AOwner) : TForm(AOwner), seatPlan_(std::make_unique<SeatPlanLink>(*this)) {
  RegisterEcLibrary();
  ReadComponentRes(this);
}

TDisplayForm::~TDisplayForm() {
  // Comes first, while the controls and members of this class still exist, so that handlers run by
  // it can still use them.
  BeforeDestruction();
  // The children outlive this part of the window while they are taken down:
  // their events must not reach it.
  for (TControl* c : std::initializer_list<TControl*>{SpeakerQueueHeaderPanel, SpeakerQueueFooterPanel,
                                                      VoteResultHeaderPanel1, VoteResultHeaderPanel2,
                                                      BarGraphVotePanel, ShowVoteTimePanel, WelcomePanel,
                                                      SummaryVoteResultPanel})
    if (c) c->OnResize = nullptr;
  // A page change during the teardown would otherwise run FormResize, which works on the tables
  // and the seat plan.
  if (DisplayNotebook) DisplayNotebook->OnPageChanged = nullptr;
  if (VoteResultSeatingPaintBox) VoteResultSeatingPaintBox->OnPaint = nullptr;
  for (TEcTable* t : {SpeakerListTable, ReplyListTable, VoteListTable}) {
    if (!t) continue;
    // The callbacks installed by MakeTableCells capture this form. Left in place, a table that
    // asks for cell data while it is being destroyed would call into members that no longer exist.
    t->OnGetCellData = nullptr;
    t->OnResizeColumn = nullptr;
  }
  // The comparison keeps a plan published by another form instance. Without the reset, users of
  // the global would follow a pointer into freed memory.
  if (LoadedVoteSeatPlan == seatPlan_.get()) LoadedVoteSeatPlan = nullptr;
  if (DisplayForm == this) DisplayForm = nullptr;
}

// ---------------------------------------------------------------- creation

void TDisplayForm::MakeTableCells() {
  // One entry per table. The head, rowHead and text fields are references to the form's own
  // pointer members, so the cells created in the loop land directly in those members, where the
  // Apply methods look for them.
  struct Table {
    TEcTable* table;
    TEcTCColHead*& head;
    TEcTCRowHead*& rowHead;
    TEcTCString*& text;
    const char* name;
    const int* widths;
    int columns;
  } tables[] = {
      {SpeakerListTable, SpeakerListTableColHead, SpeakerListTableRowHead, SpeakerListTableString,
       "SpeakerListTable", ListWidths, 4},
      {ReplyListTable, ReplyListTableColHead, ReplyListTableRowHead, ReplyListTableString, "ReplyListTable",
       ListWidths, 4},
      {VoteListTable, VoteListTableColHead, VoteListTableRowHead, VoteListTableString, "VoteListTable",
       VoteWidths, 5},
  };
  for (Table& t : tables) {
    TEcTable* grid = t.table;
    grid->Rows()->SetDefHeight(RowHeight);
    // The hall sees no cursor: no frame marks the active cell.
    grid->GridPenSet()->CellWhenFocused()->SetEffect(geNone);
    grid->GridPenSet()->CellWhenUnfocused()->SetEffect(geNone);
    grid->SetColCount(t.columns);
    // The widths cover columns 0 to columns - 1, after the count has been set. A columns value
    // larger than the width array would read past its end.
    for (int c = 0; c < t.columns; ++c) grid->Columns()->SetWidth(c, t.widths[c]);
    // Each cell gets the form as its owner and is freed together with it, so the destructor does
    // not delete the cells itself.
    t.head = new TEcTCColHead(this);
    t.head->SetName(String(t.name) + "ColHead");
    t.head->SetShowLetters(false);
    t.head->SetAdjust(otaCenter);
    t.rowHead = new TEcTCRowHead(this);
    t.rowHead->SetName(String(t.name) + "RowHead");
    t.rowHead->SetShowActiveRow(true);
    t.text = new TEcTCString(this);
    t.text->SetName(String(t.name) + "String");
    // The text cells take the data pointer as a zero-terminated character string. This has to
    // agree with the char pointers that ListCell and VoteListTableGetCellData hand out.
    t.text->SetUseASCIIZStrings(true);
    grid->SetLockedRowsCell(t.head);
    // Column 0 draws row heads, the locked row draws headings, and the columns from 1 on draw
    // text. The cell data methods therefore deliver text just for rows and columns from 1 upwards.
    grid->Columns()->SetDefaultCell(0, t.rowHead);
    for (int c = 1; c < t.columns; ++c) grid->Columns()->SetDefaultCell(c, t.text);
  }
  // The adapters drop the purpose argument, so the tables get the same pointer whatever they need
  // the data for.
  SpeakerListTable->OnGetCellData = [this](TObject* s, int r, int c, void*& d, TEcCellDataPurpose) {
    SpeakerListTableGetCellData(s, r, c, d);
  };
  ReplyListTable->OnGetCellData = [this](TObject* s, int r, int c, void*& d, TEcCellDataPurpose) {
    ReplyListTableGetCellData(s, r, c, d);
  };
  VoteListTable->OnGetCellData = [this](TObject* s, int r, int c, void*& d, TEcCellDataPurpose) {
    VoteListTableGetCellData(s, r, c, d);
  };
  // The two lists can run with stored column widths and therefore save them on a change. The vote
  // table gets no such handler, as FormResize gives it automatic widths each time.
  SpeakerListTable->OnResizeColumn = [this](TObject* s, int c, int w) { SpeakerListTableResizeColumn(s, c, w); };
  ReplyListTable->OnResizeColumn = [this](TObject* s, int c, int w) { ReplyListTableResizeColumn(s, c, w); };
}

void TDisplayForm::FormCreate(TObject*) {
  // Must run before the looks are applied: the Apply methods use the cell objects without a null
  // check.
  MakeTableCells();
  // 1.
  Preview = false;
  // 2.
  {
    // The pattern for the five groups of looks is to read the record, then apply it with preview
    // 1. A value other than 0 shows the look without writing it back, so defaults used for missing
    // settings are not stored merely by starting.
    speakerlistproperty p;
    ReadSpeakerListProperty(p);
    ApplySpeakerListProperty(1, p);
  }
  {
    voteheaderproperty p;
    ReadVoteHeaderProperty(p);
    ApplyVoteHeaderProperty(1, p);
  }
  {
    votetimeproperty p;
    ReadVoteTimeProperty(p);
    ApplyVoteTimeProperty(1, p);
  }
  {
    welcomeproperty p;
    ReadWelcomeProperty(p);
    ApplyWelcomeProperty(1, p);
  }
  {
    votesummaryproperty p;
    ReadVoteSummaryProperty(p);
    ApplyVoteSummaryProperty(1, p);
  }
  // 3.
  using namespace regstri;
  // The current size and position serve as defaults, so a first start keeps the design's geometry.
  // StoreGeometry writes these same four names.
  SetWidth(ReadRegistryInteger(DisplayFormWidth, Width()));
  SetHeight(ReadRegistryInteger(DisplayFormHeight, Height()));
  SetLeft(ReadRegistryInteger(DisplayFormLeft, Left()));
  SetTop(ReadRegistryInteger(DisplayFormTop, Top()));
  // Needs the final size and position, so it follows the four setters. It corrects a place stored
  // while the screens were arranged differently.
  PlaceOnScreen();
  // 4.
  for (TEcTable* t : {SpeakerListTable, ReplyListTable}) {
    // The limit counts the heading row, leaving row 0 and row 1. Row 1 is then hidden, so an empty
    // list shows its headings and no blank line.
    t->SetRowLimit(2);
    t->Rows()->SetRowHidden(1, true);
  }
  // 5.
  DisplayNotebook->SetPageIndex(WelcomePage);
  // 6.
  SetTexts();
  // 7.
  BackgroundBitmap.reset();
  BackgroundMetafile.reset();
  // From here on, vote code can reach the seats through the global. The link is published after
  // the tables and looks are in place, and the destructor takes it back.
  LoadedVoteSeatPlan = seatPlan_.get();
  // 8.
  AdvanceStartupProgress();
  // 9.
  if (MainForm && MainForm->DisplayFormShown && !MainForm->OnlyShowMainDisplayDuringVote) Show();
}

void TDisplayForm::SetTexts() {
  SetCaption(LoadStr(StrDisplayCaption));
  VoteHeaderLabel5->SetCaption(LoadStr(StrDisplayMatter));
  VoteHeaderLabel6->SetCaption(LoadStr(StrDisplayTime));
  // A label's width can change with its caption, and neighbouring labels are placed by that width.
  // Each group of captions is therefore followed by the layout method of its panel; the null
  // sender is not used.
  VoteResultHeaderPanel1Resize(nullptr);
  NoVoteHeaderLabel->SetCaption(LoadStr(StrDisplayNo));
  AbstainVoteHeaderLabel->SetCaption(LoadStr(StrDisplayAbstain));
  YesVoteHeaderLabel->SetCaption(LoadStr(StrDisplayYes));
  VoteResultHeaderPanel2Resize(nullptr);
  SummaryYesVoteCaption->SetCaption(LoadStr(StrSummary));
  SummaryNoVoteCaption->SetCaption(LoadStr(StrSummary + 1));
  SummaryAbstainVoteCaption->SetCaption(LoadStr(StrSummary + 2));
  SummaryAbsentVoteCaption->SetCaption(LoadStr(StrSummary + 3));
  SummaryVoteResultPanelResize(nullptr);
  VoteShowTimeCaptionLabel->SetCaption(LoadStr(StrTimeToVote));
  ShowVoteTimePanelResize(nullptr);
  TotalVoteWeightLabelHeader->SetCaption(LoadStr(StrTotalWeight));
  BarGraphVotePanelResize(nullptr);
  {
    TStringList headings;
    // Headings are matched to columns by index. The blank first entry belongs to the row head
    // column and shifts the loaded texts to columns 1 to 4.
    headings.Add(String());
    for (int i = 0; i < 4; ++i) headings.Add(LoadStr(StrVoteHeadings + i));
    VoteListTableColHead->SetHeadings(headings);
  }
  QueueHeaderLabel1->SetCaption(LoadStr(StrSpeakers));
  QueueHeaderLabel2->SetCaption(LoadStr(StrReplies));
  NowSpeaksLabel->SetCaption(LoadStr(StrNowSpeaks));
  CurrentSpeakersLabel->SetCaption(String());
  MatterLabelCaption->SetCaption(LoadStr(StrDisplayMatter));
  MatterLabel->SetCaption(String());
  SpeakerQueueHeaderPanelResize(nullptr);
  // This list has the same blank entry for column 0 and serves both the speaker and the reply
  // table, which share one column layout.
  TStringList headings;
  headings.Add(String());
  for (int i = 0; i < 3; ++i) headings.Add(LoadStr(StrListHeadings + i));
  SpeakerListTableColHead->SetHeadings(headings);
  ReplyListTableColHead->SetHeadings(headings);
  // The design's placeholder texts are no text of the meeting.
  for (TLabel* l : {NumberOfSpeakersInQueueLabel, NumberOfReplicatesLabel, VoteHeaderVoteMatterLabel,
                    VoteTimeLeftLabel, VoteHeaderYesVoteDescription, VoteHeaderNoVoteDescription,
                    VoteHeaderYesVoteWeightLabel, VoteHeaderAbstainVoteWeightLabel, VoteHeaderNoVoteWeightLabel,
                    TotalVoteWeightLabel, VoteShowTimeTimeLabel, WelcomeLabel, SummaryYesVoteResult,
                    SummaryNoVoteResult, SummaryAbstainVoteResult, SummaryAbsentVoteResult})
    l->SetCaption(String());
  // Has to follow the loop above, which also blanks these two counters. In the reverse order both
  // would start empty instead of at 0.
  NumberOfSpeakersInQueueLabel->SetCaption("0");
  NumberOfReplicatesLabel->SetCaption("0");
}

// A rectangle stored on a screen that is gone comes back on the nearest one.
void TDisplayForm::PlaceOnScreen() {
  // Leaves the window where it is when there is no monitor to measure against. Past this point at
  // least one monitor exists, so a target can be found below.
  if (!Screen || Screen->MonitorCount() == 0) return;
  // The window as the screen shows it: judged by the frame the layer counts,
  // a window left at a screen's top edge came back a few pixels lower.
  const TRect r = ScreenRect();
  // Stays -1 when the window overlaps no work area at all, which selects the nearest-screen search
  // further down.
  int best = -1;
  long long bestArea = 0;
  for (int i = 0; i < Screen->MonitorCount(); ++i) {
    const TRect a = Screen->Monitors(i).WorkareaRect;
    const long long w = std::min(r.Right, a.Right) - std::max(r.Left, a.Left);
    const long long h = std::min(r.Bottom, a.Bottom) - std::max(r.Top, a.Top);
    // Disjoint rectangles give a negative width or height. Both signs must be tested, as the
    // product of two negative values would look like a real area. A window of 400 by 300 fully
    // inside a work area scores 120000, and the largest score wins.
    if (w > 0 && h > 0 && w * h > bestArea) {
      bestArea = w * h;
      best = i;
    }
  }
  // Enough of the caption to take hold of is on a screen: leave it.
  if (best >= 0) {
    const TRect a = Screen->Monitors(best).WorkareaRect;
    // The top edge must lie inside the work area and more than 20 pixels above its bottom, with
    // more than 40 pixels reachable sideways. On a work area from 0 to 1920, a window with Left
    // 1870 may stay, while Left 1890 fails the test 1890 < 1880 and is moved.
    if (r.Top >= a.Top && r.Top < a.Bottom - 20 && r.Right > a.Left + 40 && r.Left < a.Right - 40) return;
  }
  int target = best;
  if (target < 0) {
    // The nearest screen by the distance of the centres.
    long long nearest = LLONG_MAX;
    // Squared distances are enough for a comparison, so no root is needed. They are summed as long
    // long, which keeps far-off stored coordinates from overflowing the squares.
    const long long cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    for (int i = 0; i < Screen->MonitorCount(); ++i) {
      const TRect a = Screen->Monitors(i).WorkareaRect;
      const long long dx = cx - (a.Left + a.Right) / 2, dy = cy - (a.Top + a.Bottom) / 2;
      if (dx * dx + dy * dy < nearest) {
        nearest = dx * dx + dy * dy;
        target = i;
      }
    }
  }
  // Reached with the screen of largest overlap when too little of the caption is visible, or with
  // the nearest screen when there is no overlap.
  KeepWithin(Screen->Monitors(target).WorkareaRect);
}

// ---------------------------------------------------------------- showing and hiding

void TDisplayForm::FormShow(TObject*) {
  // The value 1 means that replies are not used. A missing ConfController counts as replies in
  // use, so the reply heading and counter are then shown.
  const bool noReplies = ConfController && ConfController->GetReplyFunction() == 1;
  if (noReplies) {
    ReplyListTable->SetVisible(false);
    QueueHeaderLabel2->SetVisible(false);
    NumberOfReplicatesLabel->SetVisible(false);
  } else {
    // The heading and the counter appear whenever replies are in use, while the reply list also
    // needs ShowReplyList from MainForm. FormResize looks at the list's visibility to decide
    // whether the speaker list gets half the width or all of it.
    QueueHeaderLabel2->SetVisible(true);
    NumberOfReplicatesLabel->SetVisible(true);
    ReplyListTable->SetVisible(MainForm && MainForm->ShowReplyList);
  }
  // Ends both lists 4 pixels above the footer, by the same formula that FormResize uses.
  for (TEcTable* t : {SpeakerListTable, ReplyListTable})
    t->SetHeight(SpeakerQueueFooterPanel->Top() - t->Top() - 4);
}

// Called on hiding and again on destruction, so the last place is kept whichever way the window
// goes. Without a settings store it does nothing.
void TDisplayForm::StoreGeometry() {
  if (!SettingsRegistry) return;
  using namespace regstri;
  SettingsRegistry->WriteInteger(DisplayFormLeft, Left());
  SettingsRegistry->WriteInteger(DisplayFormTop, Top());
  SettingsRegistry->WriteInteger(DisplayFormWidth, Width());
  SettingsRegistry->WriteInteger(DisplayFormHeight, Height());
}

void TDisplayForm::FormHide(TObject*) {
  StoreGeometry();
  // A hide that happens while the main form is closing does not clear the flag, so it still tells
  // whether the display was open. Otherwise the user's hiding of the window is recorded here.
  if (MainForm && !MainForm->Closing) MainForm->DisplayFormShown = 0;
}

void TDisplayForm::FormClose(TObject*, TCloseAction& Action) {
  if (MainForm) MainForm->UserInformationMenu->SetChecked(false);
  // Closing merely hides the window. The form, its loaded seat plan and its texts stay alive and
  // can be shown again.
  Action = caHide;
}

void TDisplayForm::FormDestroy(TObject*) {
  // A window moved and left open at the end comes back where it was.
  StoreGeometry();
  // The seats belong to the vote window, which frees them when it closes.
  SeatMap.clear();
  // These pointers are dropped without a delete, like those in SeatMap. ClearSeatPlan is the
  // method that really deletes the seats.
  VoterSeats.clear();
}

// ---------------------------------------------------------------- tables

namespace {
// A list table's cell: name, organisation, function of the row's record.
void ListCell(const std::vector<showdelegateintable>* rows, int RowNum, int ColNum, void*& Data) {
  // Null is the answer for the heading row, for the row head column and for rows past the end of
  // the buffer, so the early exits below need no further handling.
  Data = nullptr;
  const showdelegateintable* row = RowOf(rows, RowNum);
  if (!row) return;
  // Hands out the record's own text rather than a copy. The row buffer must therefore stay
  // unchanged for as long as the table uses the pointer.
  if (ColNum == 1) Data = const_cast<char*>(row->Name);
  else if (ColNum == 2) Data = const_cast<char*>(row->Organisation);
  else if (ColNum == 3) Data = const_cast<char*>(row->Function);
}
}  // namespace

void TDisplayForm::SpeakerListTableGetCellData(TObject*, int RowNum, int ColNum, void*& Data) {
  const std::vector<showdelegateintable>* rows = nullptr;
  // Preview takes precedence over live data, so sample rows are shown even during a meeting. With
  // neither sample rows nor a main form the pointer stays null, and RowOf turns that into an empty
  // cell. In live mode SpeakerRowsShown selects one of two buffers, where a value other than 0
  // means the second.
  if (Preview) rows = SampleRows;
  else if (MainForm) rows = MainForm->SpeakerRows[MainForm->SpeakerRowsShown != 0 ? 1 : 0].get();
  ListCell(rows, RowNum, ColNum, Data);
}

void TDisplayForm::ReplyListTableGetCellData(TObject*, int RowNum, int ColNum, void*& Data) {
  const std::vector<showdelegateintable>* rows = nullptr;
  // Uses the same sample rows as the speaker list while previewing. In live mode the reply list
  // has its own pair of buffers and its own selector, so the two lists can switch independently.
  if (Preview) rows = SampleRows;
  else if (MainForm) rows = MainForm->ReplyRows[MainForm->ReplyRowsShown != 0 ? 1 : 0].get();
  ListCell(rows, RowNum, ColNum, Data);
}

void TDisplayForm::VoteListTableGetCellData(TObject*, int RowNum, int ColNum, void*& Data) {
  Data = nullptr;
  if (RowNum < 1) return;
  const std::vector<showdelegateintable>* rows = nullptr;
  // The vote table has separate sample rows. Its live buffers are vectors held by value in
  // MainForm, hence the address taken below instead of a get call.
  if (Preview) rows = SampleVoteRows;
  else if (MainForm) rows = &MainForm->VoteRows[MainForm->VoteRowsShown != 0 ? 1 : 0];
  const showdelegateintable* row = RowOf(rows, RowNum);
  if (!row) return;
  // The vote result occupies column 1, which moves name, organisation and function one column to
  // the right compared with ListCell. The order must follow StrVoteHeadings.
  if (ColNum == 1) Data = const_cast<char*>(row->VoteText);
  else if (ColNum == 2) Data = const_cast<char*>(row->Name);
  else if (ColNum == 3) Data = const_cast<char*>(row->Organisation);
  else if (ColNum == 4) Data = const_cast<char*>(row->Function);
}

// ---------------------------------------------------------------- pages

void TDisplayForm::DisplayNotebookPageChanged(TObject*) { FormResize(this); }

// Two notebooks are involved: the outer one selects the page and VoteNotebook selects the view
// inside the vote result page. Table, bar graph and seats need both. An unknown mode changes no
// page, but the layout below still runs.
void TDisplayForm::SetVoteDisplay(BYTE mode) {
  switch (mode) {
    case ShowTable:
      DisplayNotebook->SetPageIndex(VoteResultPage);
      VoteNotebook->SetPageIndex(VoteResultTablePage);
      break;
    case ShowBarGraph:
      DisplayNotebook->SetPageIndex(VoteResultPage);
      VoteNotebook->SetPageIndex(VoteResultBarGraphPage);
      break;
    // Time and summary are pages of the outer notebook, so the view last chosen in VoteNotebook is
    // left as it was.
    case ShowTime: DisplayNotebook->SetPageIndex(VoteResultTimePage); break;
    case ShowSummary: DisplayNotebook->SetPageIndex(VoteResultSummaryPage); break;
    case ShowSeats:
      DisplayNotebook->SetPageIndex(VoteResultPage);
      VoteNotebook->SetPageIndex(VoteResultGraphicPage);
      break;
    default: break;
  }
  // The notebook raises no change for the page it already shows; the vote
  // sub-page may have changed all the same.
  FormResize(this);
}

void TDisplayForm::LoadGreetingImage(bool welcome) {
  // The condition reads as (folder empty and MainForm present), since && binds tighter than the
  // conditional operator. Without a main form the folder stays empty and the default picture is
  // looked up by its bare name.
  const String folder = DisplayPictureFolder.empty() && MainForm ? MainForm->AppDir : DisplayPictureFolder;
  String path = folder + DefaultPicture;
  bool transparent = true;
  GreetingsImage->SetTransparent(true);
  // A configured picture replaces the whole path, so its setting must hold a full path and gets no
  // folder put in front. With no picture configured for the requested greeting, the default
  // picture is kept and shown as transparent.
  if (welcome && !WelcomeImagePath.empty()) {
    path = WelcomeImagePath;
    transparent = WelcomeImageTransparent;
  } else if (!welcome && !GoodbyeImagePath.empty()) {
    path = GoodbyeImagePath;
    transparent = GoodbyeImageTransparent;
  }
  // Read aside first: a picture that cannot be read leaves the one shown.
  TPicture picture;
  picture.LoadFromFile(path);
  GreetingsImage->SetTransparent(transparent);
  GreetingsImage->SetPicture(picture);
  // Set last, so that a load that throws leaves it naming the picture from the last completed
  // load.
  greetingShown_ = path;
}

// ---------------------------------------------------------------- the seat plan

void TDisplayForm::VoteResultSeatingPaintBoxPaint(TObject*) {
  // With no view selected the box is not painted at all, not even its background.
  if (!MainForm || MainForm->SelectedViewID == 0) return;
  TPaintBox* box = VoteResultSeatingPaintBox;
  TCanvas* canvas = box->Canvas();
  // 1.
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(BackgroundColor);
  canvas->FillRect(TRect{0, 0, box->Width(), box->Height()});
  // 2.
  TGraphic* picture = BackgroundBitmap ? static_cast<TGraphic*>(BackgroundBitmap.get())
                                       : static_cast<TGraphic*>(BackgroundMetafile.get());
  // Centres the picture without scaling it. If it is larger than the box, the offset becomes
  // negative and its middle part shows: 1000 pixels in a box of 800 start at -100. A bitmap takes
  // precedence over a metafile when both are set.
  if (picture && !picture->Empty())
    canvas->Draw((box->Width() - picture->Width()) / 2, (box->Height() - picture->Height()) / 2, picture);
  // 3.
  for (auto& [number, seat] : SeatMap) seat->DrawAll();
}

void TDisplayForm::CenterSeatingPlan() {
  // Places are signed: a plan may reach left of or above its origin, and a
  // plan centred once stays where it is when centred again.
  long long x0 = LLONG_MAX, x1 = LLONG_MIN, y0 = LLONG_MAX, y1 = LLONG_MIN;
  // Collects one bounding box around the plan. A seat that reports no range on an axis does not
  // take part in it, and the extreme starting values ensure that the first reported range replaces
  // them.
  for (auto& [number, seat] : SeatMap) {
    std::int32_t lo = 0, hi = 0;
    if (seat->GetXRange(lo, hi)) {
      x0 = std::min<long long>(x0, lo);
      x1 = std::max<long long>(x1, hi);
    }
    if (seat->GetYRange(lo, hi)) {
      y0 = std::min<long long>(y0, lo);
      y1 = std::max<long long>(y1, hi);
    }
  }
  // Fails for a plan without any range, where the minima still exceed the maxima. That also keeps
  // the subtraction of the extreme starting values from overflowing.
  if (x0 <= x1 && y0 <= y1) {
    // Seats spanning 100 to 500 in a box 1000 wide give (1000 - 400) / 2 - 100 = 200, so they move
    // to 300 to 700. A second call gives 300 - 300 = 0 and moves nothing. A plan wider than the
    // box gets a negative margin and sticks out on both sides.
    const auto dx = static_cast<std::int32_t>((VoteResultSeatingPaintBox->Width() - (x1 - x0)) / 2 - x0);
    const auto dy = static_cast<std::int32_t>((VoteResultSeatingPaintBox->Height() - (y1 - y0)) / 2 - y0);
    // Each seat gets the same shift, including seats that reported no range, so the seats keep
    // their places relative to one another.
    for (auto& [number, seat] : SeatMap) {
      seat->MoveX(dx);
      seat->MoveY(dy);
    }
  }
  // Also needed when no seat moved, because the background is centred by the size of the box and
  // may have to be drawn elsewhere.
  VoteResultSeatingPaintBox->Invalidate();
}

void TDisplayForm::ClearSeatPlan() {
  // Deletes through SeatMap alone; VoterSeats is emptied without a delete. Clearing both together
  // matters, because SeatPlanLink then reports no seats and later SetOn or SetBlink calls cannot
  // reach a deleted one.
  for (auto& [number, seat] : SeatMap) delete seat;
  SeatMap.clear();
  VoterSeats.clear();
  BackgroundBitmap.reset();
  BackgroundMetafile.reset();
}


// ---------------------------------------------------------------- looks

void TDisplayForm::ReadSpeakerListProperty(speakerlistproperty& p) {
  using namespace regstri;
  // The second argument is the value used when the setting is missing, so the record comes back
  // completely filled even on a first start. Each name must be the one that
  // ApplySpeakerListProperty writes for the same field.
  p.HeaderBackgroundColor = ReadRegistryInteger(DisplaySLPHeaderBackgroundColor, ButtonFace);
  p.HeaderFontColor = ReadRegistryInteger(DisplaySLPHeaderFontColor, Black);
  p.HeaderFontName = ReadRegistryString(DisplaySLPHeaderFontName, Arial);
  p.HeaderFontIsBold = ReadRegistryBool(DisplaySLPHeaderFontIsBold, true);
  p.ListBackgroundColor = ReadRegistryInteger(DisplaySLPListBackgroundColor, White);
  p.ListFontColor = ReadRegistryInteger(DisplaySLPListFontColor, Black);
  p.ListFontName = ReadRegistryString(DisplaySLPListFontName, Arial);
  p.ListFontIsBold = ReadRegistryBool(DisplaySLPListFontIsBold, true);
  p.FixedRowColumnBackgroundColor = ReadRegistryInteger(DisplaySLPFixedRowColumnBackgroundColor, ButtonFace);
  p.FixedRowColumnFontColor = ReadRegistryInteger(DisplaySLPFixedRowColumnFontColor, Black);
  p.FixedRowColumnFontName = ReadRegistryString(DisplaySLPFixedRowColumnFontName, Arial);
  p.FixedRowColumnFontIsBold = ReadRegistryBool(DisplaySLPFixedRowColumnFontIsBold, true);
  p.FooterBackgroundColor = ReadRegistryInteger(DisplaySLPFooterBackgroundColor, ButtonFace);
  p.FooterFontColor = ReadRegistryInteger(DisplaySLPFooterFontColor, Black);
  p.FooterFontName = ReadRegistryString(DisplaySLPFooterFontName, Arial);
  p.FooterFontIsBold = ReadRegistryBool(DisplaySLPFooterFontIsBold, true);
  // Selects between the two width rules in FormResize: columns sharing the table's width, or
  // widths read back from the settings.
  p.AutomaticColumnWidth = ReadRegistryBool(DisplaySLPAutomaticColumnWidth, true);
}

void TDisplayForm::ReadVoteHeaderProperty(voteheaderproperty& p) {
  using namespace regstri;
  p.OverHeaderBackgroundColor = ReadRegistryInteger(DisplayVHPOverHeaderBackgroundColor, ButtonFace);
  p.OverHeaderFontColor = ReadRegistryInteger(DisplayVHPOverHeaderFontColor, Black);
  p.OverHeaderFontName = ReadRegistryString(DisplayVHPOverHeaderFontName, Arial);
  p.OverHeaderFontIsBold = ReadRegistryBool(DisplayVHPOverHeaderFontIsBold, true);
  p.UnderHeaderBackgroundColor = ReadRegistryInteger(DisplayVHPUnderHeaderBackgroundColor, ButtonFace);
  p.UnderHeaderFontColor = ReadRegistryInteger(DisplayVHPUnderHeaderFontColor, Black);
  p.UnderHeaderFontName = ReadRegistryString(DisplayVHPUnderHeaderFontName, Arial);
  p.UnderHeaderFontIsBold = ReadRegistryBool(DisplayVHPUnderHeaderFontIsBold, true);
  // Colour values carry red in the lowest byte. The three defaults are therefore green for yes,
  // red for no and yellow for abstain.
  p.YesColor = ReadRegistryInteger(DisplayVHPYesColor, 0x00FF00);
  p.NoColor = ReadRegistryInteger(DisplayVHPNoColor, 0x0000FF);
  p.AbstainColor = ReadRegistryInteger(DisplayVHPAbstainColor, 0x00FFFF);
  p.TableBackgroundColor = ReadRegistryInteger(DisplayVHPTableBackgroundColor, White);
  p.TableFontColor = ReadRegistryInteger(DisplayVHPTableFontColor, Black);
  p.TableFontName = ReadRegistryString(DisplayVHPTableFontName, Arial);
  p.TableFontIsBold = ReadRegistryBool(DisplayVHPTableFontIsBold, true);
  p.TableFixedRowColumnBackgroundColor = ReadRegistryInteger(DisplayVHPTableFixedRowColumnBackgroundColor, ButtonFace);
  p.TableFixedRowColumnFontColor = ReadRegistryInteger(DisplayVHPTableFixedRowColumnFontColor, Black);
  p.TableFixedRowColumnFontName = ReadRegistryString(DisplayVHPTableFixedRowColumnFontName, Arial);
  p.TableFixedRowColumnFontIsBold = ReadRegistryBool(DisplayVHPTableFixedRowColumnFontIsBold, true);
  p.YesBarGraphBackgroundColor = ReadRegistryInteger(DisplayVHPYesBarGraphBackgroundColor, White);
  p.NoBarGraphBackgroundColor = ReadRegistryInteger(DisplayVHPNoBarGraphBackgroundColor, White);
  p.AbstainBarGraphBackgroundColor = ReadRegistryInteger(DisplayVHPAbstainBarGraphBackgroundColor, White);
  p.VoteWeightBackgroundColor = ReadRegistryInteger(DisplayVHPVoteWeightBackgroundColor, ButtonFace);
  p.VoteWeightFontColor = ReadRegistryInteger(DisplayVHPVoteWeightFontColor, Black);
  p.VoteWeightFontName = ReadRegistryString(DisplayVHPVoteWeightFontName, Arial);
  p.VoteWeightFontIsBold = ReadRegistryBool(DisplayVHPVoteWeightFontIsBold, true);
}

void TDisplayForm::ReadVoteTimeProperty(votetimeproperty& p) {
  using namespace regstri;
  p.BackgroundColor = ReadRegistryInteger(DisplayVTPBackgroundColor, ButtonFace);
  p.FontColor = ReadRegistryInteger(DisplayVTPFontColor, Black);
  p.FontName = ReadRegistryString(DisplayVTPFontName, Arial);
  p.FontIsBold = ReadRegistryBool(DisplayVTPFontIsBold, true);
}

void TDisplayForm::ReadWelcomeProperty(welcomeproperty& p) {
  using namespace regstri;
  // An empty path is a valid value here and means that no own picture is chosen; LoadGreetingImage
  // then falls back to the default one.
  p.WelcomeImage = ReadRegistryString(DisplayWPWelcomeImage, String());
  p.WelcomeImageTransparent = ReadRegistryBool(DisplayWPWelcomeImageTransparent, true);
  // The names of these two goodbye settings are spelt differently. ApplyWelcomeProperty uses the
  // same two constants, so correcting the spelling of a stored name in one place would lose what
  // users have saved.
  p.GoodbyeImage = ReadRegistryString(DisplayWPGoodbuyImage, String());
  p.GoodbyeImageTransparent = ReadRegistryBool(DisplayWPGoodByeImageTransparent, true);
  p.BackgroundColor = ReadRegistryInteger(DisplayWPBackgroundColor, White);
  p.RollCallFontColor = ReadRegistryInteger(DisplayWPRollCallFontColor, Black);
  p.RollCallFontName = ReadRegistryString(DisplayWPRollCallFontName, Arial);
  p.RollCallFontIsBold = ReadRegistryBool(DisplayWPRollCallFontIsBold, true);
}

void TDisplayForm::ReadVoteSummaryProperty(votesummaryproperty& p) {
  using namespace regstri;
  p.BackgroundColor = ReadRegistryInteger(DisplayVSPBackgroundColor, ButtonFace);
  p.FontColor = ReadRegistryInteger(DisplayVSPFontColor, Black);
  p.FontName = ReadRegistryString(DisplayVSPFontName, Arial);
  p.FontIsBold = ReadRegistryBool(DisplayVSPFontIsBold, true);
}

// Preview 0 shows the look and stores it; another value just shows it. The record is passed by
// value, so changes made by the caller during the call cannot disturb it.
void TDisplayForm::ApplySpeakerListProperty(BYTE preview, speakerlistproperty p) {
  using namespace regstri;
  const LookStore s{preview == 0};
  TLabel* const header[] = {MatterLabelCaption, MatterLabel, QueueHeaderLabel1,
                            NumberOfSpeakersInQueueLabel, QueueHeaderLabel2, NumberOfReplicatesLabel};
  TLabel* const footer[] = {NowSpeaksLabel, CurrentSpeakersLabel};
  TEcTable* const tables[] = {SpeakerListTable, ReplyListTable};
  TEcTCString* const texts[] = {SpeakerListTableString, ReplyListTableString};
  s.Colour(DisplaySLPHeaderBackgroundColor, p.HeaderBackgroundColor);
  SpeakerQueueHeaderPanel->SetColor(p.HeaderBackgroundColor);
  s.Colour(DisplaySLPHeaderFontColor, p.HeaderFontColor);
  for (TLabel* l : header) l->Font()->SetColor(p.HeaderFontColor);
  s.Text(DisplaySLPHeaderFontName, p.HeaderFontName);
  for (TLabel* l : header) l->Font()->SetName(p.HeaderFontName);
  s.Flag(DisplaySLPHeaderFontIsBold, p.HeaderFontIsBold);
  for (TLabel* l : header) SetFontFace(l->Font(), p.HeaderFontName, p.HeaderFontIsBold);
  s.Colour(DisplaySLPListBackgroundColor, p.ListBackgroundColor);
  // The active, editing and selected states get the ordinary list colour, as does the area below
  // the last row. No cell then stands out in the hall, whatever the table regards as active.
  for (TEcTable* t : tables) {
    t->SetColor(p.ListBackgroundColor);
    t->SetColorUnused(p.ListBackgroundColor);
    t->Colors()->SetActiveFocused(p.ListBackgroundColor);
    t->Colors()->SetActiveUnfocused(p.ListBackgroundColor);
    t->Colors()->SetEditing(p.ListBackgroundColor);
    t->Colors()->SetSelected(p.ListBackgroundColor);
  }
  s.Colour(DisplaySLPListFontColor, p.ListFontColor);
  for (TEcTable* t : tables) {
    // The text colours follow the same rule as the backgrounds above. GetSpeakerListProperty later
    // reads the active focused text as the list's font colour.
    t->Colors()->SetActiveFocusedText(p.ListFontColor);
    t->Colors()->SetActiveUnfocusedText(p.ListFontColor);
    t->Colors()->SetEditingText(p.ListFontColor);
    t->Colors()->SetSelectedText(p.ListFontColor);
  }
  for (TEcTCString* c : texts) c->GetFont()->SetColor(p.ListFontColor);
  s.Text(DisplaySLPListFontName, p.ListFontName);
  s.Flag(DisplaySLPListFontIsBold, p.ListFontIsBold);
  // The table and its text cell each have their own font and must be kept alike: the cell's font
  // belongs to the drawn text, while GetSpeakerListProperty reads the table's.
  for (TEcTable* t : tables) SetFontFace(t->Font(), p.ListFontName, p.ListFontIsBold);
  for (TEcTCString* c : texts) SetFontFace(c->GetFont(), p.ListFontName, p.ListFontIsBold);
  s.Colour(DisplaySLPFixedRowColumnBackgroundColor, p.FixedRowColumnBackgroundColor);
  // Locked cells are the heading row and the row head column. Their text colour is set on the
  // table through LockedText, and just the typeface goes to the head cells.
  for (TEcTable* t : tables) t->Colors()->SetLocked(p.FixedRowColumnBackgroundColor);
  s.Colour(DisplaySLPFixedRowColumnFontColor, p.FixedRowColumnFontColor);
  for (TEcTable* t : tables) t->Colors()->SetLockedText(p.FixedRowColumnFontColor);
  s.Text(DisplaySLPFixedRowColumnFontName, p.FixedRowColumnFontName);
  s.Flag(DisplaySLPFixedRowColumnFontIsBold, p.FixedRowColumnFontIsBold);
  // The element type is spelt out because row head and column head cells have different pointer
  // types, from which a common one cannot be deduced.
  for (TEcBaseTableCell* c : std::initializer_list<TEcBaseTableCell*>{
           SpeakerListTableRowHead, SpeakerListTableColHead, ReplyListTableRowHead, ReplyListTableColHead})
    SetFontFace(c->GetFont(), p.FixedRowColumnFontName, p.FixedRowColumnFontIsBold);
  s.Colour(DisplaySLPFooterBackgroundColor, p.FooterBackgroundColor);
  SpeakerQueueFooterPanel->SetColor(p.FooterBackgroundColor);
  s.Colour(DisplaySLPFooterFontColor, p.FooterFontColor);
  s.Text(DisplaySLPFooterFontName, p.FooterFontName);
  s.Flag(DisplaySLPFooterFontIsBold, p.FooterFontIsBold);
  for (TLabel* l : footer) SetFontLook(l->Font(), p.FooterFontColor, p.FooterFontName, p.FooterFontIsBold);
  s.Flag(DisplaySLPAutomaticColumnWidth, p.AutomaticColumnWidth);
  for (TEcTable* t : tables) {
    // Tag carries the width rule, with 1 for automatic and 0 for stored widths. It has to be set
    // before RelayoutPanels, since FormResize reads it there.
    t->Tag = p.AutomaticColumnWidth ? 1 : 0;
    t->InvalidateTable();
  }
  RelayoutPanels();
}

void TDisplayForm::ApplyVoteHeaderProperty(BYTE preview, voteheaderproperty p) {
  using namespace regstri;
  const LookStore s{preview == 0};
  TLabel* const over[] = {VoteHeaderLabel5, VoteHeaderVoteMatterLabel, VoteHeaderLabel6, VoteTimeLeftLabel};
  // Leaves out the yes, abstain and no captions, whose colours come from their own settings
  // further down. The longer list below includes them, as they do share the typeface.
  TLabel* const underColoured[] = {VoteHeaderYesVoteDescription, VoteHeaderNoVoteDescription,
                                   VoteHeaderYesVoteWeightLabel, VoteHeaderAbstainVoteWeightLabel,
                                   VoteHeaderNoVoteWeightLabel};
  TLabel* const under[] = {YesVoteHeaderLabel, AbstainVoteHeaderLabel, NoVoteHeaderLabel,
                           VoteHeaderYesVoteDescription, VoteHeaderNoVoteDescription,
                           VoteHeaderYesVoteWeightLabel, VoteHeaderAbstainVoteWeightLabel,
                           VoteHeaderNoVoteWeightLabel};
  TLabel* const weight[] = {TotalVoteWeightLabelHeader, TotalVoteWeightLabel};
  s.Colour(DisplayVHPOverHeaderBackgroundColor, p.OverHeaderBackgroundColor);
  VoteResultHeaderPanel1->SetColor(p.OverHeaderBackgroundColor);
  s.Colour(DisplayVHPOverHeaderFontColor, p.OverHeaderFontColor);
  s.Text(DisplayVHPOverHeaderFontName, p.OverHeaderFontName);
  s.Flag(DisplayVHPOverHeaderFontIsBold, p.OverHeaderFontIsBold);
  for (TLabel* l : over) SetFontLook(l->Font(), p.OverHeaderFontColor, p.OverHeaderFontName, p.OverHeaderFontIsBold);
  s.Colour(DisplayVHPUnderHeaderBackgroundColor, p.UnderHeaderBackgroundColor);
  VoteResultHeaderPanel2->SetColor(p.UnderHeaderBackgroundColor);
  s.Colour(DisplayVHPUnderHeaderFontColor, p.UnderHeaderFontColor);
  for (TLabel* l : underColoured) l->Font()->SetColor(p.UnderHeaderFontColor);
  s.Text(DisplayVHPUnderHeaderFontName, p.UnderHeaderFontName);
  s.Flag(DisplayVHPUnderHeaderFontIsBold, p.UnderHeaderFontIsBold);
  for (TLabel* l : under) SetFontFace(l->Font(), p.UnderHeaderFontName, p.UnderHeaderFontIsBold);
  // One setting colours both the caption and the filled part of the matching meter, so that the
  // bar graph can be read by the colours of the header. The empty part of each meter has a
  // separate setting below.
  s.Colour(DisplayVHPYesColor, p.YesColor);
  YesVoteHeaderLabel->Font()->SetColor(p.YesColor);
  YesVoteEcMeter->SetUsedColor(p.YesColor);
  s.Colour(DisplayVHPNoColor, p.NoColor);
  NoVoteHeaderLabel->Font()->SetColor(p.NoColor);
  NoVoteEcMeter->SetUsedColor(p.NoColor);
  s.Colour(DisplayVHPAbstainColor, p.AbstainColor);
  AbstainVoteHeaderLabel->Font()->SetColor(p.AbstainColor);
  AbstainVoteEcMeter->SetUsedColor(p.AbstainColor);
  TEcTable* t = VoteListTable;
  s.Colour(DisplayVHPTableBackgroundColor, p.TableBackgroundColor);
  t->SetColor(p.TableBackgroundColor);
  t->SetColorUnused(p.TableBackgroundColor);
  t->Colors()->SetActiveFocused(p.TableBackgroundColor);
  t->Colors()->SetActiveUnfocused(p.TableBackgroundColor);
  t->Colors()->SetEditing(p.TableBackgroundColor);
  t->Colors()->SetSelected(p.TableBackgroundColor);
  s.Colour(DisplayVHPTableFontColor, p.TableFontColor);
  t->Colors()->SetActiveFocusedText(p.TableFontColor);
  t->Colors()->SetActiveUnfocusedText(p.TableFontColor);
  t->Colors()->SetEditingText(p.TableFontColor);
  t->Colors()->SetSelectedText(p.TableFontColor);
  VoteListTableString->GetFont()->SetColor(p.TableFontColor);
  s.Text(DisplayVHPTableFontName, p.TableFontName);
  s.Flag(DisplayVHPTableFontIsBold, p.TableFontIsBold);
  SetFontFace(t->Font(), p.TableFontName, p.TableFontIsBold);
  SetFontFace(VoteListTableString->GetFont(), p.TableFontName, p.TableFontIsBold);
  s.Colour(DisplayVHPTableFixedRowColumnBackgroundColor, p.TableFixedRowColumnBackgroundColor);
  t->Colors()->SetLocked(p.TableFixedRowColumnBackgroundColor);
  s.Colour(DisplayVHPTableFixedRowColumnFontColor, p.TableFixedRowColumnFontColor);
  t->Colors()->SetLockedText(p.TableFixedRowColumnFontColor);
  s.Text(DisplayVHPTableFixedRowColumnFontName, p.TableFixedRowColumnFontName);
  s.Flag(DisplayVHPTableFixedRowColumnFontIsBold, p.TableFixedRowColumnFontIsBold);
  SetFontFace(VoteListTableRowHead->GetFont(), p.TableFixedRowColumnFontName, p.TableFixedRowColumnFontIsBold);
  s.Colour(DisplayVHPYesBarGraphBackgroundColor, p.YesBarGraphBackgroundColor);
  YesVoteEcMeter->SetUnusedColor(p.YesBarGraphBackgroundColor);
  s.Colour(DisplayVHPNoBarGraphBackgroundColor, p.NoBarGraphBackgroundColor);
  NoVoteEcMeter->SetUnusedColor(p.NoBarGraphBackgroundColor);
  s.Colour(DisplayVHPAbstainBarGraphBackgroundColor, p.AbstainBarGraphBackgroundColor);
  AbstainVoteEcMeter->SetUnusedColor(p.AbstainBarGraphBackgroundColor);
  s.Colour(DisplayVHPVoteWeightBackgroundColor, p.VoteWeightBackgroundColor);
  BarGraphVotePanel->SetColor(p.VoteWeightBackgroundColor);
  s.Colour(DisplayVHPVoteWeightFontColor, p.VoteWeightFontColor);
  s.Text(DisplayVHPVoteWeightFontName, p.VoteWeightFontName);
  s.Flag(DisplayVHPVoteWeightFontIsBold, p.VoteWeightFontIsBold);
  for (TLabel* l : weight) SetFontLook(l->Font(), p.VoteWeightFontColor, p.VoteWeightFontName, p.VoteWeightFontIsBold);
  VoteListTable->InvalidateTable();
  RelayoutPanels();
}

void TDisplayForm::ApplyVoteTimeProperty(BYTE preview, votetimeproperty p) {
  using namespace regstri;
  const LookStore s{preview == 0};
  s.Colour(DisplayVTPBackgroundColor, p.BackgroundColor);
  ShowVoteTimePanel->SetColor(p.BackgroundColor);
  s.Colour(DisplayVTPFontColor, p.FontColor);
  s.Text(DisplayVTPFontName, p.FontName);
  s.Flag(DisplayVTPFontIsBold, p.FontIsBold);
  for (TLabel* l : {VoteShowTimeCaptionLabel, VoteShowTimeTimeLabel})
    SetFontLook(l->Font(), p.FontColor, p.FontName, p.FontIsBold);
  RelayoutPanels();
}

void TDisplayForm::ApplyWelcomeProperty(BYTE preview, welcomeproperty p) {
  using namespace regstri;
  const LookStore s{preview == 0};
  s.Text(DisplayWPWelcomeImage, p.WelcomeImage);
  // Stores the choice without loading the file. The picture on the window changes at the next call
  // of LoadGreetingImage.
  WelcomeImagePath = p.WelcomeImage;
  s.Flag(DisplayWPWelcomeImageTransparent, p.WelcomeImageTransparent);
  WelcomeImageTransparent = p.WelcomeImageTransparent;
  s.Text(DisplayWPGoodbuyImage, p.GoodbyeImage);
  GoodbyeImagePath = p.GoodbyeImage;
  s.Flag(DisplayWPGoodByeImageTransparent, p.GoodbyeImageTransparent);
  GoodbyeImageTransparent = p.GoodbyeImageTransparent;
  s.Colour(DisplayWPBackgroundColor, p.BackgroundColor);
  WelcomePanel->SetColor(p.BackgroundColor);
  s.Colour(DisplayWPRollCallFontColor, p.RollCallFontColor);
  s.Text(DisplayWPRollCallFontName, p.RollCallFontName);
  s.Flag(DisplayWPRollCallFontIsBold, p.RollCallFontIsBold);
  SetFontLook(WelcomeLabel->Font(), p.RollCallFontColor, p.RollCallFontName, p.RollCallFontIsBold);
  RelayoutPanels();
}

void TDisplayForm::ApplyVoteSummaryProperty(BYTE preview, votesummaryproperty p) {
  using namespace regstri;
  const LookStore s{preview == 0};
  s.Colour(DisplayVSPBackgroundColor, p.BackgroundColor);
  SummaryVoteResultPanel->SetColor(p.BackgroundColor);
  s.Colour(DisplayVSPFontColor, p.FontColor);
  s.Text(DisplayVSPFontName, p.FontName);
  s.Flag(DisplayVSPFontIsBold, p.FontIsBold);
  for (TLabel* l : {SummaryYesVoteCaption, SummaryYesVoteResult, SummaryNoVoteCaption, SummaryNoVoteResult,
                    SummaryAbstainVoteCaption, SummaryAbstainVoteResult, SummaryAbsentVoteCaption,
                    SummaryAbsentVoteResult})
    SetFontLook(l->Font(), p.FontColor, p.FontName, p.FontIsBold);
  RelayoutPanels();
}

// Reads the look back from the controls and not from the settings, so a previewed but unsaved look
// is included. One control stands for each group, which works because ApplySpeakerListProperty
// gives the members of a group equal values.
void TDisplayForm::GetSpeakerListProperty(speakerlistproperty& p) {
  p.HeaderBackgroundColor = SpeakerQueueHeaderPanel->Color();
  p.HeaderFontColor = MatterLabelCaption->Font()->Color();
  p.HeaderFontName = MatterLabelCaption->Font()->Name();
  p.HeaderFontIsBold = IsBold(MatterLabelCaption->Font());
  p.ListBackgroundColor = SpeakerListTable->Color();
  p.ListFontColor = SpeakerListTable->Colors()->ActiveFocusedText();
  p.ListFontName = SpeakerListTable->Font()->Name();
  p.ListFontIsBold = IsBold(SpeakerListTable->Font());
  p.FixedRowColumnBackgroundColor = SpeakerListTable->Colors()->Locked();
  p.FixedRowColumnFontColor = SpeakerListTable->Colors()->LockedText();
  p.FixedRowColumnFontName = SpeakerListTableRowHead->GetFont()->Name();
  p.FixedRowColumnFontIsBold = IsBold(SpeakerListTableRowHead->GetFont());
  p.FooterBackgroundColor = SpeakerQueueFooterPanel->Color();
  p.FooterFontColor = NowSpeaksLabel->Font()->Color();
  p.FooterFontName = NowSpeaksLabel->Font()->Name();
  p.FooterFontIsBold = IsBold(NowSpeaksLabel->Font());
  p.AutomaticColumnWidth = SpeakerListTable->Tag != 0;
}

void TDisplayForm::GetVoteHeaderProperty(voteheaderproperty& p) {
  p.OverHeaderBackgroundColor = VoteResultHeaderPanel1->Color();
  p.OverHeaderFontColor = VoteHeaderLabel5->Font()->Color();
  p.OverHeaderFontName = VoteHeaderLabel5->Font()->Name();
  p.OverHeaderFontIsBold = IsBold(VoteHeaderLabel5->Font());
  p.UnderHeaderBackgroundColor = VoteResultHeaderPanel2->Color();
  // Taken from a description label, because the yes, no and abstain captions have the vote colours
  // and would give the wrong header colour.
  p.UnderHeaderFontColor = VoteHeaderYesVoteDescription->Font()->Color();
  p.UnderHeaderFontName = VoteHeaderYesVoteDescription->Font()->Name();
  p.UnderHeaderFontIsBold = IsBold(VoteHeaderYesVoteDescription->Font());
  p.YesColor = YesVoteHeaderLabel->Font()->Color();
  p.NoColor = NoVoteHeaderLabel->Font()->Color();
  p.AbstainColor = AbstainVoteHeaderLabel->Font()->Color();
  p.TableBackgroundColor = VoteListTable->Color();
  p.TableFontColor = VoteListTable->Colors()->ActiveFocusedText();
  p.TableFontName = VoteListTable->Font()->Name();
  p.TableFontIsBold = IsBold(VoteListTable->Font());
  p.TableFixedRowColumnBackgroundColor = VoteListTable->Colors()->Locked();
  p.TableFixedRowColumnFontColor = VoteListTable->Colors()->LockedText();
  p.TableFixedRowColumnFontName = VoteListTableRowHead->GetFont()->Name();
  p.TableFixedRowColumnFontIsBold = IsBold(VoteListTableRowHead->GetFont());
  p.YesBarGraphBackgroundColor = YesVoteEcMeter->UnusedColor();
  p.NoBarGraphBackgroundColor = NoVoteEcMeter->UnusedColor();
  p.AbstainBarGraphBackgroundColor = AbstainVoteEcMeter->UnusedColor();
  p.VoteWeightBackgroundColor = BarGraphVotePanel->Color();
  p.VoteWeightFontColor = TotalVoteWeightLabelHeader->Font()->Color();
  p.VoteWeightFontName = TotalVoteWeightLabelHeader->Font()->Name();
  p.VoteWeightFontIsBold = IsBold(TotalVoteWeightLabelHeader->Font());
}

void TDisplayForm::GetVoteTimeProperty(votetimeproperty& p) {
  p.BackgroundColor = ShowVoteTimePanel->Color();
  p.FontColor = VoteShowTimeCaptionLabel->Font()->Color();
  p.FontName = VoteShowTimeCaptionLabel->Font()->Name();
  p.FontIsBold = IsBold(VoteShowTimeCaptionLabel->Font());
}

void TDisplayForm::GetWelcomeProperty(welcomeproperty& p) {
  // The picture paths and their transparency have no control that holds them, so they come from
  // the members set by ApplyWelcomeProperty.
  p.WelcomeImage = WelcomeImagePath;
  p.WelcomeImageTransparent = WelcomeImageTransparent;
  p.GoodbyeImage = GoodbyeImagePath;
  p.GoodbyeImageTransparent = GoodbyeImageTransparent;
  p.BackgroundColor = WelcomePanel->Color();
  p.RollCallFontColor = WelcomeLabel->Font()->Color();
  p.RollCallFontName = WelcomeLabel->Font()->Name();
  p.RollCallFontIsBold = IsBold(WelcomeLabel->Font());
}

void TDisplayForm::GetVoteSummaryProperty(votesummaryproperty& p) {
  p.BackgroundColor = SummaryVoteResultPanel->Color();
  p.FontColor = SummaryYesVoteCaption->Font()->Color();
  p.FontName = SummaryYesVoteCaption->Font()->Name();
  p.FontIsBold = IsBold(SummaryYesVoteCaption->Font());
}

// ---------------------------------------------------------------- page layout

void TDisplayForm::RelayoutPanels() {
  // The handlers are called directly and ignore their sender, so null is enough. FormResize among
  // them also recomputes the table columns and centres the seat plan again, so even a mere change
  // of font goes through both.
  BarGraphVotePanelResize(nullptr);
  VoteResultHeaderPanel1Resize(nullptr);
  VoteResultHeaderPanel2Resize(nullptr);
  ShowVoteTimePanelResize(nullptr);
  SpeakerQueueHeaderPanelResize(nullptr);
  FormResize(nullptr);
  WelcomePanelResize(nullptr);
  SummaryVoteResultPanelResize(nullptr);
}

void TDisplayForm::BarGraphVotePanelResize(TObject*) {
  // Does nothing while the controls it needs are missing. The other layout methods begin with a
  // similar guard, which allows them to be called before the form is complete.
  if (!BarGraphVotePanel || !TotalVoteWeightLabel || !YesVoteHeaderLabel) return;
  const int W = BarGraphVotePanel->Width(), H = BarGraphVotePanel->Height();
  // 1.-2.
  const int percent[3] = {15, 50, 85};
  TEcMeter* const meters[3] = {YesVoteEcMeter, AbstainVoteEcMeter, NoVoteEcMeter};
  for (int i = 0; i < 3; ++i) {
    // The percentages above are the centres of the bars, so half a bar is subtracted. At W = 800 a
    // bar is 80 wide and the three start at 80, 360 and 640. At H = 400 they reach from 40 to 320,
    // which leaves room for the total weight line at 352.
    const int mw = W * 10 / 100;
    meters[i]->SetBounds(W * percent[i] / 100 - mw / 2, H * 10 / 100, mw, H * 70 / 100);
  }
  // 3.
  TLabel* head = TotalVoteWeightLabelHeader;
  head->SetBounds(YesVoteHeaderLabel->Left() / 3, H * 88 / 100, head->Width(), head->Height());
  TotalVoteWeightLabel->SetBounds(head->Left() + head->Width() + 10, H * 88 / 100, TotalVoteWeightLabel->Width(),
                                  TotalVoteWeightLabel->Height());
}

void TDisplayForm::ShowVoteTimePanelResize(TObject*) {
  if (!ShowVoteTimePanel || !VoteShowTimeCaptionLabel || !VoteShowTimeTimeLabel) return;
  const int W = ShowVoteTimePanel->Width(), H = ShowVoteTimePanel->Height();
  TLabel* time = VoteShowTimeTimeLabel;
  time->SetBounds(W / 2 - time->Width() / 2, H / 2 - time->Height() / 2, time->Width(), time->Height());
  TLabel* caption = VoteShowTimeCaptionLabel;
  // Placed relative to the time label, which must therefore be centred first. With the time at
  // left 310 and top 201, the caption goes to 139 and 120, above and to the left of it.
  caption->SetBounds(Truncated(time->Left() * 0.45), Truncated(time->Top() * 0.6), caption->Width(),
                     caption->Height());
}

void TDisplayForm::VoteResultHeaderPanel1Resize(TObject*) {
  if (!VoteResultHeaderPanel1 || !VoteTimeLeftLabel) return;
  const int W = VoteResultHeaderPanel1->Width(), H = VoteResultHeaderPanel1->Height();
  TLabel *l5 = VoteHeaderLabel5, *matter = VoteHeaderVoteMatterLabel, *l6 = VoteHeaderLabel6,
         *left = VoteTimeLeftLabel;
  // 1.
  const int top = (H - l5->Height()) / 2;
  l5->SetTop(top);
  // 2.
  left->SetBounds(W - left->Width() - 20, top, left->Width(), left->Height());
  l6->SetBounds(left->Left() - l6->Width(), top, l6->Width(), l6->Height());
  // 3.
  const int matterLeft = l5->Left() + l5->Width();
  // The matter gets what remains between the two captions, less a gap of 50. If its own caption
  // ends at 120 and the time caption starts at 620, it is 450 wide. On a narrow window the width
  // stops at 0 instead of turning negative.
  matter->SetBounds(matterLeft, top, std::max(0, l6->Left() - matterLeft - 50), matter->Height());
}

void TDisplayForm::VoteResultHeaderPanel2Resize(TObject*) {
  if (!VoteResultHeaderPanel2 || !VoteHeaderNoVoteWeightLabel) return;
  // Splits the panel into two rows of height h. With a height of 80 and labels 20 high, the
  // descriptions sit at 10 and the vote weights at 50.
  const int W = VoteResultHeaderPanel2->Width(), h = VoteResultHeaderPanel2->Height() / 2;
  TLabel* d = VoteHeaderYesVoteDescription;
  // 1.
  d->SetTop((h - d->Height()) / 2);
  VoteHeaderNoVoteDescription->SetTop(d->Top());
  // 2.
  const int lower = h + (h - d->Height()) / 2;
  for (TLabel* l : {YesVoteHeaderLabel, VoteHeaderYesVoteWeightLabel, AbstainVoteHeaderLabel,
                    VoteHeaderAbstainVoteWeightLabel, NoVoteHeaderLabel, VoteHeaderNoVoteWeightLabel})
    l->SetTop(lower);
  const int weightWidth = Truncated(W * 0.15);
  // 3.
  TLabel* no = NoVoteHeaderLabel;
  no->SetLeft(W * 74 / 100);
  TLabel* noText = VoteHeaderNoVoteDescription;
  // Runs from the no caption to 10 pixels before the right edge: at W = 1000 from 740 with a width
  // of 250. It must be sized before the yes block, which copies this width to make both
  // descriptions equally wide.
  noText->SetBounds(no->Left(), noText->Top(), std::max(0, W - no->Left() - 10), noText->Height());
  VoteHeaderNoVoteWeightLabel->SetBounds(no->Left() + no->Width() + 10, lower, weightWidth,
                                         VoteHeaderNoVoteWeightLabel->Height());
  // 4.
  TLabel* yes = YesVoteHeaderLabel;
  yes->SetLeft(W * 6 / 100);
  d->SetBounds(yes->Left(), d->Top(), noText->Width(), d->Height());
  VoteHeaderYesVoteWeightLabel->SetBounds(yes->Left() + yes->Width() + 10, lower, weightWidth,
                                          VoteHeaderYesVoteWeightLabel->Height());
  // 5.
  TLabel *abstain = AbstainVoteHeaderLabel, *abstainWeight = VoteHeaderAbstainVoteWeightLabel;
  // The width has to be set before the pair is centred. At W = 1000 the weight is 150 wide; with a
  // caption of 90 the pair starts at 500 - 120 = 380 and the weight at 470.
  abstainWeight->SetWidth(weightWidth);
  abstain->SetLeft(W / 2 - (abstain->Width() + abstainWeight->Width()) / 2);
  abstainWeight->SetLeft(abstain->Left() + abstain->Width());
}

void TDisplayForm::SpeakerQueueHeaderPanelResize(TObject*) {
  if (!SpeakerQueueHeaderPanel || !SpeakerQueueFooterPanel || !NumberOfReplicatesLabel || !CurrentSpeakersLabel)
    return;
  const int W = SpeakerQueueHeaderPanel->Width(), h = SpeakerQueueHeaderPanel->Height() / 2;
  const int F = SpeakerQueueFooterPanel->Height();
  // 1.
  TLabel* caption = MatterLabelCaption;
  caption->SetTop((h - caption->Height()) / 2);
  MatterLabel->SetBounds(caption->Left() + caption->Width(), caption->Top(), MatterLabel->Width(),
                         MatterLabel->Height());
  // 2.
  TLabel* queue = QueueHeaderLabel1;
  const int top = h + (h - queue->Height()) / 2;
  for (TLabel* l : {QueueHeaderLabel1, NumberOfSpeakersInQueueLabel, QueueHeaderLabel2, NumberOfReplicatesLabel})
    l->SetTop(top);
  // 3.
  NumberOfSpeakersInQueueLabel->SetLeft(queue->Left() + queue->Width());
  // Starts the reply heading just right of the middle, over the reply table that FormResize places
  // at half the notebook's width.
  QueueHeaderLabel2->SetLeft(W / 2 + 8);
  NumberOfReplicatesLabel->SetLeft(QueueHeaderLabel2->Left() + QueueHeaderLabel2->Width() + 16);
  // 4.
  NowSpeaksLabel->SetTop((F - NowSpeaksLabel->Height()) / 2);
  // Follows the footer caption by its width, so it must be placed after the caption's text and
  // font are set; SetTexts and the Apply method call this layout again for that reason.
  CurrentSpeakersLabel->SetBounds(NowSpeaksLabel->Left() + NowSpeaksLabel->Width() + 8, NowSpeaksLabel->Top(),
                                  CurrentSpeakersLabel->Width(), CurrentSpeakersLabel->Height());
}

namespace {
// Columns 1..k share what column 0 leaves of the width.
void AutomaticWidths(TEcTable* t, int width) {
  const int k = t->GetColCount() - 1;
  if (k < 1) return;
  // Holds back 8 pixels besides column 0 and lets the remainder of the division go unused. For a
  // width of 1000 with 30 for column 0, three columns get 962 / 3 = 320 each. A table too narrow
  // for column 0 gets columns of width 0.
  const int w = std::max(0, (width - t->Columns()->GetWidth(0) - 8) / k);
  for (int c = 1; c <= k; ++c) t->Columns()->SetWidth(c, w);
}
void StoredWidths(TEcTable* t, const String& prefix) {
  // The setting names are the prefix followed by the column number, as the two ResizeColumn
  // handlers write them. A column never saved gets 50 pixels. Column 0 is included here, unlike in
  // the automatic rule.
  for (int c = 0; c < t->GetColCount(); ++c) t->Columns()->SetWidth(c, ReadRegistryInteger(prefix + IntToStr(c), 50));
}
}  // namespace

void TDisplayForm::FormResize(TObject*) {
  if (!DisplayNotebook || !SpeakerListTable || !ReplyListTable || !VoteListTable || !SpeakerQueueFooterPanel) return;
  // The lists are sized from the notebook's width. With a visible reply list the speaker list
  // takes the left half, otherwise the full width, so a change of that visibility needs another
  // pass through here.
  const int N = DisplayNotebook->Width();
  // 1.-3.
  const int S = ReplyListTable->Visible() ? N / 2 : N;
  TEcTable* st = SpeakerListTable;
  st->SetBounds(st->Left(), st->Top(), S, SpeakerQueueFooterPanel->Top() - st->Top() - 4);
  // A non-zero Tag spreads the columns over the new width; otherwise the stored widths are used,
  // whatever the size of the window.
  if (st->Tag != 0) AutomaticWidths(st, S);
  else StoredWidths(st, regstri::DisplaySLColumnWidth_);
  // 4.-6.
  TEcTable* rt = ReplyListTable;
  // Placed and sized even while hidden, so that the list is ready in the right half when it
  // becomes visible.
  rt->SetBounds(N / 2, rt->Top(), N / 2, SpeakerQueueFooterPanel->Top() - rt->Top() - 4);
  if (rt->Tag != 0) AutomaticWidths(rt, rt->Width());
  else StoredWidths(rt, regstri::DisplayRLColumnWidth_);
  // 7.
  AutomaticWidths(VoteListTable, N);
  // 8.
  CenterSeatingPlan();
}

void TDisplayForm::SpeakerListTableResizeColumn(TObject*, int, int) {
  if (!SettingsRegistry) return;
  // Saves the widths of the whole table and not just the changed column, so the stored set is
  // complete when StoredWidths reads it back.
  for (int c = 0; c < SpeakerListTable->GetColCount(); ++c)
    SettingsRegistry->WriteInteger(regstri::DisplaySLColumnWidth_ + IntToStr(c), SpeakerListTable->Columns()->GetWidth(c));
}

void TDisplayForm::ReplyListTableResizeColumn(TObject*, int, int) {
  if (!SettingsRegistry) return;
  for (int c = 0; c < ReplyListTable->GetColCount(); ++c)
    SettingsRegistry->WriteInteger(regstri::DisplayRLColumnWidth_ + IntToStr(c), ReplyListTable->Columns()->GetWidth(c));
}

void TDisplayForm::WelcomePanelResize(TObject*) {
  if (!WelcomePanel || !GreetingsImage || !WelcomeLabel) return;
  const int W = WelcomePanel->Width(), H = WelcomePanel->Height();
  // 1.
  GreetingsImage->SetHeight(Truncated(H * 0.7));
  // 2.
  const int top = GreetingsImage->Top() + GreetingsImage->Height() + 15;
  // Five per cent of the width stays free on each side: at W = 800 the label starts at 40 and is
  // 720 wide. Its height is what remains under the picture less 15 pixels above and below, and
  // neither size can go below 0.
  const int left = Truncated(W * 0.1 * 0.5);
  WelcomeLabel->SetBounds(left, top, std::max(0, W - 2 * left), std::max(0, H - top - 15));
}

void TDisplayForm::SummaryVoteResultPanelResize(TObject*) {
  if (!SummaryVoteResultPanel || !SummaryAbsentVoteResult) return;
  // Because the single-precision factor lies slightly under 0.144, a panel 1000 wide gives a left
  // edge of 143 after truncation, not 144.
  const int W = SummaryVoteResultPanel->Width(), H = SummaryVoteResultPanel->Height();
  TLabel* const captions[4] = {SummaryYesVoteCaption, SummaryNoVoteCaption, SummaryAbstainVoteCaption,
                               SummaryAbsentVoteCaption};
  TLabel* const results[4] = {SummaryYesVoteResult, SummaryNoVoteResult, SummaryAbstainVoteResult,
                              SummaryAbsentVoteResult};
  // 1.-2. The factors are single-precision constants, as the positions were
  // designed with them (0.144 is a little less than 0.144).
  const int left = Truncated(W * static_cast<double>(0.144f));
  // Four rows share 66 per cent of the height, starting 20 per cent down. At H = 600 the step is
  // 99 and the rows start at 120, 219, 318 and 417.
  const int step = Truncated(H * static_cast<double>(0.66f) * 0.25);
  int top = Truncated(H * static_cast<double>(0.2f));
  int right = 0;
  // Places the captions and finds the right edge of the widest one. This pass must finish before
  // the results are placed, as they form one column that starts 32 pixels beyond that edge.
  for (TLabel* c : captions) {
    c->SetBounds(left, top, c->Width(), c->Height());
    top += step;
    right = std::max(right, c->Left() + c->Width());
  }
  // 3.
  for (int i = 0; i < 4; ++i) results[i]->SetBounds(right + 32, captions[i]->Top(), results[i]->Width(), results[i]->Height());
}
