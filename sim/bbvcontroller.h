#pragma once
// A simulated BBV TX1500 camera controller on a pseudo-terminal: it records
// every line the program sends, with the line settings in force when the line
// arrived, and keeps which preset each camera was last sent to. A test can
// make it stop reading or talk back unasked.
#include <map>
#include <string>
#include <vector>

#include "sim/viscaline.h"

namespace sim {

class SimulatedBBVController : public CameraLine {
public:
  struct Line {
    std::string text;  // without the CR LF
    ObservedLine settings;
  };

  SimulatedBBVController() = default;
  ~SimulatedBBVController() override;

  std::vector<Line> Lines() const;
  std::vector<std::string> Texts() const;
  void ClearLines();
  bool WaitForLines(std::size_t count, std::chrono::milliseconds timeout) const;
  // The preset a camera was last recalled to; 0 when never.
  int PresetOf(int camera) const;

protected:
  void Bytes(const BYTE* bytes, int count) override;

private:
  std::string partial_;
  std::vector<Line> lines_;
  int selected_ = 0;
  std::map<int, int> presets_;
};

}  // namespace sim
