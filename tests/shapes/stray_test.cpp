// SPDX-License-Identifier: GPL-3.0-or-later
// The stray measure passes over most samples; what it gives must still be
// what measuring every sample gives, to the last bit, and a measure stopped
// at a limit must say so.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "shapes/fit/stray.h"

namespace {

using namespace laserpic::shapes::fit;

// Every sample, every segment: the measure as it reads.
double everySample(const Walk& walk, const std::vector<QPointF>& figure) {
  const size_t m = walk.size(), n = figure.size();
  double length = 0;
  for (size_t i = 0; i < m; ++i)
    if (!walk[i].next.join) length += distance(walk[i].p, walk[(i + 1) % m].p);
  const double spacing = std::max(0.5, length / 5000);
  double worst = 0;
  for (size_t i = 0; i < m; ++i) {
    if (walk[i].next.join) continue;
    const QPointF& a = walk[i].p;
    const QPointF& b = walk[(i + 1) % m].p;
    const int steps = std::max(1, static_cast<int>(distance(a, b) / spacing));
    for (int k = 0; k < steps; ++k) {
      const QPointF p = a + (b - a) * (double(k) / steps);
      double nearest = std::numeric_limits<double>::infinity();
      for (size_t j = 0; j < n; ++j)
        nearest = std::min(nearest, segmentDistance(p, figure[j], figure[(j + 1) % n], nullptr));
      worst = std::max(worst, nearest);
    }
  }
  return worst;
}

std::vector<double> stepsOf(const Walk& walk) {
  std::vector<double> steps;
  for (size_t i = 0; i < walk.size(); ++i)
    steps.push_back(distance(walk[i].p, walk[(i + 1) % walk.size()].p));
  return steps;
}

// Walks of wandering lines with a few joins, against figures that follow
// them closely (on the walk, rounded to the field), loosely (jittered by a
// few units) or hardly (points anywhere), and far from the field.
TEST(Stray, PassingOverSamplesGivesWhatEverySampleGives) {
  const struct {
    const char* name;
    double jitter;
    bool anywhere;
    double offset;
  } kinds[] = {
      {"rounded", 0, false, 0},
      {"jittered", 3, false, 0},
      {"anywhere", 0, true, 0},
      {"far out", 2, false, 9e5},
  };
  std::mt19937 random(7);
  for (const auto& kind : kinds)
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(round));
      std::uniform_real_distribution<double> field(0, 253), turn(-0.6, 0.6), unit(-1, 1);
      Walk walk;
      QPointF at(field(random), field(random));
      double heading = field(random);
      const int count = 50 + round * 60;
      for (int i = 0; i < count; ++i) {
        heading += turn(random);
        at +=
            QPointF(std::cos(heading), std::sin(heading)) * (0.2 + 3 * (round % 3) * std::abs(unit(random)));
        Segment next;
        next.join = i % 97 == 96;
        walk.push_back({at + QPointF(kind.offset, kind.offset), next, next.join});
      }
      std::vector<QPointF> figure;
      for (int k = 0; k < kPoints; ++k) {
        const QPointF on = walk[size_t(k) * walk.size() / kPoints].p;
        const QPointF p = kind.anywhere ? QPointF(field(random), field(random))
                                        : on + QPointF(unit(random), unit(random)) * kind.jitter;
        figure.push_back(kind.jitter == 0 && !kind.anywhere ? QPointF(std::round(p.x()), std::round(p.y()))
                                                            : p);
      }
      const StrayMeter meter(walk, stepsOf(walk));
      const double expected = everySample(walk, figure);
      EXPECT_EQ(meter.measure(figure), expected);
      // Bounded by a limit: the exact value below it, at least the limit above.
      EXPECT_EQ(meter.measure(figure, expected * 1.01 + 1e-9), expected);
      EXPECT_GE(meter.measure(figure, expected * 0.85), expected * 0.85);
    }
}

TEST(Stray, WalkOfJoinsOnlyStraysNowhere) {
  const Walk walk = {{QPointF(0, 0), Segment{-1, true, false}, true},
                     {QPointF(100, 0), Segment{-1, true, false}, true}};
  EXPECT_EQ(StrayMeter(walk, stepsOf(walk)).measure({QPointF(50, 50), QPointF(60, 60)}), 0);
}

}  // namespace
