#pragma once
// A simulated central unit joined to a running link over a pseudo-terminal:
// what a test or a benchmark needs to talk to the unit through the real byte
// path.
#include <initializer_list>
#include <memory>

#include "engine/commthrd.h"
#include "sim/centralunit.h"

namespace sim {

class SimulatedLink {
public:
  struct Options {
    bool pacing = false;  // 9600-baud byte pacing in the unit
    // Use the program's CentralUnitPort and make the link SerialLinkThread
    // for the link's lifetime, so program code finds it where it looks.
    bool asCentralUnitLink = false;
  };

  SimulatedLink();
  explicit SimulatedLink(Options options);
  // Stops the link, joins and deletes its thread, closes the port, stops the unit.
  ~SimulatedLink();
  SimulatedLink(const SimulatedLink&) = delete;
  SimulatedLink& operator=(const SimulatedLink&) = delete;

  // Whether the unit, the port and the link all came up; Error() says why not.
  bool Ready() const { return ready_; }
  const String& Error() const { return error_; }

  SimulatedCentralUnit& Unit() { return unit_; }
  sercomm& Link() { return *link_; }
  TSerialPort& Port() { return *port_; }

  // One request as the program makes it: send, then wait for the next frame
  // of the expected type.
  bool Request(DWORD address, std::initializer_list<BYTE> payload, BYTE expectedType,
               receive_package* reply = nullptr, DWORD timeoutMs = 2000);

private:
  SimulatedCentralUnit unit_;
  std::unique_ptr<TSerialPort> ownPort_;
  TSerialPort* port_ = nullptr;
  std::unique_ptr<sercomm> link_;
  bool global_ = false;
  bool ready_ = false;
  String error_;
};

}  // namespace sim
