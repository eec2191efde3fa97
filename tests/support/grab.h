#pragma once
// Grabbed window images, kept for a person to look at: written as
// <name>.png into the folder named by VR_GRAB_DIR when it is set.
#include <QImage>
#include <QString>

#include <cstdlib>
#include <string>

namespace testsupport {

inline void SaveGrab(const QImage& image, const std::string& name) {
  const char* dir = std::getenv("VR_GRAB_DIR");
  if (!dir || !*dir) return;
  image.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

}  // namespace testsupport
