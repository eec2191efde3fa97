#pragma once
// One seat of the vote-result seat plan: four objects (presence, Yes, No,
// Abstain), each with its shape, size, place, angle and an on and an off
// look. The seat draws itself on the canvas of its holder's paint box.
#include <cstdint>

#include "platform/visual/graphics.h"

// One object of a seat. A negative Shape is the one's complement of the
// object's own shape and marks it "as Yes": on the hall display it is drawn
// in the Yes object's place and shape, in its own on colours.
struct vrsobject {
  std::int8_t Shape = 0;  // 0 none, 1 square, 2 rectangle, 3 circle
  std::uint32_t XSize = 10, YSize = 10;
  std::int32_t XPos = 0, YPos = 0;
  std::uint32_t Angle = 0;  // degrees clockwise about the reference corner
  TPoint Corners[4] = {};
  TColor OnColor = static_cast<TColor>(0xFFFFFF);
  TColor OffColor = static_cast<TColor>(0xC0C0C0);
  TColor OnOutlineColor = static_cast<TColor>(0);
  std::int32_t OnOutlineWidth = 0;
  TColor OffOutlineColor = static_cast<TColor>(0);
  std::int32_t OffOutlineWidth = 0;
  BYTE On = 0;
  BYTE Blink = 0;
};

class GEVrsSeat {
public:
  // The objects of the hall display's seats exclude each other (independent
  // false); the editor's are independent.
  GEVrsSeat(TCanvas* canvas, bool independent);

  static constexpr int PresentObject = 0, YesObject = 1, NoObject = 2, AbstainObject = 3;
  // SetOn's index for the three vote objects together.
  static constexpr int AllVoteObjects = 255;
  static constexpr std::uint32_t MaxSize = 256, MaxOutlineWidth = 100, MaxAngle = 359;
  // The plane of the seat plan: what a window can show (16-bit coordinates).
  static constexpr std::int32_t PlaneMin = -32768, PlaneMax = 32767;

  BYTE SuspendGeometry = 0;
  BYTE Drawable = 0;
  vrsobject Objects[4];
  TCanvas* Canvas = nullptr;  // the holder's; not owned
  BYTE Independent = 0;

  // Each returns false, changing nothing, for an index outside 0..3 or a
  // value outside its bound. None draws.
  bool SetShape(int index, std::int8_t shape);
  bool SetXSize(int index, std::uint32_t width);
  bool SetYSize(int index, std::uint32_t height);
  bool SetXPos(int index, std::int32_t x);
  bool SetYPos(int index, std::int32_t y);
  bool SetAngle(int index, std::uint32_t degrees);
  bool SetOnOutlineWidth(int index, std::uint32_t width);
  bool SetOffOutlineWidth(int index, std::uint32_t width);

  // Switches and draws the objects concerned at once, on the canvas.
  bool SetOn(int index, bool on);
  // Leaves the blinking object's drawing to the holder's blink step.
  bool SetBlink(int index, bool blink);
  bool DrawObject(int index, bool on);
  void DrawAll();

  // The range of the reference corners of the objects with a shape, as
  // signed numbers (a seat may stand left of or above the plan's origin).
  // False, with smallest above largest, for a seat without shapes.
  bool GetXRange(std::int32_t& smallest, std::int32_t& largest) const;
  bool GetYRange(std::int32_t& smallest, std::int32_t& largest) const;
  void MoveX(std::int32_t delta);
  void MoveY(std::int32_t delta);
  // Sizes, places and outline widths times the factor, rounded; the setters'
  // bounds are not applied.
  void Scale(float factor);
  bool ComputeCorners(int index);

private:
  static bool ValidIndex(int index) { return index >= 0 && index <= 3; }
  bool AnyVoteObjectOn() const;
};
