#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <thread>

namespace combobench::support {

// Runs `work` on a thread of its own with that thread's stack pointer moved down by `shift`
// bytes, and rethrows there what it threw.
inline void OnAnotherThread(std::size_t shift, const std::function<void()>& work) {
  std::exception_ptr failure;
  std::thread([&] {
    try {
      // alloca's block is rounded to 16 bytes and kept alive by the empty asm: `work`'s frame
      // starts `shift` bytes lower than it would.
      void* pad = __builtin_alloca(shift);
      asm volatile("" : : "r"(pad) : "memory");
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }).join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace combobench::support
