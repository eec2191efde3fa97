/*
 * Builds a fresh database folder for a test, opens a data module on it and offers helpers that
 * fill its tables and flatten report output into strings. SetUp puts callbacks into the shared
 * report services that write to or read from the fixture's own fields, and TearDown puts the
 * former services back. Tests add delegates and seats through the open tables, then compare the
 * returned rows with the texts read from the report pages.
 */
#pragma once
// A delegate database with the data module open, for the report tests: the
// report services point at the test, the settings at a temporary folder.
#include <gtest/gtest.h>

#include <QLocale>
#include <filesystem>

#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "database/QRFrame.h"
#include "database/dbfolders.h"
#include "platform/data/db.h"
#include "tests/platform/report_readers.h"
#include "tests/support/testsupport.h"

struct ReportsFixture : ::testing::Test {
  testsupport::ScopedUserFolders user;
  testsupport::TempDir root;
  TDatabaseFolders folders;
  std::unique_ptr<TDM1> dm;
  std::vector<String> errors;
  String header;
  TReportServices saved;

  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    // Copied before the callbacks below go in: they capture this fixture and must not stay in the
    // shared services after it is gone.
    saved = ReportServices();
    ReportServices().ShowError = [this](const String& t) { errors.push_back(t); };
    ReportServices().Wait = [](DWORD) {};
    // Reads the field at each call, so a test can still change the header after SetUp.
    ReportServices().ReportHeader = [this] { return header; };
    String folder = root.str() + "/DB_Standard";
    std::filesystem::create_directories(folder);
    WriteTemplateFolder(folder, DelegateDatabaseTables());
    folders.DatabaseRoot = root.str();
    folders.DatabaseList.Add("Standard");
    folders.DatabaseList.Add("\\DB_Standard");
    folders.DatabasePath = folder;
    dm = std::make_unique<TDM1>();
    // The folders and the error callback are set before DataModuleCreate, so they are in place
    // when the tables open.
    dm->Folders = &folders;
    dm->ShowError = [this](const String& t) { errors.push_back(t); };
    dm->DataModuleCreate();
    DM1 = dm.get();
    ASSERT_TRUE(dm->DelegateTable->Active());
  }
  void TearDown() override {
    ReportServices() = saved;
    dm.reset();
  }

  String File(const String& name) const { return root.str() + "/" + name; }

  // Delegates with last names in scrambled order, some with Swedish letters.
  std::vector<std::vector<std::string>> AddDelegates(int n) {
    std::vector<std::vector<std::string>> rows;
    TTable* t = dm->DelegateTable;
    TDbTransaction tx(t);
    for (int i = 0; i < n; ++i) {
      // With n = 10, k runs 0, 9, 8, 7 and so on, so rows are not added in name order.
      int k = (i * 7919) % n;  // 7919 is prime: every k once
      // Row i = 0 is Delegat0000, Åsa, Org, "Öst" (with its comma and quotes), Funktion0,
      // 19400101-0000.
      std::vector<std::string> row = {Format("Delegat%04d", k), i % 5 == 0 ? "Åsa" : Format("Förnamn%d", i),
                                      i % 3 == 0 ? "Org, \"Öst\"" : "Organisation", Format("Funktion%d", i % 4),
                                      Format("19%02d0101-%04d", 40 + i % 50, k)};
      t->Append();
      t->FieldByName("LastName")->SetAsString(row[0]);
      t->FieldByName("FirstName")->SetAsString(row[1]);
      t->FieldByName("Organisation")->SetAsString(row[2]);
      t->FieldByName("Function")->SetAsString(row[3]);
      t->FieldByName("SocSecNumber")->SetAsString(row[4]);
      t->Post();
      rows.push_back(row);
    }
    tx.Commit();
    // Rows compare by last name first, and the zero-padded number keeps text order equal to number
    // order up to 9999.
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  std::int32_t AddDelegate(const String& first, const String& last) {
    TTable* t = dm->DelegateTable;
    t->Append();
    t->FieldByName("FirstName")->SetAsString(first);
    t->FieldByName("LastName")->SetAsString(last);
    t->Post();
    // The ID is read back after Post, from the row just added.
    return static_cast<std::int32_t>(t->FieldByName("DelegateID")->AsInteger());
  }

  void AddSeat(int number, Variant ordinary, Variant current) {
    TTable* t = dm->SeatingTable;
    // The earlier setting is kept and put back, not simply switched on.
    bool checks = dm->SeatingChecksEnabled;
    dm->SeatingChecksEnabled = false;
    t->Append();
    t->FieldByName("SeatNumber")->SetAsInteger(number);
    t->FieldByName("OrdinaryDelegateID")->SetValue(ordinary);
    t->FieldByName("DelegateID")->SetValue(current);
    t->FieldByName("Present")->SetAsString("Nej");
    t->FieldByName("Voting")->SetAsString("Ja");
    t->Post();
    dm->SeatingChecksEnabled = checks;
  }

  static std::vector<String> Texts(const std::vector<const TQRTextItem*>& line) {
    std::vector<String> out;
    for (const TQRTextItem* t : line) {
      String s;
      // The newline goes between lines only, so a one-line item stays as it is.
      for (size_t i = 0; i < t->Lines.size(); ++i) s += (i ? "\n" : "") + t->Lines[i];
      out.push_back(s);
    }
    return out;
  }
  // Every line of every band of the pages, as texts.
  static std::vector<std::vector<String>> AllLines(const std::vector<TQRPageOutput>& pages, TQRBandType type) {
    // Only bands of the given type count, in page and band order.
    std::vector<std::vector<String>> out;
    for (const TQRPageOutput& p : pages)
      for (const TQRBandOutput& b : p.Bands)
        if (b.BandType == type)
          for (const auto& line : TextLines(b)) out.push_back(Texts(line));
    return out;
  }
};
