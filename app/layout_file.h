// Layout files: the tester's own JSON format (an object with "keys") and
// keyboard-layout-editor raw data (an array of rows), read into a Layout; and
// a Layout written in the own format. A file that cannot be used is refused
// with one line "FILE:LINE:COLUMN: what is wrong"; nothing it holds can make
// the reader crash or allocate without bound.
#ifndef TASTOMAT_LAYOUT_FILE_H
#define TASTOMAT_LAYOUT_FILE_H

#include "layout.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr size_t kMaxLayoutFileBytes = 1 << 20;
constexpr size_t kMaxLayoutKeys = 512;
// The keys' picture, rotations included, fits 40 x 20 key units (1600 x 800
// pixels), so the window fits a 1920 x 1080 screen.
constexpr double kMaxPictureWidth = 40, kMaxPictureHeight = 20;
constexpr double kMinKeySide = 0.25;
// Positions and rotation centres, before the picture is moved to start at 0.
constexpr double kMaxCoordinate = 100;
constexpr int kMinLabelSize = 6, kMaxLabelSize = 48;
constexpr size_t kMaxLegendBytes = 64;

// What a read gives besides the layout: one line per key without a code
// ("FILE:LINE:COLUMN: row 2, key 3 at x 1.5, y 2: no key code for \"Fn\"").
struct LayoutNotes {
  std::vector<std::string> unmapped;
};

// Reads `text` (the contents of `file_name`). The layout's name is the file
// name; its keys are moved so that the picture starts at (0, 0). On failure
// returns false with the one line in *error.
bool read_layout_text(const std::string& text, const std::string& file_name, Layout* layout,
                      LayoutNotes* notes, std::string* error);

// Reads the file at `path` (at most kMaxLayoutFileBytes).
bool read_layout_file(const std::string& path, Layout* layout, LayoutNotes* notes, std::string* error);

// True for a --layout value that names a file rather than a preset: one with
// a '/', a '\\' or a '.'.
bool names_layout_file(const std::string& value);

// The preset `name`, or the layout file it names. Keys of a file without a
// code are listed in *notes.
bool read_named_layout(const std::string& name, Layout* layout, LayoutNotes* notes, std::string* error);

// The layout in the own format, one key a line, ending in a newline.
std::string layout_file_text(const Layout& layout);

#endif
