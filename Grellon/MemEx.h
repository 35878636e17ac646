// Test support of the heap manager: ways to make its heaps fail on purpose.
#pragma once

#include "grellon.h"

#include <cstddef>

namespace grellon::testing {

// Heaps refuse a request that would take their live bytes above this figure; 0 = no limit.
GRELLON_API void setHeapCapacity(size_t bytes);
// While set, every heap call raises an exception, as a broken heap would.
GRELLON_API void setHeapRaise(bool raise);

} // namespace grellon::testing
