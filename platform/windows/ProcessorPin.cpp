/*
 * Ties the calling thread to one processor for as long as a ProcessorPin lives. The constructor
 * checks the request against the process's mask, swaps the thread's mask for a single bit and
 * keeps the old mask in Before, from which the destructor restores it. Both act on the current
 * thread, so the object has to be destroyed on the thread that made it.
 */
#include "combobench/platform/ProcessorPin.h"

#include <windows.h>

#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace combobench {

struct ProcessorPin::Before {
  DWORD_PTR mask;
};

int CurrentProcessor() { return static_cast<int>(GetCurrentProcessorNumber()); }

ProcessorPin::ProcessorPin(int processor) : before_(std::make_unique<Before>()) {
  constexpr int Bits = static_cast<int>(sizeof(DWORD_PTR) * 8);
  // A number outside the mask's width becomes 0 instead of an undefined shift: with 64 bits, 3
  // gives 0x8, while -1 and 64 give 0, which the test against the process's mask refuses.
  const DWORD_PTR one = processor >= 0 && processor < Bits ? DWORD_PTR{1} << processor : 0;
  const auto refuse = [processor] {
    return std::invalid_argument("CPU " + std::to_string(processor) +
                                 " is not one this thread may run on");
  };
  // The system tells a thread's processors only in exchange for new ones; those of its process
  // it tells, and a thread's lie within them.
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    throw std::runtime_error("cannot read the CPUs the process may run on: " +
                             std::system_category().message(static_cast<int>(GetLastError())));
  if ((process & one) == 0) throw refuse();
  before_->mask = SetThreadAffinityMask(GetCurrentThread(), one);
  if (before_->mask == 0)
    throw std::runtime_error("cannot keep the thread on CPU " + std::to_string(processor) + ": " +
                             std::system_category().message(static_cast<int>(GetLastError())));
  // The thread's old mask is known only after the change, so a processor open to the process but
  // not to this thread is noticed here. A constructor that throws runs no destructor, hence the
  // mask is put back by hand.
  if ((before_->mask & one) == 0) {
    SetThreadAffinityMask(GetCurrentThread(), before_->mask);  // back as it was
    throw refuse();
  }
}

ProcessorPin::~ProcessorPin() {
  // A destructor must not throw, so a failure is only reported.
  if (SetThreadAffinityMask(GetCurrentThread(), before_->mask) == 0)
    std::cerr << "combobench: cannot give the thread back its CPUs: "
              << std::system_category().message(static_cast<int>(GetLastError())) << "\n";
}

}  // namespace combobench
