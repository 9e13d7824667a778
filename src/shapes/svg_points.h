// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The points a document surely gives the recorder, counted while it is
// rewritten, so that one far over the limit is refused before the renderer
// parses it. Every count is a lower bound: what the renderer might read
// otherwise counts for nothing, so a document that would be drawn within
// the limit is never refused here.
#include <QStringView>

#include <vector>

namespace laserpic::shapes::svg {

// The fewest points of the outline the recorder keeps of a path's data:
// each segment that leaves the current point adds one. Counting stops at
// anything the renderer might read its own way (arcs and their flags, an
// odd number or separator, a coordinate it would drop).
qsizetype leastPathPoints(QStringView data);

// The points of a polyline's or polygon's list, every pair of which is
// drawn; none for a list the renderer might read otherwise.
qsizetype leastListPoints(QStringView points);

// Whether the element being written surely fills or strokes its outline:
// the fill, stroke, their opacities, the stroke's width, the opacity,
// display and visibility it inherits and sets, as written for the renderer.
// A value the renderer might take otherwise, a <switch> (which draws one
// child) and conditions make it unsure.
class SureFill {
 public:
  void enter(bool doubtful);
  // One attribute of the element entered last, as written.
  void take(QStringView name, QStringView value);
  void leave() { mLevels.pop_back(); }
  bool sure() const;

 private:
  // A property the element inherits unless it sets it, each of its
  // settings (an attribute, a declaration of its style) surely showing.
  struct Inherited {
    bool shows;
    bool own = false;
    void set(bool settingShows) {
      shows = (own ? shows : true) && settingShows;
      own = true;
    }
  };
  struct Level {
    Inherited fill{true};  // the renderer starts with black
    Inherited fillOpacity{true};
    Inherited stroke{false};  // and with no stroke
    Inherited strokeOpacity{true};
    Inherited strokeWidth{true};
    double opacity = 1;
    bool doubtful = false;
  };
  std::vector<Level> mLevels;
};

}  // namespace laserpic::shapes::svg
