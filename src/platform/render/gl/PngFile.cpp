// PNG reading and writing through libpng.
#include <png.h>  // libpng

#include <cstdio>
#include <memory>

#include "platform/render/Screenshot.h"

namespace hewn {

namespace {
// Stores 8-bit RGBA pixels as a PNG file and loads them back. Writing uses libpng's row interface
// on a temporary file, which takes the target's name only after encoding and flushing succeed.
// Reading uses the simplified png_image interface in two steps, header first and pixels second.
// Both directions keep the top row first in memory, and both report failure as false with a
// message that starts with the path.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<uint8_t>& rgba, std::string& error) {
    // The product is taken in size_t so that large sides do not overflow int. A 2 by 3 picture
    // must bring exactly 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = path.string() + ": picture size does not match its pixels";
        return false;
    }
    // Write beside the target and rename, so that a failed write leaves no half file.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    File f(std::fopen(tmp.string().c_str(), "wb"));
    if (!f) {
        error = path.string() + ": cannot open for writing";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = path.string() + ": out of memory";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(
            rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    // libpng reports an error by jumping back here, so the calls below carry no checks. rows is
    // built before this point so that it is still destroyed normally on the error return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // Closed before the removal, since Windows does not delete an open file.
        f.reset();
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        error = path.string() + ": PNG encoding failed";
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a full disk can show up here after the
    // encoder has succeeded.
    bool flushed = std::fflush(f.get()) == 0;
    f.reset();
    std::error_code ec;
    if (!flushed) {
        std::filesystem::remove(tmp, ec);
        error = path.string() + ": write failed";
        return false;
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        error = path.string() + ": cannot replace the file";
        return false;
    }
    return true;
}

bool readPng(const std::filesystem::path& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) {
        error = path.string() + ": " + image.message;
        return false;
    }
    // Set between the two calls: PNG_IMAGE_SIZE depends on it, and the second call converts the
    // file's own format to it.
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = path.string() + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // Width and height change only on success, while rgba has already been resized when decoding
    // fails.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

}  // namespace hewn
