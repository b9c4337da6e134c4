// Named blobs are the program's own RT_RCDATA resources. The name goes to
// FindResourceW as UTF-16 in an 80-character buffer; Windows matches
// resource names without regard to case.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {
constexpr int kNameBufferLength = 80;  // includes the terminating zero
const wchar_t* const kRawDataType = MAKEINTRESOURCEW(10);  // RT_RCDATA
}  // namespace

bool find_named_resource(const char* name, const unsigned char** data, unsigned* size) {
  if (!name) return false;
  const size_t length = std::strlen(name);
  if (length >= kNameBufferLength) return false;
  wchar_t wide_name[kNameBufferLength] = {};
  if (length > 0 &&
      MultiByteToWideChar(CP_UTF8, 0, name, static_cast<int>(length), wide_name, kNameBufferLength - 1) == 0)
    return false;
  HRSRC info = FindResourceW(nullptr, wide_name, kRawDataType);
  if (!info) return false;
  const DWORD bytes = SizeofResource(nullptr, info);
  HGLOBAL loaded = LoadResource(nullptr, info);
  const void* locked = loaded ? LockResource(loaded) : nullptr;
  if (!locked && bytes > 0) return false;
  *data = static_cast<const unsigned char*>(locked);
  *size = bytes;
  return true;
}

}  // namespace platform
