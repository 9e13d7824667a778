// SPDX-License-Identifier: GPL-3.0-or-later
#include "beam_light.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/russian_numbers.h"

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

// The beam's width on the wall, about half a field unit either side: the
// spread of the blur that turns the splatted light into lines and spots.
constexpr double kBeamSigma = 0.5;

// The pixel of field coordinate v: a field unit is `scale` pixels, and
// the unit's centre is the pixel's.
double toPixel(double v, double scale) { return (v + 0.5) * scale; }

using Box = BeamExposure::Box;

// Adds `amount` at a point between pixels, shared among the four around it.
// `checked`: the point may lie at or beyond the edge.
template <bool checked>
inline void splat(float* light, int size, double px, double py, double amount) {
  px -= 0.5;
  py -= 0.5;
  const int x0 = int(std::floor(px)), y0 = int(std::floor(py));
  const float fx = float(px - x0), fy = float(py - y0), a = float(amount);
  const float w[4] = {a * (1 - fx) * (1 - fy), a * fx * (1 - fy), a * (1 - fx) * fy, a * fx * fy};
  if constexpr (!checked) {
    float* p = light + std::ptrdiff_t(y0) * size + x0;
    p[0] += w[0];
    p[1] += w[1];
    p[size] += w[2];
    p[size + 1] += w[3];
  } else {
    const int xs[4] = {x0, x0 + 1, x0, x0 + 1}, ys[4] = {y0, y0, y0 + 1, y0 + 1};
    for (int k = 0; k < 4; ++k)
      if (xs[k] >= 0 && ys[k] >= 0 && xs[k] < size && ys[k] < size)
        light[std::ptrdiff_t(ys[k]) * size + xs[k]] += w[k];
  }
}

// Light from a to b (pixels), `amount` in all, in samples about a pixel
// apart; the box grows to hold what it lit.
void splatLine(std::vector<float>& light, int size, Box& box, double ax, double ay, double bx, double by,
               double amount) {
  const double left = std::min(ax, bx) - 0.5, right = std::max(ax, bx) - 0.5;
  const double top = std::min(ay, by) - 0.5, bottom = std::max(ay, by) - 0.5;
  box.left = std::max(0, std::min(box.left, int(std::floor(left))));
  box.top = std::max(0, std::min(box.top, int(std::floor(top))));
  box.right = std::min(size - 1, std::max(box.right, int(std::floor(right)) + 1));
  box.bottom = std::min(size - 1, std::max(box.bottom, int(std::floor(bottom)) + 1));
  const bool inside = left >= 0 && top >= 0 && right < size - 1 && bottom < size - 1;
  const int samples = std::max(1, int(std::ceil(std::hypot(bx - ax, by - ay))));
  const double each = amount / samples;
  const double dx = (bx - ax) / samples, dy = (by - ay) / samples;
  double x = ax + dx / 2, y = ay + dy / 2;
  for (int k = 0; k < samples; ++k, x += dx, y += dy) {
    if (inside)
      splat<false>(light.data(), size, x, y, each);
    else
      splat<true>(light.data(), size, x, y, each);
  }
}

std::vector<float> beamKernel(double scale, int& radius) {
  const double sigma = kBeamSigma * scale;
  radius = std::max(1, int(std::ceil(2 * sigma)));
  std::vector<float> kernel(2 * radius + 1);
  double sum = 0;
  for (int k = -radius; k <= radius; ++k)
    sum += kernel[k + radius] = float(std::exp(-k * k / (2 * sigma * sigma)));
  for (float& k : kernel) k = float(k / sum);
  return kernel;
}

// A separable Gaussian of the beam's width, in rows and then in columns,
// over the lit box and its margin only: the rest stays dark. The kernel is
// cut at two sigmas and sums to 1, so light is kept (but for what falls off
// the edge).
void blur(std::vector<float>& light, int size, double scale, Box& box) {
  if (box.empty()) return;
  int radius = 0;
  const std::vector<float> kernel = beamKernel(scale, radius);
  const int left = std::max(0, box.left - radius), right = std::min(size - 1, box.right + radius);
  const int top = std::max(0, box.top - radius), bottom = std::min(size - 1, box.bottom + radius);
  const int width = right - left + 1;

  // Rows: each lit row into a padded copy, so the inner loop needs no
  // checks. Scratch memory is kept for the next call: fresh pages would cost
  // more than the blur.
  const int rows = box.bottom - box.top + 1;
  thread_local std::vector<float> pass, padded;
  pass.resize(std::size_t(rows) * width);
  padded.assign(std::size_t(width) + 2 * radius, 0.f);
  for (int y = box.top; y <= box.bottom; ++y) {
    float* row = light.data() + std::size_t(y) * size;
    std::copy(row + box.left, row + box.right + 1, padded.begin() + (box.left - left) + radius);
    float* out = pass.data() + std::size_t(y - box.top) * width;
    std::fill_n(out, width, 0.f);
    for (int k = 0; k <= 2 * radius; ++k) {
      const float w = kernel[k];
      const float* in = padded.data() + k;
      for (int x = 0; x < width; ++x) out[x] += in[x] * w;
    }
    std::fill(row + box.left, row + box.right + 1, 0.f);
  }
  // Columns a row at a time, so the memory is read in order.
  for (int y = top; y <= bottom; ++y) {
    float* out = light.data() + std::size_t(y) * size + left;
    const int from = std::max(box.top - y, -radius), to = std::min(box.bottom - y, radius);
    for (int k = from; k <= to; ++k) {
      const float w = kernel[k + radius];
      const float* in = pass.data() + std::size_t(y + k - box.top) * width;
      for (int x = 0; x < width; ++x) out[x] += in[x] * w;
    }
  }
  box = {left, top, right, bottom};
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
  return {QStringLiteral("длина пути: %1").arg(model::decimalText(r.length)),
          QStringLiteral("средний шаг: %1").arg(model::decimalText(r.meanStep)),
          QStringLiteral("самый длинный шаг: %1 (медиана %2)")
              .arg(model::decimalText(r.longestStep), model::decimalText(r.medianStep)),
          QStringLiteral("неравномерность яркости: %1")
              .arg(r.medianStep > 0 ? model::decimalText(r.unevenness) + QStringLiteral("×")
                                    : QStringLiteral("—")),
          QStringLiteral("точек на месте предыдущей: %1").arg(r.sharedSpots),
          QStringLiteral("шагов длиннее двух медиан: %1").arg(r.dimSteps.size()),
          QStringLiteral("точек в ярких пятнах: %1").arg(r.brightPoints.size())};
}

void exposeBeam(const model::PointArray& x, const model::PointArray& y, int size, BeamExposure& e) {
  if (e.size != size || e.light.size() != std::size_t(size) * size) {
    e.size = size;
    e.light.assign(std::size_t(size) * size, 0.f);
  } else {
    // Only the box lit last time holds light.
    for (int row = e.lit.top; row <= e.lit.bottom; ++row)
      std::fill_n(e.light.data() + std::size_t(row) * size + e.lit.left, e.lit.right - e.lit.left + 1, 0.f);
  }
  Box box;
  const double scale = size / 256.0;
  // Light per unit of field area: what a pixel gathers, over its area.
  const double perArea = scale * scale;
  for (int i = 0; i < kPointCount; ++i) {
    const int j = (i + 1) % kPointCount;
    const double ax = toPixel(x[i], scale), ay = toPixel(y[i], scale);
    const double bx = toPixel(x[j], scale), by = toPixel(y[j], scale);
    // The spot, then the rest of the point's time along the step.
    splatLine(e.light, size, box, ax, ay, ax, ay, kSpotShare * perArea);
    splatLine(e.light, size, box, ax, ay, bx, by, (1 - kSpotShare) * perArea);
  }
  blur(e.light, size, scale, box);
  e.lit = box;
}

BeamExposure beamExposure(const model::PointArray& x, const model::PointArray& y, int size) {
  BeamExposure e;
  exposeBeam(x, y, size, e);
  return e;
}

void paintBeam(const BeamExposure& e, double exposure, Rgb colour, std::uint32_t* pixels,
               std::ptrdiff_t stride) {
  // At exposure 1 a line of 8-unit steps is lit to about 0.6 and one of 40
  // to about 0.2; a repeated point's spot goes towards white, as a glare
  // does on a camera or the eye.
  const float gain = float(20 * exposure);
  const float c[3] = {float(colour.r), float(colour.g), float(colour.b)};
  constexpr std::uint32_t kBlack = 0xff000000u;
  for (int y = 0; y < e.size; ++y) {
    std::uint32_t* row = pixels + y * stride;
    if (y < e.lit.top || y > e.lit.bottom) {
      std::fill_n(row, e.size, kBlack);
      continue;
    }
    std::fill_n(row, e.lit.left, kBlack);
    std::fill_n(row + e.lit.right + 1, e.size - e.lit.right - 1, kBlack);
    const float* light = e.light.data() + std::size_t(y) * e.size;
    for (int x = e.lit.left; x <= e.lit.right; ++x) {
      if (light[x] <= 0) {
        row[x] = kBlack;
        continue;
      }
      const float v = gain * light[x];
      const float lit = v / (1 + v);
      const float glare = v > 6 ? (v - 6) / (v + 18) : 0.f;
      std::uint32_t p = kBlack;
      for (int ch = 0; ch < 3; ++ch) {
        const float value = c[ch] * lit + (255 - c[ch] * lit) * glare;
        p |= std::uint32_t(std::clamp(value + 0.5f, 0.f, 255.f)) << (16 - 8 * ch);
      }
      row[x] = p;
    }
  }
}

std::vector<std::uint32_t> beamPixels(const BeamExposure& e, double exposure, Rgb colour) {
  std::vector<std::uint32_t> pixels(e.light.size());
  paintBeam(e, exposure, colour, pixels.data(), e.size);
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
