#pragma once
// Windows metafiles (.EMF and .WMF) as vector pictures, drawn scaled.
#include <memory>

#include "platform/visual/graphics.h"

// A metafile keeps the bytes it was read from; drawing plays them as a vector
// picture at whatever size it is drawn, so a stretched background stays sharp.
// Width and Height are screen pixels (96 per inch); MMWidth and MMHeight the
// picture frame in hundredths of a millimetre, as the file's header gives it.
class TMetafile : public TGraphic {
public:
  TMetafile();
  ~TMetafile() override;
  void Assign(const TMetafile& other);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Changing the size in pixels changes the frame in step, and back.
  void SetWidth(int w) override;
  void SetHeight(int h) override;
  int MMWidth() const { return mmWidth_; }
  int MMHeight() const { return mmHeight_; }
  void SetMMWidth(int v);
  void SetMMHeight(int v);
  // True for an enhanced metafile (.EMF), false for a Windows one (.WMF).
  bool Enhanced() const { return enhanced_; }
  bool Empty() const override;

  // The kind is told by the file's content, not its name. A file that is not
  // a metafile that can be read throws EInvalidGraphic naming the file.
  void LoadFromFile(const String& FileName) override;
  // The bytes as read; an empty metafile throws EInvalidGraphic.
  void SaveToFile(const String& FileName) const override;
  // As LoadFromFile, from the file's bytes; Name is the file named in errors.
  void LoadFromBytes(const String& Bytes, const String& Name);
  void Clear();

protected:
  void DrawOn(TCanvas& ACanvas, const TRect& R) override;

private:
  struct Impl;
  std::shared_ptr<const Impl> d_;  // shared between copies: never changed once read
  int width_ = 0, height_ = 0, mmWidth_ = 0, mmHeight_ = 0;
  bool enhanced_ = true;
};
