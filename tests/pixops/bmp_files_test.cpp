// decode_bmp on real files: the corpus written by ImageMagick and Pillow
// (tests/data/bmp, made by tools/make_bmp_corpus.py) against the pixels the
// writers' own readers return, and the public BMP suite (tests/data/bmpsuite)
// against its reference pictures.
#include "bmp_exact_input.h"
#include "pixops/pixops.h"

#include <FL/Fl_Image.H>
#include <FL/Fl_PNG_Image.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

namespace {

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<Fl_RGB_Image> decode_file(const std::string& path) {
  return decode_exact(read_file(path));
}

// Any image as RGBA: grey is spread to R, G, B; a missing alpha is 255.
Bytes to_rgba(const unsigned char* px, int w, int h, int d) {
  Bytes out;
  out.reserve(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i, px += d) {
    const bool grey = d < 3;
    out.push_back(px[0]);
    out.push_back(grey ? px[0] : px[1]);
    out.push_back(grey ? px[0] : px[2]);
    out.push_back(d == 2 || d == 4 ? px[d - 1] : 255);
  }
  return out;
}

Bytes to_rgba(const Fl_RGB_Image& image) {
  return to_rgba(reinterpret_cast<const unsigned char*>(image.data()[0]), image.w(), image.h(),
                 image.d());
}

enum Compare {
  kAll,          // every channel of every pixel
  kColour,       // R, G, B only: the alpha bytes stored in the file are kept
  kVisible,      // pixels whose reference alpha is not 0
};

// Counts the pixels that differ after both sides are ANDed with `mask`
// (0xRRGGBBAA).
size_t count_differences(const Bytes& ours, const Bytes& theirs, uint32_t mask, Compare how,
                         std::string* first) {
  size_t differ = 0;
  for (size_t i = 0; i + 3 < ours.size() && i + 3 < theirs.size(); i += 4) {
    if (how == kVisible && theirs[i + 3] == 0) continue;
    for (int c = 0; c < (how == kColour ? 3 : 4); ++c) {
      const unsigned m = (mask >> (24 - 8 * c)) & 0xFF;
      if ((ours[i + c] & m) != (theirs[i + c] & m)) {
        if (differ == 0) {
          std::ostringstream s;
          s << "pixel " << i / 4 << " channel " << c << ": " << int(ours[i + c]) << " vs "
            << int(theirs[i + c]);
          *first = s.str();
        }
        ++differ;
        break;
      }
    }
  }
  return differ;
}

const std::string kCorpus = std::string(TEST_DATA_DIR) + "/bmp/";
const std::string kSuite = std::string(TEST_DATA_DIR) + "/bmpsuite/";

}  // namespace

TEST(BmpCorpus, DecodesToTheWritersOwnPixels) {
  std::ifstream manifest(kCorpus + "manifest.txt");
  ASSERT_TRUE(manifest.good());
  std::string name, mask_hex;
  int w = 0, h = 0, files = 0;
  while (manifest >> name >> w >> h >> mask_hex) {
    ++files;
    const auto image = decode_file(kCorpus + name);
    ASSERT_TRUE(image) << name;
    EXPECT_EQ(image->w(), w) << name;
    EXPECT_EQ(image->h(), h) << name;
    const Bytes expected = read_file(kCorpus + name.substr(0, name.size() - 4) + ".rgba");
    ASSERT_EQ(expected.size(), static_cast<size_t>(w) * h * 4) << name;
    std::string first;
    EXPECT_EQ(count_differences(to_rgba(*image), expected,
                                static_cast<uint32_t>(std::stoul(mask_hex, nullptr, 16)), kAll,
                                &first),
              0u)
        << name << ", first at " << first;
  }
  EXPECT_GE(files, 17);
}

namespace {

struct Reference {
  const char* bmp;        // below tests/data/bmpsuite
  const char* reference;  // below tests/data/bmpsuite/reference
  uint32_t mask;
  Compare how;
};

// Suite files whose reference picture our rules reproduce. The masks drop the
// low bits of 16-bit components: the references repeat the top bits, we
// leave them 0.
const Reference kReferences[] = {
    {"g/pal1.bmp", "pal1.png", 0xFFFFFFFF, kAll},
    {"g/pal1bg.bmp", "pal1bg.png", 0xFFFFFFFF, kAll},
    {"g/pal1wb.bmp", "pal1.png", 0xFFFFFFFF, kAll},
    {"g/pal4.bmp", "pal4.png", 0xFFFFFFFF, kAll},
    {"g/pal4gs.bmp", "pal4gs.png", 0xFFFFFFFF, kAll},
    {"g/pal4rle.bmp", "pal4.png", 0xFFFFFFFF, kAll},
    {"g/pal8-0.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"g/pal8.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"g/pal8gs.bmp", "pal8gs.png", 0xFFFFFFFF, kAll},
    {"g/pal8nonsquare.bmp", "pal8nonsquare-e.png", 0xFFFFFFFF, kAll},
    {"g/pal8os2.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"g/pal8rle.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"g/pal8topdown.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"g/pal8v4.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"g/pal8v5.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"g/pal8w124.bmp", "pal8w124.png", 0xFFFFFFFF, kAll},
    {"g/pal8w125.bmp", "pal8w125.png", 0xFFFFFFFF, kAll},
    {"g/pal8w126.bmp", "pal8w126.png", 0xFFFFFFFF, kAll},
    {"g/rgb16-565.bmp", "rgb16-565.png", 0xF8FCF8FF, kAll},
    {"g/rgb16-565pal.bmp", "rgb16-565.png", 0xF8FCF8FF, kAll},
    {"g/rgb16.bmp", "rgb16.png", 0xF8F8F8FF, kAll},
    {"g/rgb16bfdef.bmp", "rgb16.png", 0xF8F8F8FF, kAll},
    {"g/rgb24.bmp", "rgb24.png", 0xFFFFFFFF, kAll},
    {"g/rgb24pal.bmp", "rgb24.png", 0xFFFFFFFF, kAll},
    // 32-bit data keep the fourth byte as alpha; these files store 0 there.
    {"g/rgb32.bmp", "rgb24.png", 0xFFFFFFFF, kColour},
    {"g/rgb32bfdef.bmp", "rgb24.png", 0xFFFFFFFF, kColour},
    {"q/rgb32fakealpha.bmp", "rgb24.png", 0xFFFFFFFF, kColour},
    // The reference gives transparent pixels another colour.
    {"q/rgba32-1.bmp", "rgba32.png", 0xFFFFFFFF, kVisible},
    {"q/pal1p1.bmp", "pal1p1.png", 0xFFFFFFFF, kAll},
    {"q/pal8offs.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"q/pal8oversizepal.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"q/pal8os2-hs.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"q/pal8os2-sz.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"q/pal8os2sp.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"q/pal8os2v2.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"q/pal8os2v2-40sz.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"q/pal8os2v2-sz.bmp", "pal8.png", 0xFFFFFFFF, kAll},
    {"q/rgb24largepal.bmp", "rgb24.png", 0xFFFFFFFF, kAll},
    // RLE pixels that no run writes take palette entry 0 (the "-0" pictures).
    {"q/pal4rlecut.bmp", "pal4rlecut-0.png", 0xFFFFFFFF, kAll},
    {"q/pal8rlecut.bmp", "pal8rlecut-0.png", 0xFFFFFFFF, kAll},
    {"q/pal4rletrns.bmp", "pal4rletrns-0.png", 0xFFFFFFFF, kAll},
    {"q/pal8rletrns.bmp", "pal8rletrns-0.png", 0xFFFFFFFF, kAll},
    // The spare top bit of 5-5-5 pixels is not alpha.
    {"q/rgb16faketrns.bmp", "rgb16.png", 0xF8F8F8FF, kAll},
    {"q/rgba16-5551.bmp", "rgb16.png", 0xF8F8F8FF, kAll},
};

}  // namespace

TEST(BmpSuite, MatchesTheReferencesWhereOurRulesAgree) {
  for (const Reference& r : kReferences) {
    const auto image = decode_file(kSuite + r.bmp);
    ASSERT_TRUE(image) << r.bmp;
    Fl_PNG_Image png((kSuite + "reference/" + r.reference).c_str());
    ASSERT_GT(png.w(), 0) << r.reference;
    ASSERT_EQ(image->w(), png.w()) << r.bmp;
    ASSERT_EQ(image->h(), png.h()) << r.bmp;
    const Bytes theirs = to_rgba(reinterpret_cast<const unsigned char*>(png.data()[0]), png.w(),
                                 png.h(), png.d());
    std::string first;
    EXPECT_EQ(count_differences(to_rgba(*image), theirs, r.mask, r.how, &first), 0u)
        << r.bmp << ", first at " << first;
  }
}

// Every suite file decodes without reading past its data (the sanitizer
// builds check that) or is refused. Files our rules read differently from
// the references are among them and give an image:
// 32-bit pixels are blue, green, red, alpha whatever their masks say
// (g/rgb32bf, q/rgb32-*, q/rgba32-*, q/rgb32h52, q/rgba32h56, q/rgba32abf);
// 16-bit pixels are 5-5-5 unless the red mask is 0xF800 (q/rgb16-231,
// q/rgb16-3103, q/rgba16-1924, q/rgba16-4444); Huffman and RLE24 data are
// read as uncompressed rows (q/pal1huffmsb, q/rgb24rle24). Bit depths whose
// rows cannot be decoded (2, 64, or nonsense) are refused.
TEST(BmpSuite, EveryFileDecodesSafelyOrIsRefused) {
  const std::set<std::string> refused = {
      "b/badbitcount.bmp",    // bit depth 30000
      "b/badwidth.bmp",       // negative width
      "q/pal2.bmp",           // 2-bit rows
      "q/pal2color.bmp",      // 2-bit rows
      "q/rgba64.bmp",         // 64-bit rows
      "b/reallybig.bmp",      // more than 2^28 pixels
      "q/pal8os2v2-16.bmp",   // a 16-byte header is read as a core header: height 0
      "q/rgb24jpeg.bmp",      // bit depth 0
      "q/rgb24png.bmp",       // bit depth 0
  };
  const char* names[] = {
      "g/pal1.bmp", "g/pal1bg.bmp", "g/pal1wb.bmp", "g/pal4.bmp", "g/pal4gs.bmp",
      "g/pal4rle.bmp", "g/pal8-0.bmp", "g/pal8.bmp", "g/pal8gs.bmp", "g/pal8nonsquare.bmp",
      "g/pal8os2.bmp", "g/pal8rle.bmp", "g/pal8topdown.bmp", "g/pal8v4.bmp", "g/pal8v5.bmp",
      "g/pal8w124.bmp", "g/pal8w125.bmp", "g/pal8w126.bmp", "g/rgb16-565.bmp",
      "g/rgb16-565pal.bmp", "g/rgb16.bmp", "g/rgb16bfdef.bmp", "g/rgb24.bmp", "g/rgb24pal.bmp",
      "g/rgb32.bmp", "g/rgb32bf.bmp", "g/rgb32bfdef.bmp",
      "q/pal1huffmsb.bmp", "q/pal1p1.bmp", "q/pal2.bmp", "q/pal2color.bmp", "q/pal4rlecut.bmp",
      "q/pal4rletrns.bmp", "q/pal8offs.bmp", "q/pal8os2-hs.bmp", "q/pal8os2-sz.bmp",
      "q/pal8os2sp.bmp", "q/pal8os2v2-16.bmp", "q/pal8os2v2-40sz.bmp", "q/pal8os2v2-sz.bmp",
      "q/pal8os2v2.bmp", "q/pal8oversizepal.bmp", "q/pal8rlecut.bmp", "q/pal8rletrns.bmp",
      "q/rgb16-231.bmp", "q/rgb16-3103.bmp", "q/rgb16faketrns.bmp", "q/rgb24jpeg.bmp",
      "q/rgb24largepal.bmp", "q/rgb24png.bmp", "q/rgb24rle24.bmp", "q/rgb32-111110.bmp",
      "q/rgb32-7187.bmp", "q/rgb32-xbgr.bmp", "q/rgb32fakealpha.bmp", "q/rgb32h52.bmp",
      "q/rgba16-1924.bmp", "q/rgba16-4444.bmp", "q/rgba16-5551.bmp", "q/rgba32-1.bmp",
      "q/rgba32-1010102.bmp", "q/rgba32-2.bmp", "q/rgba32-61754.bmp", "q/rgba32-81284.bmp",
      "q/rgba32abf.bmp", "q/rgba32h56.bmp", "q/rgba64.bmp",
      "b/badbitcount.bmp", "b/badbitssize.bmp", "b/baddens1.bmp", "b/baddens2.bmp",
      "b/badfilesize.bmp", "b/badheadersize.bmp", "b/badpalettesize.bmp", "b/badplanes.bmp",
      "b/badrle.bmp", "b/badrle4.bmp", "b/badrle4bis.bmp", "b/badrle4ter.bmp",
      "b/badrlebis.bmp", "b/badrleter.bmp", "b/badwidth.bmp", "b/pal8badindex.bmp",
      "b/reallybig.bmp", "b/rgb16-880.bmp", "b/rletopdown.bmp", "b/shortfile.bmp",
  };
  for (const char* name : names) {
    const auto image = decode_file(kSuite + name);
    EXPECT_EQ(image == nullptr, refused.count(name) == 1) << name;
  }
}
