#pragma once
// The second data module: the shared tables of the databases root. The seat
// views of the vote-result seat plan, VRSViews.DB (one row per view) and
// VRSObjects.DB (four rows per seat of a view, one per object), and the two
// camera preset tables, VISCAPresets.DB (pan, tilt and zoom of up to
// seven VISCA cameras per seat position) and CameraNumberPreset.DB (the BBV
// TX1500 camera and controller preset per seat position), with the
// operations the camera settings window uses on the current VISCA row.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "database/GEVrsSeat.h"
#include "platform/data/db.h"

class TPaintBox;

// A seat view of the vote-result seat plan, as the main window lists them.
struct vrsviews {
  std::int32_t ViewID = 0;
  String ViewName;
};

// The seats of a view by seat number.
using TSeatMap = std::map<std::uint32_t, GEVrsSeat*>;

// What a save writes into a view's own row besides its name.
struct TSeatViewLook {
  int Width = 0, Height = 0;
  String BackgroundImage;
  TColor BackgroundColor = static_cast<TColor>(0);
};

class TDM2 : public TComponent {
public:
  explicit TDM2(TComponent* owner = nullptr);
  ~TDM2() override;

  TTable* VRSViewTable;
  TTable* VRSObjectTable;
  TTable* VISCAPresetTable;
  TTable* CameraPresetTable;
  TDataSource* VISCAPresetDataSource;
  TDataSource* CameraPresetDS;

  // Set before the creation handler runs: the folder of the shared tables,
  // and the program's folder, whose "DBTemplates2" holds their templates.
  String DatabaseRoot;
  String AppDir;
  // Where the main window keeps the seat views and the view chosen for vote
  // results, and the name of the view made at the first start (empty: the
  // string table's "Standard").
  std::vector<vrsviews>* ViewList = nullptr;
  const std::int32_t* SelectedViewID = nullptr;
  String DefaultViewName;
  // The start-up splash's step, when there is one.
  std::function<void()> SplashStep;
  // The progress window of a save: shown with the number of seats, stepped
  // once a seat, closed.
  std::function<void(int seats)> SaveProgressBegin;
  std::function<void()> SaveProgressStep;
  std::function<void()> SaveProgressEnd;
  // The program's message box: a damaged seat view is told through it;
  // without it the text goes to stderr.
  std::function<int(const String& text, int icon, int buttons, int defaultButton)> ShowMessageBox;

  // The view the view table's cursor stands on; 0 past the end or empty.
  std::int32_t CurrentViewID = 0;

  // The creation handler: the missing tables from their templates, then open.
  void DataModuleCreate();
  void EnsurePresetTables();
  // Opens the four tables exclusively; false (all closed) when one does not open.
  bool OpenTables();
  void CloseTables();
  // Gives the four tables the folder.
  void SetDatabaseFolder(const String& folder);

  // The views in name order into the list; the cursor on viewId's row
  // (true), else on the first row (true only for a negative viewId).
  bool LoadViewList(std::vector<vrsviews>& list, std::int32_t viewId);
  // The view made current: viewId, or 0 when it is gone and the first view
  // stands in its place.
  int SelectView(std::int32_t viewId);
  // A new view under the name, a copy of the current one's size,
  // background and seats when asked; its ViewID.
  std::int32_t NewView(const String& name, bool copyCurrent);
  // A new view under the name with its size, background and seats, all or
  // nothing; made current. Its ViewID.
  std::int32_t AddView(const String& name, const TSeatViewLook& look, const TSeatMap& seats);
  // The current view with its seats.
  void DeleteView();
  // The current view's seats into the map, drawn on the paint box. The seats
  // the map held are not freed here. A value that is not a number reads as
  // an empty field, a seat without a number is left out, places are kept on
  // the seat's plane; a damaged view is told (ReportDamagedView).
  void LoadSeatView(TSeatMap& seats, TPaintBox* paintBox, bool independent);
  // The map as the current view's seats, all or nothing.
  void SaveSeatView(const TSeatMap& seats);
  // The current view's size and background and its seats, together: a save
  // that fails leaves the row and the seats as they were.
  void SaveView(const TSeatViewLook& look, const TSeatMap& seats);
  // A number of the current view's row; a value that is not a number reads
  // as an empty field does (0) and marks the view damaged.
  std::int32_t ViewNumber(const char* field);
  // The current view's background colour; white for a view that has none
  // stored (a new view, before its first save) or whose colour is not a
  // number (then the view is marked damaged, told by the next seat load).
  TColor ViewBackgroundColor();
  // Marks the current view damaged and tells the operator, once a selection
  // of the view, that it held values that are not numbers.
  void ReportDamagedView();

  void VRSViewTableAfterScroll(TDataSet* DataSet);
  void VRSObjectTableFilterRecord(TDataSet* DataSet, bool& Accept);

  // The current row of VISCAPresetTable is the position the window shows.
  bool LocateVISCAPosition(int position, bool returnToCurrent);
  void StepVISCAPositionsForward(int n);
  void StepVISCAPositionsBack(int n);
  void StoreVISCAPreset(int camera, WORD zoom, std::int16_t pan, std::int16_t tilt);
  void ReadVISCAPreset(int camera, WORD& zoom, std::int16_t& pan, std::int16_t& tilt);
  void ClearVISCAPreset(int camera);

  // "VISCACamOne" .. "VISCACamSeven" followed by the field's own name.
  static String VISCAField(int camera, const char* name);

private:
  long long NumberOf(TDataSet& t, const char* field);
  // The current view's seat rows replaced by the map's, inside the caller's
  // transaction.
  void WriteSeats(const TSeatMap& seats);
  void ViewSelected();
  bool damaged_ = false, damageTold_ = false;
};

extern TDM2* DM2;
