// The blobs built into the program: lookup by name, and the pictures
// themselves (logo chunks, icon sizes, the Windows icon file's layout).
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/resource_loader.h"
#include "tastomat_version.h"

#include <FL/Fl_PNG_Image.H>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A file that can't be opened gives an empty vector, so callers check the size before using the
// bytes. Binary mode keeps line endings from being translated.
std::vector<unsigned char> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::string resource_path(const char* file) { return std::string(SOURCE_DIR) + "/app/resources/" + file; }

// A view of bytes owned by the program; nothing here frees them.
struct Blob {
  const unsigned char* data = nullptr;
  unsigned size = 0;
};

// A failed lookup is recorded but doesn't end the test, because a fatal assertion can't be used in
// a function that returns a value. Callers that read the bytes may therefore assert the size
// first.
Blob find(const char* name) {
  Blob blob;
  EXPECT_TRUE(platform::find_named_resource(name, &blob.data, &blob.size)) << name;
  return blob;
}

// The top byte is widened before the shift: as a plain int, a value of 128 or more moved up by 24
// bits would reach the sign bit. The bytes 0, 0, 1, 11 give 267.
uint32_t be32(const unsigned char* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// PNG chunks by type (the last one of each type), bodies only.
std::map<std::string, std::vector<unsigned char>> png_chunks(const Blob& png) {
  std::map<std::string, std::vector<unsigned char>> chunks;
  // Chunks begin after the 8-byte signature. Each carries 12 bytes besides its body: length, type
  // and checksum.
  for (unsigned at = 8; at + 12 <= png.size;) {
    const uint32_t length = be32(png.data + at);
    // The length is compared with what remains instead of being added to the position, where a
    // huge value could wrap around. The loop condition keeps this subtraction from going below
    // zero.
    if (length > png.size - at - 12) break;
    const std::string type(reinterpret_cast<const char*>(png.data + at + 4), 4);
    chunks[type].assign(png.data + at + 8, png.data + at + 8 + length);
    // IHDR at 8 with a 13-byte body puts the next chunk at 33.
    at += 12 + length;
  }
  return chunks;
}

TEST(NamedResources, NamesAreMatchedWithoutRegardToAsciiCase) {
  const std::vector<unsigned char> file = read_file(resource_path("logo.png"));
  ASSERT_FALSE(file.empty());
  const Blob lower = find("pimg_load");
  // Equal sizes are required first, because the comparison below walks the blob for the whole
  // length of the file.
  ASSERT_EQ(lower.size, file.size());
  EXPECT_TRUE(std::equal(file.begin(), file.end(), lower.data)) << "the blob is the file's exact bytes";
  for (const char* name : {"PIMG_LOAD", "Pimg_Load", "pImG_lOaD"}) {
    const Blob other = find(name);
    // Equal pointers show that each spelling finds the same blob, not merely equal contents.
    EXPECT_EQ(other.data, lower.data) << name;
    EXPECT_EQ(other.size, lower.size) << name;
  }
}

TEST(NamedResources, UnknownNullAndOverlongNamesFail) {
  const std::string long_name = "PIMG_LOAD" + std::string(71, '_');  // 80 characters
  // Several of these are near misses: a prefix, the name with one more character, and a long name
  // that starts with a valid one. A lookup that compared only part of the name would accept some
  // of them.
  for (const char* name : {"", "PIMG", "PIMG_LOAD2", "PIMG_LOAD ", "pimg-load", "no such blob", long_name.c_str()}) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>("untouched");
    unsigned size = 12345;
    EXPECT_FALSE(platform::find_named_resource(name, &data, &size)) << '"' << name << '"';
    EXPECT_EQ(size, 12345u) << "outputs are left alone on failure";
  }
  const unsigned char* data = nullptr;
  unsigned size = 0;
  EXPECT_FALSE(platform::find_named_resource(nullptr, &data, &size));
}

TEST(NamedResources, LoadersGiveTheLogoWhateverTheCaseOfItsName) {
  // The loader's result belongs to the caller, so both images are held by owning pointers.
  const std::unique_ptr<Fl_PNG_Image> lower(load_png_resource("pimg_load"));
  const std::unique_ptr<Fl_PNG_Image> upper(load_png_resource("PIMG_LOAD"));
  ASSERT_TRUE(lower && upper);
  for (const Fl_PNG_Image* image : {lower.get(), upper.get()}) {
    EXPECT_EQ(image->w(), 267);
    EXPECT_EQ(image->h(), 116);
    EXPECT_EQ(image->d(), 4);
  }
  EXPECT_EQ(std::memcmp(lower->data()[0], upper->data()[0], 267 * 116 * 4), 0);

  const std::vector<unsigned char> file = read_file(resource_path("logo.png"));
  void* data = nullptr;
  unsigned size = 0;
  ASSERT_TRUE(load_raw_resource("pimg_load", &data, &size));
  // The test owns this buffer and frees it with delete[], also when a later assertion ends the
  // test early.
  const std::unique_ptr<unsigned char[]> copy(static_cast<unsigned char*>(data));
  ASSERT_EQ(size, file.size());
  EXPECT_EQ(std::memcmp(copy.get(), file.data(), size), 0);
  EXPECT_EQ(std::memcmp(copy.get(), "\x89PNG", 4), 0);
  EXPECT_NE(copy.get(), find("pimg_load").data) << "a private copy, not the program's bytes";

  const std::string long_name = "pimg_load" + std::string(71, ' ');
  EXPECT_EQ(load_png_resource(long_name.c_str()), nullptr);
  EXPECT_FALSE(load_raw_resource(long_name.c_str(), &data, &size));
}

TEST(NamedResources, VersionBlobIsTheProjectVersion) {
  const Blob version = find("version");
  // The string is built from the blob's full size, so a stray newline or zero byte at its end
  // would fail the comparison.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(version.data), version.size), TASTOMAT_VERSION);
}

TEST(NamedResources, LogoIsAn8BitRgbaPngWithColourAndDensityChunks) {
  const Blob logo = find("PIMG_LOAD");
  ASSERT_GT(logo.size, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(logo.data), 8), "\x89PNG\r\n\x1a\n");
  // The map isn't const because operator[] adds an empty body for an absent chunk, which the size
  // checks then report. Such insertions don't disturb the reference to IHDR, as map elements stay
  // where they are.
  auto chunks = png_chunks(logo);
  const std::vector<unsigned char>& ihdr = chunks["IHDR"];
  ASSERT_EQ(ihdr.size(), 13u);
  EXPECT_EQ(be32(&ihdr[0]), 267u);
  EXPECT_EQ(be32(&ihdr[4]), 116u);
  EXPECT_EQ(ihdr[8], 8) << "bits per channel";
  EXPECT_EQ(ihdr[9], 6) << "colour type RGBA";
  EXPECT_EQ(ihdr[12], 0) << "not interlaced";
  EXPECT_EQ(chunks.count("sRGB"), 1u);
  ASSERT_EQ(chunks["gAMA"].size(), 4u);
  // PNG stores gamma times 100000, so 45455 stands for 1/2.2.
  EXPECT_EQ(be32(&chunks["gAMA"][0]), 45455u);
  ASSERT_EQ(chunks["pHYs"].size(), 9u);
  // 96 dots per inch divided by 0.0254 metres is about 3779.5 pixels per metre.
  EXPECT_EQ(be32(&chunks["pHYs"][0]), 3779u);
  EXPECT_EQ(be32(&chunks["pHYs"][4]), 3779u);
  EXPECT_EQ(chunks["pHYs"][8], 1) << "pixels per metre";

  Fl_PNG_Image image("logo", logo.data, static_cast<int>(logo.size));
  EXPECT_EQ(image.w(), 267);
  EXPECT_EQ(image.h(), 116);
  EXPECT_EQ(image.d(), 4);
}

TEST(NamedResources, WindowIconsDecodeAtTheirSizes) {
  for (const auto& icon : {std::make_pair("icon_128", 128), std::make_pair("ICON_16", 16)}) {
    const Blob blob = find(icon.first);
    Fl_PNG_Image image(icon.first, blob.data, static_cast<int>(blob.size));
    EXPECT_EQ(image.w(), icon.second);
    EXPECT_EQ(image.h(), icon.second);
    EXPECT_EQ(image.d(), 4);
  }
}

// The Windows icon file: five 32-bit bitmaps (not PNGs), largest first, each
// with transparent corners and an opaque middle.
TEST(NamedResources, WindowsIconFileHoldsFive32BitBitmapsLargestFirst) {
  const std::vector<unsigned char> ico = read_file(resource_path("tastomat.ico"));
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(le16(&ico[0]), 0);
  EXPECT_EQ(le16(&ico[2]), 1) << "icon, not cursor";
  ASSERT_EQ(le16(&ico[4]), 5);
  const int sizes[] = {128, 48, 32, 24, 16};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(sizes[i]);
    // A 6-byte header is followed by 16-byte directory entries, so the third one starts at byte
    // 38.
    const unsigned char* entry = &ico[6 + 16 * i];
    EXPECT_EQ(entry[0], sizes[i]);
    EXPECT_EQ(entry[1], sizes[i]);
    EXPECT_EQ(le16(entry + 6), 32) << "bits per pixel";
    const uint32_t bytes = le32(entry + 8), offset = le32(entry + 12);
    // The sum is made in 64 bits, so a large offset can't wrap round and appear to fit.
    ASSERT_LE(uint64_t(offset) + bytes, ico.size());
    const unsigned char* dib = &ico[offset];
    ASSERT_EQ(le32(dib), 40u) << "a BITMAPINFOHEADER, not a PNG";
    EXPECT_EQ(int(le32(dib + 4)), sizes[i]);
    EXPECT_EQ(int(le32(dib + 8)), 2 * sizes[i]) << "colour rows plus mask rows";
    EXPECT_EQ(le16(dib + 14), 32);
    // Makes sure that the header and all colour rows lie within the entry before the two pixels
    // below are read.
    ASSERT_GE(bytes, 40u + 4u * sizes[i] * sizes[i]);
    const unsigned char* bgra = dib + 40;  // bottom row first
    const int s = sizes[i];
    EXPECT_EQ(bgra[3], 0) << "corner is transparent";
    // For size 16 the middle pixel is number 8 * 16 + 8 = 136, and its alpha is byte 547.
    EXPECT_EQ(bgra[4 * ((s / 2) * s + s / 2) + 3], 255) << "middle is opaque";
  }
}

}  // namespace
