// The registry of the program's own pictures.
#include <QImage>
#include <QPoint>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/visual/graphics.h"
#include "platform/visual/graphics_qt.h"
#include "resources/embedded.h"

// Keeps one table of named pictures, seeded from the compiled-in image files on first use and
// added to by registration. An entry holds either the bytes of a picture file or a function that
// paints a bitmap, and loading turns either kind into a QImage. The table is reached under one
// mutex, and keys are upper-cased so that names match in any case.
HINSTANCE HInstance = &HInstance;

namespace {

struct Entry {
  std::string data;
  std::function<void(TBitmap&)> make;
  TPoint hot;
};

// The prefix lets a bitmap and a cursor share a name: "ok" becomes "B:OK" or "C:OK".
String Key(const String& name, TResourceType type) {
  String k = type == rtBitmap ? "B:" : "C:";
  for (char ch : name) k += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return k;
}

std::mutex& TableMutex() {
  static std::mutex m;
  return m;
}

// Holds the compiled-in files from the first use on.
std::map<String, Entry>& Table() {
  static std::map<String, Entry> table = [] {
    std::map<String, Entry> t;
    for (const auto& [file, bytes] : resources::ImageFiles()) {
      String name(file);
      size_t dot = name.rfind('.');
      String ext = dot == String::npos ? String() : name.substr(dot + 1);
      for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      TResourceType type = ext == "cur" ? rtCursor : rtBitmap;
      // A name without a dot is kept whole, since substr then gets npos as its length.
      t[Key(name.substr(0, dot), type)] = Entry{String(bytes), {}, {}};
    }
    return t;
  }();
  return table;
}

// A cursor file's first image keeps its hot spot in the directory entry.
bool CurHotSpot(const std::string& data, QPoint& hot) {
  auto u16 = [&](size_t at) {
    return static_cast<int>(static_cast<unsigned char>(data[at]) | (static_cast<unsigned char>(data[at + 1]) << 8));
  };
  // 22 bytes are the 6-byte header and one 16-byte directory entry; type 2 in the header marks a
  // cursor file.
  if (data.size() < 22 || u16(0) != 0 || u16(2) != 2) return false;
  hot = QPoint(u16(10), u16(12));
  return true;
}

}  // namespace

void RegisterResource(const String& Name, TResourceType Type, std::string_view Data, TPoint HotSpot) {
  std::lock_guard lock(TableMutex());
  Table()[Key(Name, Type)] = Entry{String(Data), {}, HotSpot};
}

void RegisterResource(const String& Name, TResourceType Type, std::function<void(TBitmap&)> Make, TPoint HotSpot) {
  std::lock_guard lock(TableMutex());
  Table()[Key(Name, Type)] = Entry{{}, std::move(Make), HotSpot};
}

bool ResourceExists(const String& Name, TResourceType Type) {
  std::lock_guard lock(TableMutex());
  return Table().count(Key(Name, Type)) != 0;
}

bool LoadResourceImage(const String& Name, TResourceType Type, QImage& Image, QPoint* HotSpot) {
  Entry e;
  {
    std::lock_guard lock(TableMutex());
    auto it = Table().find(Key(Name, Type));
    if (it == Table().end()) return false;
    // Copied so that Make runs after the lock is released; a Make that used this registry would
    // otherwise deadlock.
    e = it->second;
  }
  QPoint hot(e.hot.X, e.hot.Y);
  if (e.make) {
    TBitmap b;
    e.make(b);
    const QImage& img = BitmapAccess::Image(b);
    Image = img.convertToFormat(QImage::Format_ARGB32);
    if (Type == rtCursor && b.Transparent()) {
      // Alpha is set on both sides, so only the colours are compared; matching pixels become fully
      // transparent.
      QRgb key = ColorToQRgb(b.TransparentColor()) | 0xFF000000u;
      for (int y = 0; y < Image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(Image.scanLine(y));
        for (int x = 0; x < Image.width(); ++x)
          if ((line[x] | 0xFF000000u) == key) line[x] = 0;
      }
    }
  } else {
    const auto* bytes = reinterpret_cast<const uchar*>(e.data.data());
    int size = static_cast<int>(e.data.size());
    QImage img;
    bool cur = Type == rtCursor && CurHotSpot(e.data, hot);
    // For a cursor file the hot spot in the data has already replaced the registered one. If
    // reading as CUR fails, Qt detects the format itself.
    if (!img.loadFromData(bytes, size, cur ? "CUR" : nullptr) && !img.loadFromData(bytes, size)) return false;
    Image = Type == rtCursor ? img.convertToFormat(QImage::Format_ARGB32) : img;
  }
  if (HotSpot) *HotSpot = hot;
  return !Image.isNull();
}
