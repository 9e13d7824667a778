// SPDX-License-Identifier: GPL-3.0-or-later
// How faithfully the fitter draws what a source shows.
//
// For every SVG it reads the file with our reader, fits it into the field
// and measures the coverage error: the largest distance, in field units,
// from the visible outline to the figure (the 256-point closed path, joins
// included). The visible outline comes from an independent reading, not
// ours: rsvg-convert renders the file, and the edges of its ink are mapped
// onto the field the way the fitter places a drawing. Each edge point looks
// its distance up in a distance transform of the rasterised figure.
//
// Also: a k x k grid of circles against an even-sampling stand-in (error
// from the geometry, no rendering), and the walk of a single-stroke word
// against the same word in an outline font at the same letter height.
//
//   fidelity [--worst N] [--csv FILE] [--threads N] [--pixels N] [--alpha A]
//            [--exact] [--stand-in] [--grid] [--laser] [FOLDER|FILE.svg ...]
//
// --stand-in measures the stand-in's figures of the SVG files instead of
// the fitter's: the yardstick for what the fitter should at least reach.
// Without a folder or file it reads the symbolic icons of the Adwaita theme;
// without any of those and without --grid or --laser it does all three.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineF>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "shapes/fitter.h"
#include "shapes/outline_text.h"
#include "shapes/sample_drawings.h"
#include "shapes/svg.h"
#include "shapes/text.h"

extern char** environ;

using namespace laserpic;

namespace {

constexpr int kPoints = model::kPointCount;
// Where the fitter puts the longer side of a drawing.
constexpr double kFitLow = 2.0;
constexpr double kFitHigh = 253.0;
const char* const kDefaultFolder = "/usr/share/icons/Adwaita";

struct Options {
  int worst = 10;
  QString csv;
  int threads = std::max(1u, std::thread::hardware_concurrency());
  int pixels = 1024;     // longer side of the rendered page
  double alpha = 0.25;   // share of full opacity from which a pixel counts as ink
  bool exact = false;    // exact distances instead of the distance transform
  bool standIn = false;  // figures from the even-sampling stand-in, not from the fitter
  bool grid = false;
  bool laser = false;
  QStringList paths;
};

using Polyline = std::vector<QPointF>;

Polyline figureOf(const shapes::FitResult& r) {
  Polyline out;
  for (int i = 0; i < kPoints; ++i) out.push_back(QPointF(r.x[i], r.y[i]));
  return out;
}

// Distance from p to a closed polyline.
double distanceToClosed(const QPointF& p, const Polyline& path) {
  double best = std::numeric_limits<double>::infinity();
  const size_t n = path.size();
  for (size_t i = 0; i < n; ++i)
    best = std::min(best, shapestest::distanceToSegment(p, path[i], path[(i + 1) % n]));
  return best;
}

// ---------------------------------------------------------------------------
// Distance transform of a rasterised figure.

// Squared distances along one line (Felzenszwalb and Huttenlocher): the
// lower envelope of the parabolas rooted at every cell.
void distanceLine(const std::vector<double>& f, int n, std::vector<double>& d, std::vector<int>& v,
                  std::vector<double>& z) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  auto meet = [&](int q, int r) {
    return ((f[q] + double(q) * q) - (f[r] + double(r) * r)) / (2.0 * (q - r));
  };
  int k = 0;
  v[0] = 0;
  z[0] = -kInf;
  z[1] = kInf;
  for (int q = 1; q < n; ++q) {
    double s = meet(q, v[k]);
    while (s <= z[k]) s = meet(q, v[--k]);
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = kInf;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    const double dq = q - v[k];
    d[q] = dq * dq + f[v[k]];
  }
}

// The figure drawn into a grid of `perUnit` cells per field unit, with the
// Euclidean distance from every cell to the nearest cell the figure crosses.
class FigureDistance {
 public:
  FigureDistance(const Polyline& figure, int perUnit) : mPerUnit(perUnit) {
    mSide = int((kFieldHigh - kFieldLow) * perUnit);
    // Far beyond any distance on the grid, yet exact enough in a double
    // when the squares of cell offsets are added to it.
    constexpr double kFar = 1e15;
    mSquared.assign(size_t(mSide) * mSide, kFar);
    const size_t n = figure.size();
    for (size_t i = 0; i < n; ++i) {
      const QPointF a = figure[i], b = figure[(i + 1) % n];
      const int steps = std::max(1, int(std::ceil(QLineF(a, b).length() * perUnit * 4)));
      for (int s = 0; s <= steps; ++s) {
        const size_t c = cellOf(a + (b - a) * (double(s) / steps));
        if (c != npos) mSquared[c] = 0;
      }
    }
    std::vector<double> f(mSide), d(mSide), z(mSide + 1);
    std::vector<int> v(mSide);
    for (int x = 0; x < mSide; ++x) {
      for (int y = 0; y < mSide; ++y) f[y] = mSquared[size_t(y) * mSide + x];
      distanceLine(f, mSide, d, v, z);
      for (int y = 0; y < mSide; ++y) mSquared[size_t(y) * mSide + x] = d[y];
    }
    for (int y = 0; y < mSide; ++y) {
      double* row = &mSquared[size_t(y) * mSide];
      std::copy(row, row + mSide, f.begin());
      distanceLine(f, mSide, d, v, z);
      std::copy(d.begin(), d.end(), row);
    }
  }

  // In field units; points off the grid fall back on the nearest cell.
  double at(const QPointF& p) const {
    const int x = std::clamp(int(std::floor((p.x() - kFieldLow) * mPerUnit)), 0, mSide - 1);
    const int y = std::clamp(int(std::floor((p.y() - kFieldLow) * mPerUnit)), 0, mSide - 1);
    return std::sqrt(mSquared[size_t(y) * mSide + x]) / mPerUnit;
  }

 private:
  // A margin around the field, so that nothing near its edge is cut off.
  static constexpr double kFieldLow = -8;
  static constexpr double kFieldHigh = 264;
  static constexpr size_t npos = size_t(-1);

  size_t cellOf(const QPointF& p) const {
    const int x = int(std::floor((p.x() - kFieldLow) * mPerUnit));
    const int y = int(std::floor((p.y() - kFieldLow) * mPerUnit));
    if (x < 0 || y < 0 || x >= mSide || y >= mSide) return npos;
    return size_t(y) * mSide + x;
  }

  int mPerUnit;
  int mSide = 0;
  std::vector<double> mSquared;
};

// ---------------------------------------------------------------------------
// The independent reading: rsvg-convert's rendering.

// Runs rsvg-convert on `path` and returns the PNG it writes, or an error.
bool renderWithRsvg(const QString& path, int pixels, QByteArray* png, QString* error) {
  int out[2];
  if (pipe(out) != 0) {
    *error = QStringLiteral("pipe failed");
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string side = std::to_string(pixels);
  const QByteArray file = QFile::encodeName(path);
  std::vector<const char*> argv = {"rsvg-convert", "-w", side.c_str(), "-h",
                                   side.c_str(),   "-a", file.data(),  nullptr};
  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, "rsvg-convert", &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    *error = QStringLiteral("rsvg-convert not found");
    return false;
  }
  png->clear();
  char buffer[65536];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) png->append(buffer, got);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = QStringLiteral("rsvg-convert failed");
    return false;
  }
  return true;
}

// The edges of the ink, in the fitter's field coordinates: one point on
// every side of an ink pixel that borders a pixel that is not ink (the
// page's border counts as not ink). Along the line across that side the
// point sits where the antialiased coverage puts the edge: the alphas of
// the ink pixel and its outer neighbour, in shares of the alpha further
// inside, add up to the ink's reach past the ink pixel's inner side.
bool inkOutline(const QImage& rendered, double alpha, Polyline* outline, QString* error) {
  const QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width(), h = image.height();
  std::vector<float> a(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = qAlpha(row[x]) / 255.0f;
  }
  auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h ? a[size_t(y) * w + x] : 0.0f; };
  auto isInk = [&](int x, int y) { return at(x, y) >= alpha; };
  // Reach of the ink from the inner side of pixel (x, y) towards (dx, dy).
  auto reach = [&](int x, int y, int dx, int dy) {
    const double inner = std::max(at(x, y), at(x - dx, y - dy));
    return std::clamp((at(x, y) + at(x + dx, y + dy)) / inner, 0.0, 2.0);
  };
  Polyline edges;  // in pixels, the page's top left at 0,0
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!isInk(x, y)) continue;
      if (!isInk(x - 1, y)) edges.push_back(QPointF(x + 1 - reach(x, y, -1, 0), y + 0.5));
      if (!isInk(x + 1, y)) edges.push_back(QPointF(x + reach(x, y, 1, 0), y + 0.5));
      if (!isInk(x, y - 1)) edges.push_back(QPointF(x + 0.5, y + 1 - reach(x, y, 0, -1)));
      if (!isInk(x, y + 1)) edges.push_back(QPointF(x + 0.5, y + reach(x, y, 0, 1)));
    }
  if (edges.empty()) {
    *error = QStringLiteral("rsvg: no ink");
    return false;
  }
  // The ink's bounding box onto the field, as the fitter places a drawing.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const QPointF& p : edges) {
    x0 = std::min(x0, p.x()), y0 = std::min(y0, p.y());
    x1 = std::max(x1, p.x()), y1 = std::max(y1, p.y());
  }
  const double scale = (kFitHigh - kFitLow) / std::max(x1 - x0, y1 - y0);
  const double middle = (kFitLow + kFitHigh) / 2;
  const QPointF centre((x0 + x1) / 2, (y0 + y1) / 2);
  outline->clear();
  outline->reserve(edges.size());
  for (const QPointF& p : edges) outline->push_back((p - centre) * scale + QPointF(middle, middle));
  return true;
}

// ---------------------------------------------------------------------------
// The folder of SVG files.

struct FileResult {
  QString path;
  QString error;  // empty when measured
  double coverage = 0;
  double walkLength = 0;
  double meanStep = 0;
  int edgePoints = 0;
};

QStringList svgFiles(const QStringList& paths, bool defaultFolder) {
  QStringList files;
  // The theme's symbolic icons, right-to-left variants included.
  const QStringList filters =
      defaultFolder ? QStringList{QStringLiteral("*-symbolic.svg"), QStringLiteral("*-symbolic-rtl.svg")}
                    : QStringList{QStringLiteral("*.svg")};
  for (const QString& path : paths) {
    if (QFileInfo(path).isDir()) {
      QStringList found;
      QDirIterator it(path, filters, QDir::Files,
                      QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
      while (it.hasNext()) found << it.next();
      found.sort();
      files << found;
    } else {
      files << path;
    }
  }
  return files;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * (v.size() - 1);
  const size_t i = size_t(at);
  const double t = at - i;
  return i + 1 < v.size() ? v[i] * (1 - t) + v[i + 1] * t : v[i];
}

QString shortName(const QString& file, const QStringList& roots) {
  for (const QString& root : roots) {
    const QString dir = QDir::cleanPath(root) + QLatin1Char('/');
    if (file.startsWith(dir)) return file.mid(dir.size());
  }
  return file;
}

QString csvField(const QString& s) {
  if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"'))) return s;
  return QLatin1Char('"') + QString(s).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

Polyline evenSampling(const shapes::Drawing& drawing);

int measureFiles(const Options& options, const QStringList& roots, bool defaultFolder) {
  const auto started = std::chrono::steady_clock::now();
  const QStringList files = svgFiles(roots, defaultFolder);
  if (files.isEmpty()) {
    std::fprintf(stderr, "fidelity: no SVG files in %s%s\n", qPrintable(roots.join(QLatin1Char(' '))),
                 defaultFolder ? " (Debian package adwaita-icon-theme)" : "");
    return 1;
  }
  std::vector<FileResult> results(files.size());
  // Our reading first, on this thread: the SVG renderer belongs to the GUI
  // thread. The figures are small; the renderings are not, so those are
  // made and measured one file at a time on the workers.
  std::vector<Polyline> figures(files.size());
  for (qsizetype i = 0; i < files.size(); ++i) {
    FileResult& r = results[i];
    r.path = files[i];
    QFile f(files[i]);
    if (!f.open(QIODevice::ReadOnly)) {
      r.error = QStringLiteral("cannot open");
      continue;
    }
    const shapes::svg::DrawingResult read = shapes::svg::readDrawing(f.readAll());
    if (!read.ok) {
      r.error = QStringLiteral("reader: ") + read.error;
      continue;
    }
    if (options.standIn) {
      figures[i] = evenSampling(read.drawing);
      continue;
    }
    const shapes::FitResult fit = shapes::fitDrawing(read.drawing, shapes::Placement::Fit);
    if (!fit.ok) {
      r.error = QStringLiteral("fit: ") + fit.error;
      continue;
    }
    figures[i] = figureOf(fit);
    r.walkLength = fit.walkLength;
    r.meanStep = fit.meanStep;
  }

  const double readSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < results.size();) {
      FileResult& r = results[i];
      if (!r.error.isEmpty()) continue;
      QByteArray png;
      QString error;
      Polyline outline;
      QImage image;
      if (!renderWithRsvg(r.path, options.pixels, &png, &error)) {
        r.error = QStringLiteral("rsvg: ") + error;
        continue;
      }
      if (!image.loadFromData(png, "PNG")) {
        r.error = QStringLiteral("rsvg: unreadable PNG");
        continue;
      }
      if (!inkOutline(image, options.alpha, &outline, &error)) {
        r.error = error;
        continue;
      }
      r.edgePoints = int(outline.size());
      double worst = 0;
      if (options.exact) {
        for (const QPointF& p : outline) worst = std::max(worst, distanceToClosed(p, figures[i]));
      } else {
        const FigureDistance distance(figures[i], 4);
        for (const QPointF& p : outline) worst = std::max(worst, distance.at(p));
      }
      r.coverage = worst;
    }
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < std::max(1, options.threads); ++t) workers.emplace_back(work);
  for (std::thread& t : workers) t.join();

  std::vector<double> errors;
  std::map<QString, int> reasons;
  std::vector<const FileResult*> measured;
  for (const FileResult& r : results) {
    if (r.error.isEmpty()) {
      errors.push_back(r.coverage);
      measured.push_back(&r);
    } else {
      ++reasons[r.error];
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("== Coverage error (field units) of %s: %s\n",
              options.standIn ? "the even-sampling stand-in" : "the fitter",
              qPrintable(roots.join(QLatin1Char(' '))));
  std::printf("files %d, measured %zu, failed %zu\n", int(files.size()), measured.size(),
              size_t(files.size()) - measured.size());
  std::printf(
      "(%.1f s, of which %.1f s our reading and fitting; rendered %d px a side on %d threads, ink from "
      "alpha %.2f, %s)\n",
      seconds, readSeconds, options.pixels, options.threads, options.alpha,
      options.exact ? "exact distances" : "distance transform");
  for (const auto& [reason, count] : reasons) std::printf("  failed %4d  %s\n", count, qPrintable(reason));
  if (!errors.empty()) {
    const int above = int(std::count_if(errors.begin(), errors.end(), [](double e) { return e > 3; }));
    std::printf("median %.2f   p90 %.2f   mean %.2f   above 3: %d\n", quantile(errors, 0.5),
                quantile(errors, 0.9), std::accumulate(errors.begin(), errors.end(), 0.0) / errors.size(),
                above);
    std::stable_sort(measured.begin(), measured.end(),
                     [](const FileResult* a, const FileResult* b) { return a->coverage > b->coverage; });
    std::printf("worst:\n");
    for (int i = 0; i < std::min<int>(options.worst, int(measured.size())); ++i)
      std::printf("  %7.2f  %s\n", measured[i]->coverage, qPrintable(shortName(measured[i]->path, roots)));
  }
  if (!options.csv.isEmpty()) {
    std::ofstream csv(options.csv.toStdString());
    csv << "file,coverage,walk_length,mean_step,edge_points,error\n";
    for (const FileResult& r : results) {
      csv << csvField(r.path).toStdString() << ',';
      if (r.error.isEmpty())
        csv << r.coverage << ',' << r.walkLength << ',' << r.meanStep << ',' << r.edgePoints << ",\n";
      else
        csv << ",,,," << csvField(r.error).toStdString() << '\n';
    }
    if (!csv) {
      std::fprintf(stderr, "fidelity: cannot write %s\n", qPrintable(options.csv));
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Geometry: the circle grid and the stand-in.

// The drawing as the fitter places it: longer side onto 2..253, centred.
shapes::Drawing placed(const shapes::Drawing& d) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const shapes::Stroke& s : d)
    for (const QPointF& p : s.points) {
      x0 = std::min(x0, p.x()), y0 = std::min(y0, p.y());
      x1 = std::max(x1, p.x()), y1 = std::max(y1, p.y());
    }
  const double side = std::max(x1 - x0, y1 - y0);
  const double scale = side > 0 ? (kFitHigh - kFitLow) / side : 1.0;
  const double middle = (kFitLow + kFitHigh) / 2;
  const QPointF centre((x0 + x1) / 2, (y0 + y1) / 2);
  shapes::Drawing out = d;
  for (shapes::Stroke& s : out)
    for (QPointF& p : s.points) p = (p - centre) * scale + QPointF(middle, middle);
  return out;
}

// Largest distance from the drawing's outlines (sampled every 0.05 units)
// to the closed figure.
double coverageOf(const shapes::Drawing& source, const Polyline& figure) {
  double worst = 0;
  for (const shapes::Stroke& s : source) {
    const size_t n = s.points.size();
    const size_t segments = s.closed ? n : n - 1;
    if (n == 1) worst = std::max(worst, distanceToClosed(s.points[0], figure));
    for (size_t i = 0; i < segments; ++i) {
      const QPointF a = s.points[i], b = s.points[(i + 1) % n];
      const int steps = std::max(1, int(std::ceil(QLineF(a, b).length() / 0.05)));
      for (int k = 0; k <= steps; ++k)
        worst = std::max(worst, distanceToClosed(a + (b - a) * (double(k) / steps), figure));
    }
  }
  return worst;
}

double outlineLength(const shapes::Stroke& s) {
  double total = 0;
  const size_t n = s.points.size();
  for (size_t i = 1; i < n; ++i) total += QLineF(s.points[i - 1], s.points[i]).length();
  if (s.closed && n > 2) total += QLineF(s.points[n - 1], s.points[0]).length();
  return total;
}

// The point at arc length t along a stroke (wrapping if closed).
QPointF pointAlong(const shapes::Stroke& s, double t) {
  const size_t n = s.points.size();
  const size_t segments = s.closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const QPointF a = s.points[i], b = s.points[(i + 1) % n];
    const double l = QLineF(a, b).length();
    if (t <= l || i + 1 == segments) return l > 0 ? a + (b - a) * std::min(1.0, t / l) : a;
    t -= l;
  }
  return s.points.back();
}

// The simplest fitter one could write: every outline sampled evenly by arc
// length, its share of the points in proportion to its length (at least
// one), each closed outline walked round back to where it was entered, the
// outlines joined greedily from the nearest sample, the figure closed from
// the last point back to the first.
Polyline evenSampling(const shapes::Drawing& drawing) {
  shapes::Drawing d;
  for (const shapes::Stroke& s : drawing)
    if (!s.points.empty()) d.push_back(s);
  if (d.empty()) return Polyline(kPoints, QPointF(127, 127));
  d = placed(d);
  const int m = int(d.size());
  const int closedCount = int(std::count_if(d.begin(), d.end(), [](const auto& s) { return s.closed; }));
  const int budget = kPoints - closedCount - m;  // beyond one sample each, and the return to the entry
  std::vector<double> length(m);
  double total = 0;
  for (int i = 0; i < m; ++i) total += length[i] = outlineLength(d[i]);
  // Largest remainders, so that the shares add up to the budget exactly.
  std::vector<int> share(m, 1);
  std::vector<std::pair<double, int>> remainders;
  int given = 0;
  for (int i = 0; i < m; ++i) {
    const double exact = total > 0 ? std::max(0, budget) * length[i] / total : 0;
    share[i] += int(exact);
    given += int(exact);
    remainders.push_back({exact - int(exact), i});
  }
  std::stable_sort(remainders.begin(), remainders.end(), [](auto a, auto b) { return a.first > b.first; });
  for (int i = 0; given < budget && i < m; ++i, ++given) ++share[remainders[i].second];

  std::vector<Polyline> samples(m);
  for (int i = 0; i < m; ++i) {
    const int n = share[i];
    for (int k = 0; k < n; ++k) {
      const double t = d[i].closed ? length[i] * k / n : n > 1 ? length[i] * k / (n - 1) : 0;
      samples[i].push_back(pointAlong(d[i], t));
    }
  }
  Polyline path;
  std::vector<char> used(m, 0);
  auto visit = [&](int i, int entry, bool reversed) {
    used[i] = 1;
    Polyline s = samples[i];
    if (reversed) std::reverse(s.begin(), s.end());
    if (d[i].closed) {
      std::rotate(s.begin(), s.begin() + entry, s.end());
      s.push_back(s.front());
    }
    path.insert(path.end(), s.begin(), s.end());
  };
  visit(0, 0, false);
  for (int step = 1; step < m; ++step) {
    const QPointF at = path.back();
    double best = std::numeric_limits<double>::infinity();
    int bestLine = -1, bestEntry = 0;
    bool bestReversed = false;
    for (int i = 0; i < m; ++i) {
      if (used[i]) continue;
      const int n = int(samples[i].size());
      for (int k = 0; k < n; ++k) {
        if (!d[i].closed && k != 0 && k != n - 1) continue;
        const double dist = QLineF(at, samples[i][k]).length();
        if (dist < best) {
          best = dist;
          bestLine = i;
          bestEntry = k;
          bestReversed = !d[i].closed && k == n - 1 && n > 1;
        }
      }
    }
    visit(bestLine, bestReversed ? 0 : bestEntry, bestReversed);
  }
  path.resize(kPoints, path.empty() ? QPointF(127, 127) : path.back());
  // Field points are whole numbers, as in a fitted figure.
  for (QPointF& p : path)
    p = QPointF(std::clamp(std::round(p.x()), 0.0, 255.0), std::clamp(std::round(p.y()), 0.0, 255.0));
  return path;
}

void circleGrids() {
  std::printf("== Grid of k x k circles: coverage error (field units), ours against even sampling\n");
  std::printf("   k   ours   stand-in\n");
  for (int k = 6; k <= 10; ++k) {
    const shapes::Drawing grid = shapestest::circleGrid(k);
    const shapes::FitResult fit = shapes::fitDrawing(grid, shapes::Placement::Fit);
    const shapes::Drawing source = placed(grid);
    std::printf("  %2d %6.2f %10.2f\n", k, coverageOf(source, figureOf(fit)),
                coverageOf(source, evenSampling(grid)));
  }
}

// ---------------------------------------------------------------------------
// A single-stroke word against an outline font.

// The drawing scaled so that a capital is `capHeight` high, centred on the
// field's middle; *side is then its longer side.
shapes::Drawing atCapHeight(const shapes::TextDrawing& text, double capHeight, double* side) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const shapes::Stroke& s : text.drawing)
    for (const QPointF& p : s.points) {
      x0 = std::min(x0, p.x()), y0 = std::min(y0, p.y());
      x1 = std::max(x1, p.x()), y1 = std::max(y1, p.y());
    }
  const double scale = capHeight / text.capHeight;
  const double middle = (kFitLow + kFitHigh) / 2;
  const QPointF centre((x0 + x1) / 2, (y0 + y1) / 2);
  *side = std::max(x1 - x0, y1 - y0) * scale;
  shapes::Drawing out = text.drawing;
  for (shapes::Stroke& s : out)
    for (QPointF& p : s.points) p = (p - centre) * scale + QPointF(middle, middle);
  return out;
}

int laserRatio() {
  const QString word = QStringLiteral("LASER");
  const shapes::TextDrawing single = shapes::textDrawing(word, QStringLiteral("hershey:rowmans"));
  const shapes::TextDrawing outline = shapes::textDrawing(word, QStringLiteral("DejaVu Sans"));
  if (!single.ok || !outline.ok) {
    std::fprintf(stderr, "fidelity: %s\n", qPrintable(single.ok ? outline.error : single.error));
    return 1;
  }
  // The largest letter height at which both words fit the field.
  double sideSingle = 0, sideOutline = 0;
  atCapHeight(single, 1, &sideSingle);
  atCapHeight(outline, 1, &sideOutline);
  const double capHeight = (kFitHigh - kFitLow) / std::max(sideSingle, sideOutline);
  const shapes::FitResult a =
      shapes::fitDrawing(atCapHeight(single, capHeight, &sideSingle), shapes::Placement::Keep);
  const shapes::FitResult b =
      shapes::fitDrawing(atCapHeight(outline, capHeight, &sideOutline), shapes::Placement::Keep);
  std::printf("== \"%s\" at a capital height of %.1f field units: walk length\n", qPrintable(word),
              capHeight);
  std::printf("  hershey:rowmans %7.1f\n  DejaVu Sans     %7.1f\n  single-stroke / outline: %.0f %%\n",
              a.walkLength, b.walkLength, 100 * a.walkLength / b.walkLength);
  return 0;
}

void usage() {
  std::fprintf(stderr,
               "usage: fidelity [--worst N] [--csv FILE] [--threads N] [--pixels N] [--alpha A] [--exact]\n"
               "                [--stand-in] [--grid] [--laser] [FOLDER|FILE.svg ...]\n"
               "Without a folder or file: the symbolic icons under %s.\n"
               "Without any of those and without --grid or --laser: all three.\n",
               kDefaultFolder);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // the SVG renderer and outline fonts need one
  shapes::useOutlineFontsInProcess();
  Options options;
  const QStringList args = app.arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    auto value = [&](double low) {
      bool ok = false;
      const double v = i + 1 < args.size() ? args[++i].toDouble(&ok) : 0;
      if (!ok || v < low) {
        usage();
        std::exit(2);
      }
      return v;
    };
    if (a == QLatin1String("--worst"))
      options.worst = int(value(0));
    else if (a == QLatin1String("--threads"))
      options.threads = int(value(1));
    else if (a == QLatin1String("--pixels"))
      options.pixels = int(value(16));
    else if (a == QLatin1String("--alpha"))
      options.alpha = value(0);
    else if (a == QLatin1String("--csv") && i + 1 < args.size())
      options.csv = args[++i];
    else if (a == QLatin1String("--exact"))
      options.exact = true;
    else if (a == QLatin1String("--stand-in"))
      options.standIn = true;
    else if (a == QLatin1String("--grid"))
      options.grid = true;
    else if (a == QLatin1String("--laser"))
      options.laser = true;
    else if (a.startsWith(QLatin1String("--")) || a == QLatin1String("-h")) {
      usage();
      return a == QLatin1String("--help") || a == QLatin1String("-h") ? 0 : 2;
    } else {
      options.paths << a;
    }
  }
  const bool everything = options.paths.isEmpty() && !options.grid && !options.laser;
  int status = 0;
  if (everything || !options.paths.isEmpty()) {
    const bool defaultFolder = options.paths.isEmpty();
    status |= measureFiles(options,
                           defaultFolder ? QStringList{QString::fromLatin1(kDefaultFolder)} : options.paths,
                           defaultFolder);
  }
  if (everything || options.grid) circleGrids();
  if (everything || options.laser) status |= laserRatio();
  return status;
}
