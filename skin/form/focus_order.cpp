/*
 * Builds reading order by repeatedly taking the topmost remaining rect (leftmost on a tie) as a
 * row anchor, pulling in each rect whose vertical centre lies within the anchor's height, sorting
 * that row by left edge and appending it.
 */
#include "skin/form/focus_order.h"

#include <algorithm>

namespace skin {
namespace {

bool Above(const RECT& a, const RECT& b) {
  return a.top != b.top ? a.top < b.top : a.left < b.left;
}

bool InRowOf(const RECT& anchor, const RECT& rect) {
  const LONG centre = rect.top + (rect.bottom - rect.top) / 2;
  return centre >= anchor.top && centre < anchor.bottom;
}

}  // namespace

std::vector<size_t> ReadingOrder(const std::vector<RECT>& rects) {
  std::vector<size_t> left(rects.size());
  for (size_t i = 0; i < left.size(); ++i) left[i] = i;
  std::vector<size_t> order;
  while (!left.empty()) {
    const size_t anchor = *std::min_element(left.begin(), left.end(), [&](size_t a, size_t b) {
      return Above(rects[a], rects[b]);
    });
    // The anchor is always kept, even when it has no height, so each pass removes at least one
    // rect and the loop ends.
    const auto rest = std::stable_partition(left.begin(), left.end(), [&](size_t i) {
      return i == anchor || InRowOf(rects[anchor], rects[i]);
    });
    std::vector<size_t> members(left.begin(), rest);
    std::stable_sort(members.begin(), members.end(),
                     [&](size_t a, size_t b) { return rects[a].left < rects[b].left; });
    order.insert(order.end(), members.begin(), members.end());
    left.erase(left.begin(), rest);
  }
  return order;
}

}  // namespace skin
