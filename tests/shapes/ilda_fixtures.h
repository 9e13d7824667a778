// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// ILDA files built byte by byte, for the tests of the reader and the tools
// around it.
#include <QByteArray>

#include <vector>

namespace laserpic::shapestest {

struct IldaPoint {
  int x = 0;
  int y = 0;
  bool blanked = false;
  // The colour index (formats 0 and 1) or 0xRRGGBB (formats 4 and 5); -1
  // for a colour that is neither black nor in a test's palette.
  int colour = -1;
};

inline void putBig16(QByteArray& b, int v) {
  b.append(char((v >> 8) & 0xFF));
  b.append(char(v & 0xFF));
}

inline QByteArray ildaHeader(int format, int count, const char* name = "frame") {
  QByteArray b("ILDA");
  b.append(3, '\0');
  b.append(char(format));
  b.append(QByteArray(name).leftJustified(8, '\0', true));
  b.append(QByteArray("tests").leftJustified(8, '\0'));
  putBig16(b, count);
  putBig16(b, 0);  // frame number
  putBig16(b, 1);  // total frames
  b.append(2, '\0');
  return b;
}

// A frame of format 0, 1, 4 or 5. Colours and Z carry values that a reader
// must ignore.
inline QByteArray ildaFrame(int format, const std::vector<IldaPoint>& points) {
  QByteArray b = ildaHeader(format, int(points.size()));
  for (const IldaPoint& p : points) {
    putBig16(b, p.x);
    putBig16(b, p.y);
    if (format == 0 || format == 4) putBig16(b, 1234);
    b.append(char(p.blanked ? 0x40 : 0));
    if (format == 0 || format == 1) {
      b.append(char(p.colour < 0 ? 7 : p.colour));
    } else if (p.colour < 0) {
      b.append("\x10\x20\x30", 3);
    } else {
      b.append(char(p.colour & 0xFF));  // blue, green, red
      b.append(char((p.colour >> 8) & 0xFF));
      b.append(char((p.colour >> 16) & 0xFF));
    }
  }
  return b;
}

inline QByteArray ildaPalette(int entries) {
  QByteArray b = ildaHeader(2, entries, "palette");
  for (int i = 0; i < entries; ++i) b.append("\xFF\x80\x00", 3);
  return b;
}

// A palette of the given colours, 0xRRGGBB each.
inline QByteArray ildaPalette(const std::vector<int>& colours) {
  QByteArray b = ildaHeader(2, int(colours.size()), "palette");
  for (const int c : colours) {
    b.append(char((c >> 16) & 0xFF));  // red, green, blue
    b.append(char((c >> 8) & 0xFF));
    b.append(char(c & 0xFF));
  }
  return b;
}

inline QByteArray ildaEnd(int format = 5) { return ildaHeader(format, 0, ""); }

// ILDA units for a field position: x = 127 + X/256, y = 127 - Y/256.
inline IldaPoint fieldPoint(int x, int y, bool blanked = false) {
  return {(x - 127) * 256, (127 - y) * 256, blanked};
}

}  // namespace laserpic::shapestest
