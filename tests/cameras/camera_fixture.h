#pragma once
// A simulated camera device named in the settings as the device of a port
// number, so drivers open it by number as the program does; and a recorder of
// the VISCA driver's notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "cameras/VISCA_cameracontrol.h"
#include "engine/regstri.h"
#include "tests/support/testsupport.h"

namespace cameratest {

// The settings store in fresh folders, closed with the object.
class Settings {
public:
  Settings() { EXPECT_TRUE(OpenSettingsRegistry()); }
  ~Settings() { CloseSettingsRegistry(); }
  void NamePort(int port, const String& device) {
    SettingsRegistry->WriteString(regstri::ComPortDevicePrefix + std::to_string(port) + "Device", device);
  }

private:
  testsupport::ScopedUserFolders folders_;
};

class Notifications {
public:
  void Add(const camera_notification& n) {
    std::lock_guard<std::mutex> hold(lock_);
    all_.push_back(n);
  }
  viscacamcont::Notifier Sink() {
    return [this](const camera_notification& n) { Add(n); };
  }
  std::vector<camera_notification> All() const {
    std::lock_guard<std::mutex> hold(lock_);
    return all_;
  }
  std::vector<camera_notification> Of(int kind) const {
    std::vector<camera_notification> out;
    for (const camera_notification& n : All())
      if (n.Kind == kind) out.push_back(n);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    all_.clear();
  }

private:
  mutable std::mutex lock_;
  std::vector<camera_notification> all_;
};

}  // namespace cameratest

#include <memory>

#include "database/DataModule2.h"
#include "database/DatabaseSchema.h"

namespace cameratest {

// The camera preset tables in a temporary databases root, made from the
// shared templates.
class PresetTables {
public:
  PresetTables() {
    WriteTemplateFolder(app_.str() + "/DBTemplates2", SharedTables());
    dm.AppDir = app_.str();
    dm.DatabaseRoot = root_.str();
    dm.DataModuleCreate();
    EXPECT_TRUE(dm.VISCAPresetTable->Active());
  }
  // A VISCA position with the given cameras programmed at pan `pan + camera`.
  void AddVISCA(int position, std::initializer_list<int> cameras, int pan, int zoom = 0) {
    TTable& t = *dm.VISCAPresetTable;
    t.Append();
    t.FieldByName("VISCAPosition")->SetAsInteger(position);
    for (int n = 1; n <= 7; ++n) {
      bool on = std::find(cameras.begin(), cameras.end(), n) != cameras.end();
      t.FieldByName(TDM2::VISCAField(n, "PanPosition"))->SetAsInteger(pan + n);
      t.FieldByName(TDM2::VISCAField(n, "TiltPosition"))->SetAsInteger(-n);
      t.FieldByName(TDM2::VISCAField(n, "ZoomPosition"))->SetAsInteger(zoom);
      t.FieldByName(TDM2::VISCAField(n, "Programmed"))->SetAsInteger(on ? 1 : 0);
    }
    t.Post();
  }
  void AddBBV(int position, int camera, int preset) {
    TTable& t = *dm.CameraPresetTable;
    t.Append();
    t.FieldByName("CameraPosition")->SetAsInteger(position);
    t.FieldByName("CameraNumber")->SetAsInteger(camera);
    t.FieldByName("CameraPreset")->SetAsInteger(preset);
    t.Post();
  }

private:
  testsupport::TempDir app_, root_;

public:
  TDM2 dm;
};

}  // namespace cameratest
