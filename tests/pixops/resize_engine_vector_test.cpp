// The buffers of the vector resampling passes when memory runs out: a buffer
// already made is freed when a later one cannot be (under LeakSanitizer, a
// lost one fails the suite), and the holder says it is not usable, which the
// passes report as false and the public operations turn into their failure
// result.
#include "resize_engine_vector_internal.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The buffers do not depend on the instruction set: any vector type serves.
struct AnyIsa {
  using V = double;
};
using Passes = pixops::detail::VectorPasses<AnyIsa>;

// More elements than any array can hold: the allocation fails before it asks
// for memory, on every allocator and sanitizer.
constexpr size_t kTooMany = SIZE_MAX / 2;

TEST(ResizeVectorBuffers, ScratchWhoseSecondBufferFailsFreesTheFirst) {
  EXPECT_FALSE(Passes::Scratch(64, kTooMany).ok());
  const Passes::Scratch scratch(64, 16);
  EXPECT_TRUE(scratch.ok());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(scratch.lanes) % 32, 0u);
}

TEST(ResizeVectorBuffers, RingWhoseRowsFailFreesTheOthers) {
  EXPECT_FALSE(Passes::Ring(4, kTooMany / 8).ok());
  const Passes::Ring ring(4, 64);
  EXPECT_TRUE(ring.ok());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ring.rows) % 32, 0u);
}

}  // namespace
