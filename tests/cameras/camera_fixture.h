#pragma once
// A simulated camera device named in the settings as the device of a port
// number, so drivers open it by number as the program does; and a recorder of
// the VISCA driver's notifications.
#include <gtest/gtest.h>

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
