#pragma once
// The media player for wave files and the count of sound output devices.
// Without a usable device the program beeps instead (MessageBeep).
#include <functional>
#include <memory>

#include "platform/runtime/classes.h"

// Number of sound output devices; a test may replace the answer.
extern std::function<unsigned()> WaveOutDeviceCountHook;
unsigned WaveOutDeviceCount();

class TMediaPlayer : public TComponent {
public:
  explicit TMediaPlayer(TComponent* AOwner = nullptr);
  ~TMediaPlayer() override;

  String FileName() const { return fileName_; }
  void SetFileName(const String& v) { fileName_ = v; }

  // Opens FileName: true when it is a readable wave file (a RIFF/WAVE file
  // with a format and a data chunk). A failed open leaves the player closed.
  bool Open();
  void Close();
  bool IsOpen() const { return open_; }
  // Starts playing the open file from its start; false when closed. The
  // notification (OnNotify, main thread) comes when playing has ended.
  bool Play();
  bool Playing() const;
  unsigned PlayCount() const { return playCount_; }
  // Whether the last Play reached a sound device (false: nothing audible).
  bool Audible() const { return audible_; }

  // Ends the current play as if it had run to its end (tests).
  void FinishPlaying();

  bool Visible = false;
  TNotifyEvent OnNotify;

private:
  void Finished();

  String fileName_;
  bool open_ = false;
  bool audible_ = false;
  bool playing_ = false;
  unsigned playCount_ = 0;
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// True when the file starts as a wave file: "RIFF", size, "WAVE", then a
// "fmt " chunk and a "data" chunk within the file.
bool IsWaveFile(const String& fileName);
