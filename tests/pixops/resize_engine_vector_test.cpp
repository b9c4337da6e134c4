// The buffers of the vector resampling passes when memory runs out: a buffer
// already made is freed when a later one cannot be (under LeakSanitizer, a
// lost one fails the suite), and the failure reaches the caller as
// std::bad_alloc, which the public operations turn into their failure result.
#include "resize_engine_vector_internal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

namespace {

// The buffers do not depend on the instruction set: any vector type serves.
struct AnyIsa {
  using V = double;
};
using Passes = pixops::detail::VectorPasses<AnyIsa>;

// More elements than any size_t byte count holds: the new-expression fails
// before it asks for memory, on every allocator and sanitizer.
constexpr size_t kTooMany = SIZE_MAX / 2;

TEST(ResizeVectorBuffers, ScratchWhoseSecondBufferFailsFreesTheFirst) {
  EXPECT_THROW(Passes::Scratch(64, kTooMany), std::bad_alloc);
  const Passes::Scratch scratch(64, 16);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(scratch.lanes) % 32, 0u);
}

}  // namespace
