/*
 * Checks how TSerialPort finds, opens, probes, configures and loses a device. Temporary folders
 * stand in for the device and system trees when ports are listed, and a simulated central unit
 * supplies a terminal path that can really be opened and hung up. Port numbers lead to device
 * names through the settings or a fixed fallback, and an open port holds its device exclusively
 * until it is closed.
 */
#include "platform/os/serial.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/os/registry.h"
#include "sim/centralunit.h"
#include "tests/support/testsupport.h"

namespace {

TEST(SerialPort, DeviceOfPortComesFromTheSettingsElseTtyS) {
  testsupport::ScopedUserFolders folders;
  TRegistry settings;
  ASSERT_TRUE(settings.OpenKey("\\Software\\Vorlan\\VERuriviz", true));
  settings.WriteString("ComPort3Device", "/dev/pts/77");
  settings.WriteInteger("ComPort4Device", 5);  // not a device name
  EXPECT_EQ(TSerialPort::DeviceOfPort(3, &settings), "/dev/pts/77");
  // The integer value is passed over, and the fallback counts from zero: port 4 becomes ttyS3,
  // just as port 1 becomes ttyS0.
  EXPECT_EQ(TSerialPort::DeviceOfPort(4, &settings), "/dev/ttyS3");
  EXPECT_EQ(TSerialPort::DeviceOfPort(1, &settings), "/dev/ttyS0");
  EXPECT_EQ(TSerialPort::DeviceOfPort(2, nullptr), "/dev/ttyS1");
}

TEST(SerialPort, SystemDevicesListTheStableNamesFirstThenTheKernelsInNumberOrder) {
  testsupport::TempDir dev, sys;
  // The names are out of order on purpose, and those that are not a known prefix followed by a
  // number must be left out.
  for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty0", "tty",
                           "ttyS", "console", "ttyprintk"})
    testsupport::WriteFile(dev.path() / name, "");
  std::filesystem::create_directories(dev.path() / "serial" / "by-id");
  // The link points to ttyUSB0, which is then listed twice: under its stable name and under the
  // kernel's.
  std::filesystem::create_symlink("../../ttyUSB0", dev.path() / "serial" / "by-id" / "usb-FTDI_FT232R-if00-port0");
  // ttyS1 has no UART behind it; ttyS10 is not described and counts.
  for (const auto& [name, type] : {std::pair{"ttyS0", "4\n"}, {"ttyS1", "0\n"}, {"ttyS2", "4\n"}}) {
    std::filesystem::create_directories(sys.path() / name);
    testsupport::WriteFile(sys.path() / name / "type", type);
  }
  const String d = dev.path().string();
  // Numbers are compared as numbers, so ttyS2 comes before ttyS10, while a plain text sort would
  // swap them.
  EXPECT_EQ(TSerialPort::SystemDevices(d, sys.path().string()),
            (std::vector<String>{d + "/serial/by-id/usb-FTDI_FT232R-if00-port0", d + "/ttyACM0", d + "/ttyS0",
                                 d + "/ttyS2", d + "/ttyS10", d + "/ttyUSB0", d + "/ttyUSB1"}));
  // A device folder that does not exist gives an empty list, not an exception.
  EXPECT_TRUE(TSerialPort::SystemDevices((dev.path() / "none").string(), sys.path().string()).empty());
}

TEST(SerialPort, OnlyAnExistingDeviceNobodyHoldsOpens) {
  testsupport::TempDir dir;
  // An ordinary file can be opened but is no terminal, so existing is not enough to be taken as a
  // port.
  testsupport::WriteFile(dir.path() / "plain", "not a port");
  TSerialPort port;
  EXPECT_FALSE(port.OpenDevice((dir.path() / "missing").string()));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.OpenDevice((dir.path() / "plain").string()));
  // Port numbers begin at 1, so 0 is refused before any settings are needed.
  EXPECT_FALSE(port.Open(0, nullptr));

  sim::SimulatedCentralUnit unit;
  ASSERT_TRUE(unit.Start()) << unit.Error();
  ASSERT_TRUE(port.OpenDevice(unit.SlavePath())) << port.LastError();
  TSerialPort second;
  EXPECT_FALSE(second.OpenDevice(unit.SlavePath())) << "opened twice";
  port.Close();
  EXPECT_TRUE(second.OpenDevice(unit.SlavePath())) << second.LastError();
}

// The device gone under an open port (the far side of the line closed, as
// when a USB adapter is pulled): the read fails, the port says it is lost
// and why, and a port opened again is not. A hung-up line reads as empty;
// its hang-up and the failing write say it is gone.
TEST(SerialPort, ADeviceGoneUnderTheOpenPortIsLost) {
  sim::SimulatedCentralUnit unit;
  ASSERT_TRUE(unit.Start()) << unit.Error();
  TSerialPort port;
  ASSERT_TRUE(port.OpenDevice(unit.SlavePath())) << port.LastError();
  BYTE buffer[16];
  // An idle line reads as 0 bytes, which must not be mistaken for a lost device.
  EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
  EXPECT_FALSE(port.Lost());
  EXPECT_TRUE(port.LostReason().empty());

  unit.DropLine();
  // Wait returns a set of flags, so the hang-up is tested by its bit and others may be set beside
  // it.
  EXPECT_NE(port.Wait(true, false, 2000) & TSerialPort::wfHangup, 0);
  EXPECT_TRUE(port.Lost()) << "the hang-up";
  // After a hang-up the read may give either 0 or an error; only the write is required to fail.
  EXPECT_LE(port.Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(port.Write(buffer, 1), -1);
  EXPECT_TRUE(port.Lost());
  EXPECT_FALSE(port.LostReason().empty());
  testsupport::ExpectSwedish(port.LostReason(), "lost port");

  sim::SimulatedCentralUnit again;
  ASSERT_TRUE(again.Start()) << again.Error();
  // The lost port is opened again without a Close first, and opening must clear its lost state.
  ASSERT_TRUE(port.OpenDevice(again.SlavePath())) << port.LastError();
  EXPECT_FALSE(port.Lost());
}

// The speed the device's line is set to now.
speed_t LineSpeed(const std::string& device) {
  // O_NOCTTY keeps the line from becoming the process's controlling terminal, and O_NONBLOCK keeps
  // open from waiting for a carrier.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios tio{};
  const bool read = fd >= 0 && tcgetattr(fd, &tio) == 0;
  if (fd >= 0) ::close(fd);
  // B0 stands for a speed that could not be read, so it cannot pass for the B2400 expected below.
  return read ? cfgetospeed(&tio) : B0;
}

TEST(SerialPort, AProbeAsksWithoutHoldingOrChangingThePort) {
  testsupport::ScopedUserFolders folders;
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "plain", "not a port");
  sim::SimulatedCentralUnit unit;
  ASSERT_TRUE(unit.Start()) << unit.Error();
  TRegistry settings;
  ASSERT_TRUE(settings.OpenKey("\\Software\\Vorlan\\VERuriviz", true));
  settings.WriteString("ComPort3Device", unit.SlavePath());
  settings.WriteString("ComPort4Device", (dir.path() / "missing").string());
  settings.WriteString("ComPort5Device", (dir.path() / "plain").string());
  EXPECT_TRUE(TSerialPort::Probe(3, &settings));
  EXPECT_FALSE(TSerialPort::Probe(4, &settings));
  EXPECT_FALSE(TSerialPort::Probe(5, &settings));
  EXPECT_FALSE(TSerialPort::Probe(0, &settings));

  TSerialPort port;
  // Sets a known speed first, so that a probe that altered the line would show in the comparison
  // below.
  ASSERT_TRUE(port.Open(3, &settings, {2400, 8, 1, TParity::None})) << port.LastError();
  EXPECT_FALSE(TSerialPort::Probe(3, &settings)) << "a port in use";
  port.Close();
  ASSERT_EQ(LineSpeed(unit.SlavePath()), speed_t(B2400));
  EXPECT_TRUE(TSerialPort::Probe(3, &settings));
  EXPECT_EQ(LineSpeed(unit.SlavePath()), speed_t(B2400)) << "the line as it was";
  // Opening is exclusive, so this would fail if the probe had kept its descriptor.
  EXPECT_TRUE(port.Open(3, &settings)) << "nothing held after the probe";
}

TEST(SerialPort, LineSettingsTheCamerasUseAreAccepted) {
  sim::SimulatedCentralUnit unit;
  ASSERT_TRUE(unit.Start()) << unit.Error();
  TSerialPort port;
  ASSERT_TRUE(port.OpenDevice(unit.SlavePath())) << port.LastError();
  // Five speeds, two data sizes, two stop settings and three parities make 60 combinations, all
  // set on the same open port.
  for (int baud : {600, 1200, 2400, 4800, 9600})
    for (int bits : {7, 8})
      for (int stop : {1, 2})
        for (TParity parity : {TParity::None, TParity::Even, TParity::Odd})
          EXPECT_TRUE(port.SetLine({baud, bits, stop, parity})) << baud << " " << bits << stop << " " << port.LastError();
  // Each of these three has one value out of range: the speed, the data bits or the stop bits.
  EXPECT_FALSE(port.SetLine({1234, 8, 1, TParity::None}));
  EXPECT_FALSE(port.SetLine({9600, 5, 1, TParity::None}));
  EXPECT_FALSE(port.SetLine({9600, 8, 3, TParity::None}));
}

TEST(SerialPort, WaitEndsOnWakeOrTimeOut) {
  TSerialPort port;  // closed: only Wake and the time-out end a wait
  EXPECT_EQ(port.Wait(true, true, 20), 0);
  // A wake that comes before the wait is remembered, so the next Wait ends at once instead of
  // after 5000 ms.
  port.Wake();
  EXPECT_EQ(port.Wait(true, true, 5000), TSerialPort::wfWoken);
}

}  // namespace
