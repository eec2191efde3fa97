#pragma once
// The third data module: the delegate-unit test's result table,
// DelegateUnitTest.DB in the databases root. It holds the last test's results
// only while the test window shows them: the empty template replaces it at
// every start, and the window empties it before each evaluation and when it
// closes.
#include <functional>

#include "platform/data/db.h"

class TDM3 : public TComponent {
public:
  explicit TDM3(TComponent* owner = nullptr);
  ~TDM3() override;

  TTable* DelegateUnitTestTable;
  TDataSource* DelegateUnitTestDataSource;

  // Set before the creation handler runs: the folder of the table, the
  // program's folder (whose "DBWork" holds the template) and the start-up
  // splash's step.
  String DatabaseRoot;
  String AppDir;
  std::function<void()> SplashStep;

  // The template over the table (a failed copy leaves the old table).
  void DataModuleCreate();
  // Opens the table exclusively when it is not open; false when it cannot.
  bool OpenTable();
  void CloseTable();

  // One row of results, every value as its text.
  struct TResultRow {
    String SeatNumber, DelegateUnitID, Status, RunningTime, BatteryLevel, GoodContactCount,
        FailedContactCount;
  };
  // The table emptied; nothing happens while it is closed.
  void EmptyResults();
  void AppendResult(const TResultRow& row);
  // Emptied, on disk and closed: the test window's closing.
  void ClearAndClose();
};

extern TDM3* DM3;
