#pragma once

#include <cstdint>
#include <string>

#include "combobench/bench/Entry.h"

namespace combobench::bench {

// Fills the entry's list with a pattern that no correct pass leaves in any entry (every byte has
// its top bit set, which no word, tuple number or mask's highest byte has, but for masks of 64
// numbers) and that differs from one call to the next, and its guards with a fixed one of the same kind; runs one pass, and
// checks the guards, the count (the entry's combinations) and the whole list. Returns what is
// wrong, empty when the pass was right (for a yardstick, when it kept to its list: its output is
// not compared, it is only run once so that its first timed pass does not pay for touching its
// pages).
//
// When the entry is timed, its last timed pass is checked the same way (PoisonList before it,
// Verify after it), so that a pass that writes nothing (or less than the whole list) after a
// right first one is an error too.
std::string Check(const SuiteEntry& entry);

// The guards' fixed pattern, laid again before an entry is timed: another entry on the same list
// may have been timed since it was checked.
void PoisonGuards(const SuiteEntry& entry);
// A new pattern over the list, different at every call.
void PoisonList(const SuiteEntry& entry);
// What is wrong after a pass that reported `count`: writes outside the list, then (but for a
// yardstick) the count and the list; empty where nothing is.
std::string Verify(const SuiteEntry& entry, std::int64_t count);

}  // namespace combobench::bench
