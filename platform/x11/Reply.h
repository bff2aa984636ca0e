#pragma once

#include <cstdlib>
#include <memory>

namespace X11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// A reply, event or error that libxcb hands over, freed with it.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace X11
