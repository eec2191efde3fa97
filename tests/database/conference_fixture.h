#pragma once
// A stopped conference for the attendance and fee reports: from 22:00 to
// 08:00 the next morning (600 minutes), its attendance log written as the
// conference window and the seating rules write it, the attendees marked and
// the delegate table filtered to them by last name.
//
//   Ek Anna    seat 1 the whole conference           hourly 0,70
//   Ask Bo     seat 2 22:00-23:00, seat 4 23:50-00:20 period 50 / 04:00 150 / 23:59 300
//   Lind Cia   seat 5 from 22:00, replaced at 23:30 by Dan, who takes her rows
//   Alm Dan    seat 6 22:30-23:00, then Cia's seat 5 until the stop   hourly 100 / 01:00 200
//   Björk Eva  seat 7 from an unreadable time to 22:40, 23:00-23:45   period
//   Holm Finn  seat 8 22:00:00-22:00:20, from 23:00 never left        no fee type
//   Berg Gun   never came
#include <cmath>

#include "database/QRAttending.h"
#include "tests/database/reports_fixture.h"

struct ConferenceFixture : ReportsFixture {
  TFormatSettings savedFormat;
  TAttendanceReportSource savedSource;
  std::int32_t anna = 0, bo = 0, cia = 0, dan = 0, eva = 0, finn = 0, gun = 0;
  std::int32_t hourly = 0, period = 0, stepped = 0;
  int feeMethod = 0;

  static TDateTime At(int h, int m, int s = 0) { return (h * 3600.0 + m * 60.0 + s) / 86400.0; }

  void SetUp() override {
    ReportsFixture::SetUp();
    savedFormat = FormatSettings;
    FormatSettings.LongTimeFormat = "hh:nn:ss";
    FormatSettings.TimeSeparator = U':';
    savedSource = AttendanceReportSource();
    AttendanceReportSource().StartTime = [] { return At(22, 0); };
    AttendanceReportSource().StopTime = [] { return At(8, 0); };
    AttendanceReportSource().ConferenceMinutes = [] { return std::uint32_t(600); };
    AttendanceReportSource().FeeMethod = [this] { return feeMethod; };

    hourly = AddFeeType("Timtaxa", "Timme", {{0, 7000}});
    period = AddFeeType("Mötesarvode", "Period", {{0, 500000}, {240, 1500000}, {1439, 3000000}});
    stepped = AddFeeType("Styrelse", "Timme", {{0, 1000000}, {60, 2000000}});

    anna = AddDelegate("Anna", "Ek");
    bo = AddDelegate("Bo", "Ask");
    cia = AddDelegate("Cia", "Lind");
    dan = AddDelegate("Dan", "Alm");
    eva = AddDelegate("Eva", "Björk");
    finn = AddDelegate("Finn", "Holm");
    gun = AddDelegate("Gun", "Berg");
    SetDelegate(anna, hourly, "19700101-1111");
    SetDelegate(bo, period, "19710101-2222");
    SetDelegate(cia, hourly, "19720101-3333");
    SetDelegate(dan, stepped, "19730101-4444");
    SetDelegate(eva, period, "19740101-5555");
    SetDelegate(finn, 0, "19750101-6666");
    SetDelegate(gun, hourly, "19760101-7777");

    TDM1& d = *dm;
    // The start: every present seat arrives at the start time.
    for (auto [id, seat] : {std::pair{anna, 1}, {bo, 2}, {cia, 5}, {finn, 8}}) d.LogArrived(id, seat, "22:00:00.000");
    d.LogArrived(eva, 7, "kl tio");
    d.LogDeparted(finn, 8, "22:00:20.000");
    d.LogArrived(dan, 6, "22:30:00.000");
    d.LogDeparted(eva, 7, "22:40:00.000");
    d.LogDeparted(bo, 2, "23:00:00.000");
    d.LogDeparted(dan, 6, "23:00:00.000");
    d.LogArrived(eva, 7, "23:00:00.000");
    d.LogArrived(finn, 8, "23:00:00.000");
    d.ReplaceLoggedDelegate(cia, dan);  // 23:30: seat 5 was Dan all along
    d.LogDeparted(eva, 7, "23:45:00.000");
    d.LogArrived(bo, 4, "23:50:00.000");
    AppendRawLogRow(bo, 4, "Departed", "00:20:00");  // as logs were written before
    // The stop: the present seats depart (Finn's seat was not present).
    d.LogDeparted(anna, 1, "08:00:00.000");
    d.LogDeparted(dan, 5, "08:00:00.000");

    // The conference window marks the attendees and filters the table.
    std::vector<std::int32_t> logged;
    d.CollectLoggedDelegates(logged);
    d.MarkAttendingDelegates(logged);
    d.DelegateTable->SetIndexName("byLastName");
    d.FilterMarkedDelegates = true;
    d.DelegateTable->SetFiltered(true);
    d.DelegateTable->First();
  }
  void TearDown() override {
    AttendanceReportSource() = savedSource;
    FormatSettings = savedFormat;
    ReportsFixture::TearDown();
  }

  // Amounts in ten-thousandths, thresholds in minutes.
  std::int32_t AddFeeType(const String& name, const String& method, std::vector<std::pair<int, Currency>> steps) {
    TTable* types = dm->FeeTypeTable;
    types->Append();
    types->FieldByName("FeeName")->SetAsString(name);
    types->FieldByName("FeeMethod")->SetAsString(method);
    types->Post();
    auto id = static_cast<std::int32_t>(types->FieldByName("FeeTypeID")->AsInteger());
    for (auto [minutes, amount] : steps) {
      dm->FeeTable->Append();
      dm->FeeTable->FieldByName("FeeAmount")->SetAsCurrency(amount);
      dm->FeeTable->FieldByName("FeeTime")->SetAsDateTime(At(minutes / 60, minutes % 60, 40));
      dm->FeeTable->Post();
    }
    return id;
  }

  void SetDelegate(std::int32_t id, std::int32_t feeType, const String& socSec) {
    TTable* t = dm->DelegateTable;
    ASSERT_TRUE(t->Locate("DelegateID", {Variant(id)}));
    t->Edit();
    if (feeType) t->FieldByName("FeeID")->SetAsInteger(feeType);
    t->FieldByName("SocSecNumber")->SetAsString(socSec);
    t->Post();
  }

  void AppendRawLogRow(std::int32_t id, int seat, const String& type, const String& time) {
    TTable* t = dm->DelegateLogTable;
    t->Append();
    t->FieldByName("DelegateID")->SetAsInteger(id);
    t->FieldByName("SeatNumber")->SetAsInteger(seat);
    t->FieldByName("EventType")->SetAsString(type);
    t->FieldByName("EventTime")->SetAsString(time);
    t->Post();
  }

  // The detail rows of the laid-out report: each printable's text, lines
  // joined with "\n", left to right.
  static std::vector<std::vector<String>> Details(const std::vector<TQRPageOutput>& pages) {
    std::vector<std::vector<String>> rows;
    for (const TQRPageOutput& p : pages)
      for (const TQRBandOutput& b : p.Bands)
        if (b.BandType == rbDetail) {
          std::vector<String> row;
          for (const auto& line : TextLines(b))
            for (const String& text : Texts(line)) row.push_back(text);
          rows.push_back(row);
        }
    return rows;
  }
  // Rows whose cells hold several lines, as rich text writes them: one
  // paragraph per line, the cells of a shorter text empty.
  static reportreaders::Rows ByLine(const std::vector<std::vector<String>>& rows) {
    reportreaders::Rows out;
    for (const auto& row : rows) {
      std::vector<std::vector<String>> cells;
      size_t n = 1;
      for (const String& cell : row) {
        std::vector<String> lines;
        size_t start = 0;
        for (size_t nl; (nl = cell.find('\n', start)) != String::npos; start = nl + 1)
          lines.push_back(cell.substr(start, nl - start));
        lines.push_back(cell.substr(start));
        n = std::max(n, lines.size());
        cells.push_back(lines);
      }
      for (size_t k = 0; k < n; ++k) {
        std::vector<std::string> line;
        for (const auto& c : cells) line.push_back(k < c.size() ? c[k] : "");
        out.push_back(line);
      }
    }
    return out;
  }
  // The rows of an RTF export that follow the column headings.
  static reportreaders::Rows RtfRowsAfter(const std::string& rtf, const std::string& firstHeading) {
    reportreaders::Rows rows = reportreaders::ParseRtf(rtf), out;
    bool after = false;
    for (auto& r : rows) {
      if (after && !(r.size() == 1 && r[0].empty())) out.push_back(r);
      if (!r.empty() && r[0] == firstHeading) after = true;
    }
    return out;
  }
};
