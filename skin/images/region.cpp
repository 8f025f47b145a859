/*
 * Builds a region from the pixels of a 32-bit bitmap whose alpha reaches a threshold. Each row's
 * runs of such pixels become one-row rectangles, which ExtCreateRegion turns into regions in
 * batches. The batches are united into one shape, and only the finished shape is united into the
 * caller's slot.
 */
#include "skin/images/region.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "skin/images/skin_bitmap.h"

namespace skin {
namespace {

// Rectangles handed to the system per region made: large enough to make a
// picture's shape in a few calls, small enough for every system's limit.
const size_t kRectsPerBatch = 2000;

// Appends one rectangle per run of pixels at or above threshold.
void CollectRuns(const BitmapPixels& pixels, uint8_t threshold, std::vector<RECT>& runs) {
  for (int y = 0; y < pixels.height; ++y) {
    const uint8_t* row = &pixels.bytes[static_cast<size_t>(y) * pixels.width * kBytesPerPixel];
    int x = 0;
    while (x < pixels.width) {
      while (x < pixels.width && row[x * kBytesPerPixel + 3] < threshold) ++x;
      const int start = x;
      while (x < pixels.width && row[x * kBytesPerPixel + 3] >= threshold) ++x;
      // Example: a row with alphas 0, 200, 255, 0, 128 and threshold 128 gives runs from x 1 to 3
      // and from x 4 to 5, with the right edge exclusive. Threshold 0 makes each row a single run.
      if (x > start) runs.push_back(RECT{start, y, x, y + 1});
    }
  }
}

core::CScopedRegion RegionOfRects(const RECT* rects, size_t count) {
  // ExtCreateRegion reads an RGNDATA block: the header directly followed by count rectangles.
  std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
  auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
  header->dwSize = sizeof(RGNDATAHEADER);
  header->iType = RDH_RECTANGLES;
  header->nCount = static_cast<DWORD>(count);
  header->nRgnSize = static_cast<DWORD>(count * sizeof(RECT));
  // Runs are collected row by row, so the first rectangle of a batch has the smallest top, and
  // only left, right and bottom need widening.
  header->rcBound = rects[0];
  for (size_t i = 0; i < count; ++i) {
    header->rcBound.left = std::min(header->rcBound.left, rects[i].left);
    header->rcBound.right = std::max(header->rcBound.right, rects[i].right);
    header->rcBound.bottom = std::max(header->rcBound.bottom, rects[i].bottom);
  }
  std::memcpy(data.data() + sizeof(RGNDATAHEADER), rects, count * sizeof(RECT));
  return core::CScopedRegion(::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                               reinterpret_cast<const RGNDATA*>(data.data())));
}

// Unites part into total (total takes part when empty).
bool Unite(core::CScopedRegion& total, core::CScopedRegion part) {
  if (!total) {
    // An empty total takes part itself, so no empty region has to be created first.
    total = std::move(part);
    return true;
  }
  return ::CombineRgn(total.Get(), total.Get(), part.Get(), RGN_OR) != ERROR;
}

}  // namespace

bool RegionFromAlpha(HBITMAP bitmap, uint8_t threshold, core::CScopedRegion& slot) {
  BitmapPixels pixels;
  if (!ReadBitmapPixels(bitmap, pixels)) return false;
  std::vector<RECT> runs;
  CollectRuns(pixels, threshold, runs);
  core::CScopedRegion shape;
  // Batches go into a local shape, so the slot is touched only after every batch has succeeded.
  for (size_t first = 0; first < runs.size(); first += kRectsPerBatch) {
    core::CScopedRegion part = RegionOfRects(&runs[first], std::min(kRectsPerBatch, runs.size() - first));
    if (!part || !Unite(shape, std::move(part))) return false;
  }
  // With no run at or above the threshold, the slot stays as it was and the call still succeeds.
  if (!shape) return true;
  return Unite(slot, std::move(shape));
}

}  // namespace skin
