/*
 * Cuts a texture into sprites by two-pass connected-component labelling. CLabelling gives each
 * non-background pixel a provisional label taken from its left and upper neighbours, and records
 * merges in a small union-find array. It then resolves every label to a component number and
 * bounding box, and copies each component's pixels into a picture of its own. CutSpritePixels must
 * run these passes in that order, because CopyComponent matches against the renumbered labels that
 * ResolveComponents writes back. MakeSprites turns the pictures into bitmaps, and CutSprites
 * chains the two.
 */
#include "skin/images/sprites.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "skin/images/skin_bitmap.h"

namespace skin {
namespace {

// Label of a background pixel; provisional labels stay below it, which is why handing out the
// 255th label fails the cut.
const uint8_t kNoLabel = 255;

struct Box {
  int left, top, right, bottom;  // inclusive
};

// The pixels of a texture and its labelling state.
class CLabelling {
 public:
  CLabelling(const uint8_t* pixels, int width, int height, int stride)
      : pixels_(pixels), width_(width), height_(height), stride_(stride),
        labels_(static_cast<size_t>(width) * height, kNoLabel) {
    for (int i = 0; i < kMaxSpriteLabels; ++i) parent_[i] = static_cast<uint8_t>(i);
    // The top-left pixel's four bytes are the background; any pixel with other bytes, whatever its
    // colour, belongs to some sprite, so touching sprites of different colours merge.
    std::memcpy(&background_, pixels, sizeof(background_));
  }

  // First pass: provisional labels with equivalences. False when the
  // provisional labels run out.
  bool LabelPixels() {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (IsBackground(x, y)) continue;
        Label(x, y) = ChooseLabel(x, y);
        // Checked after each pixel: once next_ reaches 255 the pass fails, so stored labels stay
        // within 0..254 and never equal kNoLabel.
        if (next_ >= kMaxSpriteLabels) return false;
      }
    }
    return true;
  }

  // Second pass: every label to its root, roots numbered in order of first
  // pixel; returns the bounding box of each component.
  std::vector<Box> ResolveComponents() {
    uint8_t number[kMaxSpriteLabels];
    std::vector<Box> boxes;
    for (int label = 0; label < next_; ++label) {
      // Only roots get a number; a merge always keeps the smaller root, so each component's root
      // is its oldest label, made at its first pixel in raster order, and numbers follow
      // first-pixel order.
      if (Root(static_cast<uint8_t>(label)) != label) continue;
      number[label] = static_cast<uint8_t>(boxes.size());
      // Starts inverted (left = width, right = -1) so the first pixel's min and max set every
      // side.
      boxes.push_back(Box{width_, height_, -1, -1});
    }
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        uint8_t& label = Label(x, y);
        if (label == kNoLabel) continue;
        // Overwrites the provisional label with the component number, which CopyComponent later
        // compares against.
        label = number[Root(label)];
        Box& box = boxes[label];
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
    }
    return boxes;
  }

  // The pixels of component within its box; the rest transparent black.
  BitmapPixels CopyComponent(uint8_t component, const Box& box) const {
    BitmapPixels out;
    out.width = box.right - box.left + 1;
    out.height = box.bottom - box.top + 1;
    out.bytes.assign(static_cast<size_t>(out.width) * out.height * kBytesPerPixel, 0);
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x) {
        // Pixels of other components that fall inside this box stay zero.
        if (labels_[Index(x, y)] != component) continue;
        uint8_t* target = &out.bytes[(static_cast<size_t>(y - box.top) * out.width + (x - box.left)) *
                                     kBytesPerPixel];
        std::memcpy(target, Pixel(x, y), kBytesPerPixel);
      }
    }
    return out;
  }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
  uint8_t& Label(int x, int y) { return labels_[Index(x, y)]; }
  const uint8_t* Pixel(int x, int y) const {
    return pixels_ + static_cast<size_t>(y) * stride_ + static_cast<size_t>(x) * kBytesPerPixel;
  }
  bool IsBackground(int x, int y) const {
    return std::memcmp(Pixel(x, y), &background_, sizeof(background_)) == 0;
  }

  uint8_t Root(uint8_t label) const {
    while (parent_[label] != label) label = parent_[label];
    return label;
  }

  uint8_t ChooseLabel(int x, int y) {
    const bool hasLeft = x > 0 && !IsBackground(x - 1, y);
    const bool hasUp = y > 0 && !IsBackground(x, y - 1);
    // Neither neighbour is a sprite pixel, so a new label is made; for example, two separate dots
    // on row 0 get labels 0 and 1.
    if (!hasLeft && !hasUp) return static_cast<uint8_t>(next_++);
    if (!hasLeft) return Label(x, y - 1);
    const uint8_t left = Label(x - 1, y);
    if (!hasUp || Label(x, y - 1) == left) return left;
    const uint8_t rootLeft = Root(left);
    const uint8_t rootUp = Root(Label(x, y - 1));
    const uint8_t smaller = std::min(rootLeft, rootUp);
    // Joins both trees under the smaller root; in a U shape ("X.X" above "XXX") the arms get 0 and
    // 1, then at the bottom right left=0 and up=1, so parent_[1] becomes 0 and the pixel takes 0.
    parent_[rootLeft] = parent_[rootUp] = smaller;
    return smaller;
  }

  const uint8_t* pixels_;
  int width_, height_, stride_;
  uint32_t background_ = 0;
  std::vector<uint8_t> labels_;
  // Union-find parents indexed by provisional label, each starting as its own root.
  uint8_t parent_[kMaxSpriteLabels];
  // Next provisional label to hand out, which is also the number handed out so far.
  int next_ = 0;
};

}  // namespace

bool CutSpritePixels(const uint8_t* pixels, int width, int height, int stride,
                     std::vector<BitmapPixels>& sprites) {
  // The stride must cover a full row of four-byte pixels.
  if (!pixels || width < 1 || height < 1 || stride < width * kBytesPerPixel) return false;
  CLabelling labelling(pixels, width, height, stride);
  if (!labelling.LabelPixels()) return false;
  const std::vector<Box> boxes = labelling.ResolveComponents();
  for (size_t i = 0; i < boxes.size(); ++i)
    sprites.push_back(labelling.CopyComponent(static_cast<uint8_t>(i), boxes[i]));
  return true;
}

bool MakeSprites(const std::vector<BitmapPixels>& pieces, SpriteList& sprites) {
  // Built aside so that a failed bitmap leaves sprites unchanged; the bitmaps already made are
  // released along with made.
  SpriteList made;
  for (const BitmapPixels& piece : pieces) {
    core::CScopedBitmap sprite = CreateSkinBitmap(piece.width, piece.height, piece.bytes.data());
    if (!sprite) return false;
    made.push_back(std::move(sprite));
  }
  for (auto& sprite : made) sprites.push_back(std::move(sprite));
  return true;
}

bool CutSprites(const uint8_t* pixels, int width, int height, int stride, SpriteList& sprites) {
  std::vector<BitmapPixels> pieces;
  return CutSpritePixels(pixels, width, height, stride, pieces) && MakeSprites(pieces, sprites);
}

// Swapping with an empty list destroys every bitmap and also gives back the vector's storage,
// which clear() would keep.
void ClearSprites(SpriteList& sprites) { SpriteList().swap(sprites); }

}  // namespace skin
