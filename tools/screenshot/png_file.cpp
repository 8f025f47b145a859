/*
 * Encodes an RGBA buffer as a PNG through libpng: it checks the buffer's size, opens the file,
 * creates libpng's write and info structures, then writes the header, every row from the top and
 * the end.
 */
#include "tools/screenshot/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace screenshot {
namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

bool WriteRgbaPng(const std::wstring& path, int width, int height,
                  const std::vector<uint8_t>& rgba) {
  // A 2 x 3 picture needs exactly 24 bytes; any other size is refused before the file is created.
  if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * height * 4)
    return false;
  std::unique_ptr<FILE, FileCloser> file(_wfopen(path.c_str(), L"wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports errors by jumping back here, so the structures are freed and the file is still
  // closed when the function returns.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, &rgba[static_cast<size_t>(y) * width * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace screenshot
