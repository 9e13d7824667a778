// SPDX-License-Identifier: GPL-3.0-or-later
#include "beam_light.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace laserpic::shapes {
namespace {

using model::kPointCount;

double stepLength(const model::PointArray& x, const model::PointArray& y, int i) {
  const int j = (i + 1) % kPointCount;
  return std::hypot(double(x[j]) - x[i], double(y[j]) - y[i]);
}

bool sameSpot(const model::PointArray& x, const model::PointArray& y, int i, int j) {
  return x[i] == x[j] && y[i] == y[j];
}

QString decimal(double v) { return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')); }

// The beam's width on the wall, about half a field unit either side: the
// spread of the blur that turns the splatted light into lines and spots.
constexpr double kBeamSigma = 0.5;

// The pixel of field coordinate v: a field unit is `scale` pixels, and
// the unit's centre is the pixel's.
double toPixel(double v, double scale) { return (v + 0.5) * scale; }

// Adds `amount` at a point between pixels, shared among the four around it.
void splat(std::vector<float>& light, int size, double px, double py, double amount) {
  px -= 0.5;
  py -= 0.5;
  const int x0 = int(std::floor(px)), y0 = int(std::floor(py));
  const double fx = px - x0, fy = py - y0;
  const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  const int xs[4] = {x0, x0 + 1, x0, x0 + 1}, ys[4] = {y0, y0, y0 + 1, y0 + 1};
  for (int k = 0; k < 4; ++k)
    if (xs[k] >= 0 && ys[k] >= 0 && xs[k] < size && ys[k] < size)
      light[std::size_t(ys[k]) * size + xs[k]] += float(amount * w[k]);
}

// A separable Gaussian of the beam's width, in rows and then in columns.
// The kernel is cut at two sigmas and sums to 1, so light is kept (but for
// what falls off the edge).
void blur(std::vector<float>& light, int size, double scale) {
  const double sigma = kBeamSigma * scale;
  const int radius = std::max(1, int(std::ceil(2 * sigma)));
  std::vector<float> kernel(2 * radius + 1);
  double sum = 0;
  for (int k = -radius; k <= radius; ++k) sum += kernel[k + radius] = float(std::exp(-k * k / (2 * sigma * sigma)));
  for (float& k : kernel) k = float(k / sum);

  std::vector<float> pass(light.size());
  for (int y = 0; y < size; ++y) {
    const float* row = light.data() + std::size_t(y) * size;
    float* out = pass.data() + std::size_t(y) * size;
    for (int x = 0; x < size; ++x) {
      float v = 0;
      const int from = std::max(-radius, -x), to = std::min(radius, size - 1 - x);
      for (int k = from; k <= to; ++k) v += row[x + k] * kernel[k + radius];
      out[x] = v;
    }
  }
  // Columns a row at a time, so the memory is read in order.
  std::fill(light.begin(), light.end(), 0.f);
  for (int y = 0; y < size; ++y) {
    float* out = light.data() + std::size_t(y) * size;
    const int from = std::max(-radius, -y), to = std::min(radius, size - 1 - y);
    for (int k = from; k <= to; ++k) {
      const float w = kernel[k + radius];
      const float* in = pass.data() + std::size_t(y + k) * size;
      for (int x = 0; x < size; ++x) out[x] += in[x] * w;
    }
  }
}

}  // namespace

BeamReadouts beamReadouts(const model::PointArray& x, const model::PointArray& y) {
  BeamReadouts r;
  std::array<double, kPointCount> steps{};
  std::vector<double> moving;
  for (int i = 0; i < kPointCount; ++i) {
    steps[i] = stepLength(x, y, i);
    r.length += steps[i];
    r.longestStep = std::max(r.longestStep, steps[i]);
    if (steps[i] > 0) moving.push_back(steps[i]);
    if (sameSpot(x, y, i, (i + kPointCount - 1) % kPointCount)) ++r.sharedSpots;
  }
  r.meanStep = r.length / kPointCount;
  if (moving.empty()) return r;
  // Repeated points are counted on their own; the median is that of the
  // steps that light a line, so a figure of many repeats keeps a sense.
  const auto middle = moving.begin() + std::ptrdiff_t(moving.size() / 2);
  std::nth_element(moving.begin(), middle, moving.end());
  r.medianStep = *middle;
  if (moving.size() % 2 == 0) r.medianStep = (r.medianStep + *std::max_element(moving.begin(), middle)) / 2;
  r.unevenness = r.longestStep / r.medianStep;
  for (int i = 0; i < kPointCount; ++i) {
    if (steps[i] > 2 * r.medianStep) r.dimSteps.push_back(i);
    const int before = (i + kPointCount - 1) % kPointCount;
    const bool repeated = steps[before] == 0 || steps[i] == 0;
    if (repeated || (steps[before] + steps[i]) / 2 < r.medianStep / 2) r.brightPoints.push_back(i);
  }
  return r;
}

QStringList beamReadoutLines(const BeamReadouts& r) {
  return {QStringLiteral("длина пути: %1").arg(decimal(r.length)),
          QStringLiteral("средний шаг: %1").arg(decimal(r.meanStep)),
          QStringLiteral("самый длинный шаг: %1 (медиана %2)").arg(decimal(r.longestStep), decimal(r.medianStep)),
          QStringLiteral("неравномерность яркости: %1")
              .arg(r.medianStep > 0 ? decimal(r.unevenness) + QStringLiteral("×") : QStringLiteral("—")),
          QStringLiteral("точек на месте предыдущей: %1").arg(r.sharedSpots),
          QStringLiteral("шагов длиннее двух медиан: %1").arg(r.dimSteps.size()),
          QStringLiteral("точек в ярких пятнах: %1").arg(r.brightPoints.size())};
}

BeamExposure beamExposure(const model::PointArray& x, const model::PointArray& y, int size) {
  BeamExposure e{size, std::vector<float>(std::size_t(size) * size)};
  const double scale = size / 256.0;
  // Light per unit of field area: what a pixel gathers, over its area.
  const double perArea = scale * scale;
  for (int i = 0; i < kPointCount; ++i) {
    const int j = (i + 1) % kPointCount;
    const double ax = toPixel(x[i], scale), ay = toPixel(y[i], scale);
    const double bx = toPixel(x[j], scale), by = toPixel(y[j], scale);
    splat(e.light, size, ax, ay, kSpotShare * perArea);
    // Samples half a pixel apart at most share the rest of the point's time.
    const int samples = std::max(1, int(std::ceil(2 * std::hypot(bx - ax, by - ay))));
    const double each = (1 - kSpotShare) * perArea / samples;
    for (int k = 0; k < samples; ++k) {
      const double t = (k + 0.5) / samples;
      splat(e.light, size, ax + t * (bx - ax), ay + t * (by - ay), each);
    }
  }
  blur(e.light, size, scale);
  return e;
}

std::vector<std::uint32_t> beamPixels(const BeamExposure& e, double exposure, Rgb colour) {
  // At exposure 1 a line of 8-unit steps is lit to about 0.6 and one of 40
  // to about 0.2; a repeated point's spot goes towards white, as a glare
  // does on a camera or the eye.
  const float gain = float(20 * exposure);
  const float c[3] = {float(colour.r), float(colour.g), float(colour.b)};
  std::vector<std::uint32_t> pixels(e.light.size());
  for (std::size_t k = 0; k < e.light.size(); ++k) {
    const float v = gain * e.light[k];
    const float lit = v / (1 + v);
    const float glare = v > 6 ? (v - 6) / (v + 18) : 0.f;
    std::uint32_t p = 0xff000000u;
    for (int ch = 0; ch < 3; ++ch) {
      const float value = c[ch] * lit + (255 - c[ch] * lit) * glare;
      p |= std::uint32_t(std::clamp(value + 0.5f, 0.f, 255.f)) << (16 - 8 * ch);
    }
    pixels[k] = p;
  }
  return pixels;
}

BeamSpot beamSpot(const model::PointArray& x, const model::PointArray& y, double phase) {
  double lap = (phase - std::floor(phase)) * kPointCount;
  int i = std::min(int(lap), kPointCount - 1);
  const double t = lap - i;
  const int j = (i + 1) % kPointCount;
  return {i, x[i] + t * (double(x[j]) - x[i]), y[i] + t * (double(y[j]) - y[i])};
}

}  // namespace laserpic::shapes
