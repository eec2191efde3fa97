/*
 * Wires a simulated unit's pseudo-terminal to a serial port and a link thread, so requests cross
 * real bytes. Construction goes unit, port, link thread, and stops at the first failure with
 * error_ set; destruction runs in reverse.
 */
#include "sim/simlink.h"

namespace sim {

SimulatedLink::SimulatedLink() : SimulatedLink(Options{}) {}

SimulatedLink::SimulatedLink(Options options) : global_(options.asCentralUnitLink) {
  unit_.SetPacing(options.pacing);
  if (global_) {
    port_ = &CentralUnitPort;
  } else {
    ownPort_ = std::make_unique<TSerialPort>();
    port_ = ownPort_.get();
  }
  link_ = std::make_unique<sercomm>(*port_);
  if (global_) SerialLinkThread = link_.get();
  if (!unit_.Start()) {
    error_ = unit_.Error();
    return;
  }
  if (!port_->OpenDevice(unit_.SlavePath())) {
    error_ = port_->LastError();
    return;
  }
  link_->Resume();
  link_->SetActive(true);
  ready_ = true;
}

// Resume comes first because a constructor that returned early never resumed the link, and WaitFor
// needs a thread that can run to its end.
SimulatedLink::~SimulatedLink() {
  link_->Resume();
  link_->SetActive(false);
  link_->Terminate();
  link_->WaitFor();
  if (global_ && SerialLinkThread == link_.get()) SerialLinkThread = nullptr;
  link_.reset();
  port_->Close();
  unit_.Stop();
}

bool SimulatedLink::Request(DWORD address, std::initializer_list<BYTE> payload, BYTE expectedType,
                            receive_package* reply, DWORD timeoutMs) {
  receive_package scratch{};
  if (!link_->SendPacket(address, payload.begin(), int(payload.size()))) return false;
  return link_->ReceivePacket(reply ? *reply : scratch, timeoutMs, expectedType);
}

}  // namespace sim
