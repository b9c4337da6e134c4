// The Win32 side of the platform layer and the resources the resource script
// builds into this program: named-resource lookup, icon group 101 and the
// window icons, the version block, the manifest and the tick.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/win32/native_icons.h"
#include "tastomat_version.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The result is the number itself in a pointer's clothes, 101 becoming the pointer value 101. It
// may be passed to the resource functions but never read as text.
const wchar_t* int_resource(WORD id) { return MAKEINTRESOURCEW(id); }

// A view, not a copy: `data` points into the loaded module, needs no freeing and stays valid as
// long as the program runs. A resource that is not found gives null and 0, so the callers test
// `size` before they read.
struct RawResource {
  const unsigned char* data = nullptr;
  DWORD size = 0;
};

// The null module is the running program itself. The parameters are type, then name, while
// FindResourceW wants name, then type; swapping them compiles but finds nothing.
RawResource module_resource(const wchar_t* type, const wchar_t* name) {
  RawResource raw;
  HRSRC info = FindResourceW(nullptr, name, type);
  if (!info) return raw;
  HGLOBAL loaded = LoadResource(nullptr, info);
  raw.data = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
  // SizeofResource takes the handle from FindResourceW, not the one from LoadResource.
  raw.size = raw.data ? SizeofResource(nullptr, info) : 0;
  return raw;
}

TEST(Win32Resources, NamedLookupFindsTheLogoWhateverTheCase) {
  const unsigned char* lower = nullptr;
  unsigned lower_size = 0;
  ASSERT_TRUE(platform::find_named_resource("pimg_load", &lower, &lower_size)) << "\"pimg_load\" is found";
  // Must stay an ASSERT: the comparisons below read the first and last 8 bytes, which needs a size
  // known to be right.
  ASSERT_EQ(lower_size, unsigned(LOGO_SIZE)) << "it has the logo file's size";
  EXPECT_EQ(std::memcmp(lower, "\x89PNG\r\n\x1a\n", 8), 0) << "it starts with the PNG signature";
  // A PNG's last chunk ends with its 4-byte type and a 4-byte checksum, so the type starts 8 bytes
  // before the end.
  EXPECT_EQ(std::memcmp(lower + lower_size - 8, "IEND", 4), 0) << "it ends with the IEND chunk";
  for (const char* name : {"PIMG_LOAD", "Pimg_Load"}) {
    const unsigned char* data = nullptr;
    unsigned size = 0;
    const bool found = platform::find_named_resource(name, &data, &size);
    // Compares the address, not the bytes: each spelling must lead to the one resource rather than
    // to an equal copy.
    EXPECT_TRUE(found && data == lower && size == lower_size) << std::string("\"") + name + "\" is the same resource";
  }
  // 9 characters plus 71 make 80, and the next line cuts that to 79. Both begin with the real
  // name, so a lookup that shortened or prefix-matched a long name would wrongly succeed.
  const std::string eighty = "PIMG_LOAD" + std::string(71, 'X');
  const std::string seventy_nine = eighty.substr(0, 79);
  for (const char* name :
       {"", "nope", "PIMG", "PIMG_LOAD2", "p\xc3\xafmg_load", seventy_nine.c_str(), eighty.c_str()}) {
    const unsigned char* data = nullptr;
    unsigned size = 0;
    // Chooses the wording on failure: short names are quoted, the two long ones described by their
    // length.
    const size_t length = std::strlen(name);
    EXPECT_FALSE(platform::find_named_resource(name, &data, &size))
        << (length < 20 ? "\"" + std::string(name) + "\"" : "a name of " + std::to_string(length) + " bytes") +
               " is not found";
  }
  const unsigned char* data = nullptr;
  unsigned size = 0;
  EXPECT_FALSE(platform::find_named_resource(nullptr, &data, &size)) << "a null name is not found";
}

TEST(Win32Resources, AllAreInTheNeutralLanguage) {
  const struct {
    const wchar_t* type;
    const wchar_t* name;
    const char* what;
  } resources[] = {
      {RT_RCDATA, L"PIMG_LOAD", "the logo"},
      {RT_GROUP_ICON, int_resource(platform::kProgramIconId), "icon group 101"},
      {RT_VERSION, int_resource(1), "version block 1"},
      {RT_MANIFEST, int_resource(1), "manifest 1"},
  };
  // FindResourceExW takes the type before the name, the reverse of FindResourceW in
  // module_resource.
  for (const auto& r : resources)
    EXPECT_TRUE(FindResourceExW(nullptr, r.type, r.name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)) != nullptr)
        << std::string(r.what) + " is in the neutral language";
}

#pragma pack(push, 2)
// One directory entry of an RT_GROUP_ICON resource, 14 bytes: four single bytes, two words, a
// dword, a word. Without the 2-byte packing it would be padded to 16, and each entry after the
// first would be read from the wrong place.
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(Win32Resources, IconGroupHoldsFive32BitImagesLargestFirst) {
  const RawResource group = module_resource(RT_GROUP_ICON, int_resource(platform::kProgramIconId));
  // The group starts with three words, 6 bytes in all, the third being the number of images. This
  // check must come before `header[2]` is read.
  ASSERT_GE(group.size, 6u) << "icon group 101 exists";
  const WORD* header = reinterpret_cast<const WORD*>(group.data);
  // Five entries need 6 + 5 * 14 = 76 bytes; the loop below relies on it.
  ASSERT_TRUE(header[2] == 5 && group.size >= 6 + 5 * sizeof(GroupIconEntry)) << "it holds five images";
  const auto* entries = reinterpret_cast<const GroupIconEntry*>(group.data + 6);
  const int sizes[] = {128, 48, 32, 24, 16};
  for (int i = 0; i < 5; ++i) {
    const GroupIconEntry& e = entries[i];
    const std::string what = "image " + std::to_string(i + 1) + " (" + std::to_string(sizes[i]) + ")";
    EXPECT_TRUE(e.width == sizes[i] && e.height == sizes[i]) << what + " has its size, in order";
    EXPECT_TRUE(e.bit_count == 32 && e.id == i + 1) << what + " is 32-bit RT_ICON " + std::to_string(i + 1);
    // The entry's id is the name of the RT_ICON resource that holds the pixels.
    const RawResource icon = module_resource(RT_ICON, int_resource(e.id));
    const auto* bitmap = reinterpret_cast<const BITMAPINFOHEADER*>(icon.data);
    // The size test comes first, so a missing image is not read. An image stored as PNG would fail
    // on biSize, since its file signature stands there. The height is not compared, as an icon's
    // biHeight also counts the mask.
    EXPECT_TRUE(icon.size >= sizeof(BITMAPINFOHEADER) && bitmap->biSize == sizeof(BITMAPINFOHEADER) &&
                bitmap->biBitCount == 32 && bitmap->biWidth == sizes[i])
        << what + " is a 32-bit device-independent bitmap";
  }
}

// LR_SHARED makes the system hand out the same handle for the same icon and size, which lets the
// window test compare handles. A shared icon must not be destroyed by the caller.
HICON load_icon(int size) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), int_resource(platform::kProgramIconId), IMAGE_ICON, size, size, LR_SHARED));
}

// GetIconInfo creates two bitmaps that the caller must delete. `info` starts zeroed and the check
// does not return early, so the clean-up runs after a failed check too and skips what was never
// created.
void expect_icon_image(HICON icon, int size) {
  ICONINFO info = {};
  BITMAP colour = {};
  const bool ok = icon && GetIconInfo(icon, &info) && info.hbmColor &&
                  GetObjectW(info.hbmColor, sizeof colour, &colour) == sizeof colour;
  EXPECT_TRUE(ok && colour.bmWidth == size && colour.bmHeight == size && colour.bmBitsPixel == 32)
      << "the " + std::to_string(size) + " pixel icon loads as a 32-bit image of that size";
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
}

TEST(Win32Resources, WindowIconsAreTheProgramIcon) {
  HICON big = load_icon(128), small = load_icon(16);
  expect_icon_image(big, 128);
  expect_icon_image(small, 16);

  // The class sets no icon, and DefWindowProcW stores and returns what WM_SETICON gives it, so no
  // window procedure is needed here.
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"tstm_tests";
  RegisterClassW(&window_class);
  // Without WS_VISIBLE the window never appears on screen. A failed class registration also
  // surfaces here, as a null window.
  HWND window = CreateWindowExW(0, window_class.lpszClassName, L"tests", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                nullptr, window_class.hInstance, nullptr);
  ASSERT_NE(window, nullptr) << "a window is created";
  // Asked before the icons are sent, so that the handles found afterwards can be credited to
  // send_window_icons.
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0) << "it has no big icon of its own";
  platform::send_window_icons(window);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0)), big)
      << "WM_GETICON gives the big icon";
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0)), small)
      << "WM_GETICON gives the small icon";
  DestroyWindow(window);
}

// One node of the raw version block: key, value and children.
struct VersionNode {
  std::wstring key;
  // Points into the parsed block and is not a copy, unlike `key`.
  const unsigned char* value = nullptr;
  WORD value_length = 0;  // in WCHARs for text, bytes otherwise
  std::vector<VersionNode> children;
};

// Rounds up to a multiple of 4 counted from the start of the whole block, not from the node or
// from address 0: offset 38 becomes 40, and 40 stays 40.
const unsigned char* align4(const unsigned char* p, const unsigned char* base) {
  return base + ((p - base + 3) & ~std::ptrdiff_t(3));
}

// A node is three words (total length, value length, type), a zero-terminated key, the value and
// the children. For the root, the key VS_VERSION_INFO ends at 6 + 2 * 16 = 38, so the value starts
// at 40; its 52 bytes put the first child at 92.
VersionNode parse_version_node(const unsigned char* at, const unsigned char* base) {
  VersionNode node;
  const WORD* words = reinterpret_cast<const WORD*>(at);
  const unsigned char* end = at + words[0];
  const bool text = words[2] == 1;
  node.value_length = words[1];
  node.key = reinterpret_cast<const wchar_t*>(at + 6);
  node.value = align4(at + 6 + 2 * (node.key.size() + 1), base);
  // A text's value length counts 2-byte characters, hence the factor.
  const unsigned char* child = align4(node.value + (text ? 2 : 1) * node.value_length, base);
  while (child + 6 < end) {
    const WORD length = *reinterpret_cast<const WORD*>(child);
    // A zero length would leave `child` where it is and the loop would not end.
    if (length == 0) break;
    node.children.push_back(parse_version_node(child, base));
    // A child's length leaves out the padding behind it: 38 bytes at offset 92 end at 130, and the
    // next child starts at 132.
    child = align4(child + length, base);
  }
  return node;
}

// The result points into `node`, which must outlive it; null when no child has exactly this key.
const VersionNode* child_named(const VersionNode& node, const wchar_t* key) {
  for (const VersionNode& child : node.children)
    if (child.key == key) return &child;
  return nullptr;
}

// Gives an empty string for a missing entry as well as for an empty one. The text is copied, so it
// does not depend on `block` afterwards.
std::wstring query_text(const std::vector<unsigned char>& block, const wchar_t* key) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\00000000\\") + key;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value) return L"";
  return static_cast<const wchar_t*>(value);
}

TEST(Win32Resources, VersionBlockIsTheProjectVersion) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
  std::vector<unsigned char> block(size);
  ASSERT_TRUE(size > 0 && GetFileVersionInfoW(path, 0, size, block.data()))
      << "the version block is read from the file";

  void* value = nullptr;
  UINT length = 0;
  const bool fixed_ok = VerQueryValueW(block.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO);
  EXPECT_TRUE(fixed_ok) << "it has the fixed part";
  if (fixed_ok) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu) << "the fixed part's signature";
    // MAKELONG takes the low word first, so minor comes before major: version 1.2 gives
    // 0x00010002.
    const DWORD high = MAKELONG(TASTOMAT_VERSION_MINOR, TASTOMAT_VERSION_MAJOR);
    const DWORD low = MAKELONG(TASTOMAT_VERSION_TWEAK, TASTOMAT_VERSION_PATCH);
    EXPECT_TRUE(fixed->dwFileVersionMS == high && fixed->dwFileVersionLS == low)
        << "file version is the project version";
    EXPECT_TRUE(fixed->dwProductVersionMS == high && fixed->dwProductVersionLS == low)
        << "product version is the project version";
    EXPECT_TRUE(fixed->dwFileFlagsMask == 0x3F && fixed->dwFileFlags == 0) << "flags mask 0x3F, flags 0";
    EXPECT_TRUE(fixed->dwFileOS == VOS_NT_WINDOWS32 && fixed->dwFileType == VFT_APP) << "VOS_NT_WINDOWS32, VFT_APP";
  }
  const bool translation_ok = VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length);
  // Each translation is a pair of words, so a length of 4 means exactly one.
  EXPECT_TRUE(translation_ok && length == 4 && *static_cast<const DWORD*>(value) == 0)
      << "one translation entry 0x0000 0x0000";
  EXPECT_TRUE(query_text(block, L"ProductVersion") == L"" TASTOMAT_VERSION)
      << "ProductVersion reads the project version";
  EXPECT_FALSE(query_text(block, L"ProductName").empty()) << "ProductName is set";

  // The string table holds exactly these keys (no FileVersion string).
  const RawResource raw = module_resource(RT_VERSION, int_resource(1));
  ASSERT_GT(raw.size, 0u) << "version resource 1 exists";
  // VerQueryValueW looks up names but cannot list them, so the raw block is parsed to prove that
  // there are no further keys.
  const VersionNode root = parse_version_node(raw.data, raw.data);
  const VersionNode* strings = child_named(root, L"StringFileInfo");
  const VersionNode* table = strings ? child_named(*strings, L"00000000") : nullptr;
  ASSERT_TRUE(strings && strings->children.size() == 1 && table) << "one string table, language and code page 00000000";
  std::vector<std::wstring> keys;
  for (const VersionNode& entry : table->children) keys.push_back(entry.key);
  const std::vector<std::wstring> expected = {L"CompanyName",    L"FileDescription", L"InternalName",
                                              L"LegalCopyright", L"LegalTrademarks", L"OriginalFilename",
                                              L"ProductName",    L"ProductVersion"};
  EXPECT_EQ(keys, expected) << "the string table holds exactly the eight keys, in order";
  // The length includes the terminating zero, so a value of 1 would be an empty text.
  for (const VersionNode& entry : table->children)
    EXPECT_GT(entry.value_length, 1) << "a text for " + std::string(entry.key.begin(), entry.key.end());
}

TEST(Win32Resources, ManifestAsksForCommonControls6Alone) {
  const RawResource raw = module_resource(RT_MANIFEST, int_resource(1));
  ASSERT_GT(raw.size, 0u) << "manifest 1 exists";
  // The size is passed because a resource has no terminating zero.
  const std::string text(reinterpret_cast<const char*>(raw.data), raw.size);
  auto has = [&](const char* s) { return text.find(s) != std::string::npos; };
  EXPECT_TRUE(has("manifestVersion=\"1.0\"")) << "manifest version 1.0";
  EXPECT_TRUE(has("name=\"Microsoft.Windows.Common-Controls\"") && has("version=\"6.0.0.0\"") &&
              has("publicKeyToken=\"6595b64144ccf1df\"") && has("processorArchitecture=\"*\"") &&
              has("language=\"*\"") && has("type=\"win32\""))
      << "it depends on common controls 6.0.0.0";
  // First and last occurrence coincide when there is one. They also would with none, both being
  // npos, but then the checks above for the name and version have already failed.
  EXPECT_EQ(text.find("<dependentAssembly>"), text.rfind("<dependentAssembly>")) << "and on nothing else";
  EXPECT_TRUE(!has("requestedExecutionLevel") && !has("dpiAware") && !has("trustInfo"))
      << "no execution level, no DPI awareness";
}

TEST(Win32Tick, IsTheSystemMillisecondCountAndAdvances) {
  const uint32_t first = platform::tick_ms();
  const DWORD system = GetTickCount();
  // Unsigned subtraction survives the wrap of the count: from 0xFFFFFFF0 to 0x10 is 32. The system
  // is read second, so a tick that ran ahead would give a huge difference and fail.
  EXPECT_LT(system - first, 1000u) << "the tick is the system's millisecond count";
  uint32_t now = first;
  // The system count moves in steps that can be longer than one 10 ms sleep, so this retries, for
  // about 2 seconds at most, and stops at the first change.
  for (int i = 0; i < 200 && now == first; ++i) {
    Sleep(10);
    now = platform::tick_ms();
  }
  EXPECT_TRUE(now != first && now - first < 2000) << "the tick advances";
}

}  // namespace
