#pragma once
// A simulated chain of one to seven VISCA cameras on a pseudo-terminal. The
// cameras take their addresses from the address-set broadcast, pass IF_Clear
// round the chain, acknowledge commands into their two sockets and complete
// them after a move time, and answer position inquiries. A test can make the
// chain or one camera silent, have a camera answer with an error code, and
// read every message and every camera's position.
#include <cstdint>
#include <map>
#include <vector>

#include "sim/viscaline.h"

namespace sim {

struct CameraPosition {
  std::int16_t Pan = 0;
  std::int16_t Tilt = 0;
  WORD Zoom = 0;
  bool operator==(const CameraPosition&) const = default;
};

class SimulatedVISCAChain : public CameraLine {
public:
  explicit SimulatedVISCAChain(int cameras = 3);
  ~SimulatedVISCAChain() override;

  // ---- Set-up and faults (any thread).
  void SetCameraCount(int cameras);  // 0..7; the chain re-enumerates to see a change
  // Nothing on the chain answers, broadcasts included.
  void SetSilent(bool silent);
  // One camera (1..7, by place in the chain) answers nothing; broadcasts still go round.
  void SetCameraSilent(int camera, bool silent);
  // The camera's next `times` commands are answered with error `code` (socket 0).
  void InjectError(int camera, BYTE code, int times = 1);
  // Time from the acknowledgement until a command completes.
  void SetMoveTime(std::chrono::milliseconds time);
  void SetPosition(int camera, CameraPosition p);

  // ---- What happened (any thread).
  CameraPosition Position(int camera) const;
  int Moves(int camera) const;  // completed drive and zoom commands
  int CameraCount() const;
  bool Enumerated() const;  // an address set went round since the start
  // Every message the program sent, in order, as on the line (one per FF).
  std::vector<std::vector<BYTE>> Received() const;
  // Every message the chain sent.
  std::vector<std::vector<BYTE>> Sent() const;
  void ClearLog();
  // Waits until `count` messages have been received in all; false after `timeout`.
  bool WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const;
  bool WaitForSent(std::size_t count, std::chrono::milliseconds timeout) const;

protected:
  void Bytes(const BYTE* bytes, int count) override;
  void Tick(CameraClock::time_point now) override;

private:
  struct Camera {
    int address = 0;  // 0 until an address set
    bool silent = false;
    BYTE error = 0;
    int errorTimes = 0;
    bool busy[2] = {false, false};
    CameraPosition position;
    int moves = 0;
  };
  struct Completion {
    int camera;
    int socket;
    CameraPosition target;
    bool zoom, panTilt;  // which parts of the position the command sets
  };

  void Message(const std::vector<BYTE>& m);
  void Command(int camera, const std::vector<BYTE>& m);
  void Reply(int camera, std::vector<BYTE> body);
  void Complete(const Completion& c);
  void Reschedule();

  int count_;
  bool silent_ = false;
  bool enumerated_ = false;
  Camera cameras_[7];
  std::chrono::milliseconds moveTime_{0};
  std::vector<BYTE> partial_;
  std::multimap<CameraClock::time_point, Completion> completions_;
  std::vector<std::vector<BYTE>> received_, sent_;
};

}  // namespace sim
