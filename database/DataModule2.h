#pragma once
// The second data module: the shared tables of the databases root. Here the
// two camera preset tables, VISCAPresets.DB (pan, tilt and zoom of up to
// seven VISCA cameras per seat position) and CameraNumberPreset.DB (the BBV
// TX1500 camera and controller preset per seat position), with the
// operations the camera settings window uses on the current VISCA row.
#include <cstdint>

#include "platform/data/db.h"

class TDM2 : public TComponent {
public:
  explicit TDM2(TComponent* owner = nullptr);
  ~TDM2() override;

  TTable* VISCAPresetTable;
  TTable* CameraPresetTable;
  TDataSource* VISCAPresetDataSource;
  TDataSource* CameraPresetDS;

  // Set before the creation handler runs: the folder of the shared tables,
  // and the program's folder, whose "DBTemplates2" holds their templates.
  String DatabaseRoot;
  String AppDir;

  // The creation handler: the missing tables from their templates, then open.
  void DataModuleCreate();
  void EnsurePresetTables();
  // Opens both tables exclusively in position order; false when one does not open.
  bool OpenTables();
  void CloseTables();

  // The current row of VISCAPresetTable is the position the window shows.
  bool LocateVISCAPosition(int position, bool returnToCurrent);
  void StepVISCAPositionsForward(int n);
  void StepVISCAPositionsBack(int n);
  void StoreVISCAPreset(int camera, WORD zoom, std::int16_t pan, std::int16_t tilt);
  void ReadVISCAPreset(int camera, WORD& zoom, std::int16_t& pan, std::int16_t& tilt);
  void ClearVISCAPreset(int camera);

  // "VISCACamOne" .. "VISCACamSeven" followed by the field's own name.
  static String VISCAField(int camera, const char* name);
};

extern TDM2* DM2;
