// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A static 2-D tree over points that each carry a group label: the nearest
// point of another group, found in logarithmic time however the points
// crowd. The joins stage (joins.cpp) finds the parts nearest each other
// with it.
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "shapes/drawing.h"

namespace laserpic::shapes::fit {

class PointTree {
 public:
  explicit PointTree(std::vector<QPointF> points) : mPoints(std::move(points)) {
    mSorted.resize(mPoints.size());
    for (size_t i = 0; i < mSorted.size(); ++i) mSorted[i] = {mPoints[i], static_cast<int>(i)};
    mLabel.assign(mPoints.size(), 0);
    if (!mPoints.empty()) build(0, static_cast<int>(mPoints.size()));
    mOrder.resize(mSorted.size());
    for (size_t k = 0; k < mSorted.size(); ++k) mOrder[k] = mSorted[k].id;
    mSorted = {};
  }

  const QPointF& point(int i) const { return mPoints[size_t(i)]; }
  int size() const { return static_cast<int>(mPoints.size()); }

  // Sets every point's group; a node remembers the one group all its points
  // share, so a search skips whole regions of its own group.
  void relabel(const std::vector<int>& labels) {
    mLabel = labels;
    for (int n = static_cast<int>(mNodes.size()) - 1; n >= 0; --n) {
      Node& node = mNodes[size_t(n)];
      if (node.left < 0) {
        int shared = mLabel[size_t(mOrder[size_t(node.lo)])];
        for (int k = node.lo + 1; k < node.hi && shared >= 0; ++k)
          if (mLabel[size_t(mOrder[size_t(k)])] != shared) shared = -1;
        node.label = shared;
      } else {
        const int a = mNodes[size_t(node.left)].label, b = mNodes[size_t(node.right)].label;
        node.label = a >= 0 && a == b ? a : -1;
      }
    }
  }

  // The nearest point whose group is not `label`, or -1; ties go to the
  // lower index, so the answer never depends on the tree's shape.
  int nearestOther(const QPointF& q, int label, double* distance) const {
    int best = -1;
    double bestD2 = std::numeric_limits<double>::infinity();
    if (mNodes.empty()) return -1;
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& node = mNodes[size_t(stack[--top])];
      if (node.label == label) continue;
      if (boxDistance2(node, q) > bestD2) continue;
      if (node.left < 0) {
        for (int k = node.lo; k < node.hi; ++k) {
          const int i = mOrder[size_t(k)];
          if (mLabel[size_t(i)] == label) continue;
          const QPointF d = mPoints[size_t(i)] - q;
          const double d2 = d.x() * d.x() + d.y() * d.y();
          if (d2 < bestD2 || (d2 == bestD2 && i < best)) {
            bestD2 = d2;
            best = i;
          }
        }
        continue;
      }
      // The nearer side is searched first: pushed last.
      const double split = node.axis == 0 ? q.x() - node.split : q.y() - node.split;
      const int nearSide = split < 0 ? node.left : node.right;
      const int farSide = split < 0 ? node.right : node.left;
      stack[top++] = farSide;
      stack[top++] = nearSide;
    }
    if (best >= 0) *distance = std::sqrt(bestD2);
    return best;
  }

 private:
  struct Node {
    int lo, hi;
    int left = -1, right = -1;
    int axis = 0;
    double split = 0;
    Bounds box;
    int label = -1;
  };

  static constexpr int kLeafSize = 16;

  static double boxDistance2(const Node& n, const QPointF& q) {
    const Bounds& b = n.box;
    const double dx = q.x() < b.left ? b.left - q.x() : q.x() > b.right ? q.x() - b.right : 0;
    const double dy = q.y() < b.top ? b.top - q.y() : q.y() > b.bottom ? q.y() - b.bottom : 0;
    return dx * dx + dy * dy;
  }

  // Depth stays below 64 for any count an int holds, which the search's
  // fixed stack relies on.
  int build(int lo, int hi) {
    const int id = static_cast<int>(mNodes.size());
    Node fresh{};
    fresh.lo = lo;
    fresh.hi = hi;
    mNodes.push_back(fresh);
    const Bounds box =
        boundsOf(std::span<const Sorted>(mSorted).subspan(size_t(lo), size_t(hi - lo)), &Sorted::p);
    mNodes[size_t(id)].box = box;
    if (hi - lo <= kLeafSize) return id;
    const int axis = box.width() >= box.height() ? 0 : 1;
    const int mid = lo + (hi - lo) / 2;
    const auto first = mSorted.begin() + lo, middle = mSorted.begin() + mid, last = mSorted.begin() + hi;
    if (axis == 0)
      std::nth_element(first, middle, last,
                       [](const Sorted& a, const Sorted& b) { return a.p.x() < b.p.x(); });
    else
      std::nth_element(first, middle, last,
                       [](const Sorted& a, const Sorted& b) { return a.p.y() < b.p.y(); });
    const double split = axis == 0 ? middle->p.x() : middle->p.y();
    const int left = build(lo, mid);
    const int right = build(mid, hi);
    Node& again = mNodes[size_t(id)];
    again.axis = axis;
    again.split = split;
    again.left = left;
    again.right = right;
    return id;
  }

  struct Sorted {
    QPointF p;
    int id;
  };

  std::vector<QPointF> mPoints;
  std::vector<Sorted> mSorted;  // while building
  std::vector<int> mOrder;
  std::vector<int> mLabel;
  std::vector<Node> mNodes;
};

}  // namespace laserpic::shapes::fit
