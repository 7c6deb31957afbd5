#pragma once

// Writing a list larger than the cache around it: non-temporal stores, and string moves that skip
// reading a line before writing it, pay only on whole, aligned 64-byte lines written in order,
// so a writer's entries (of any length, at any alignment) are assembled into lines in a small
// buffer that stays in the L1 cache, and the whole lines go out as streaming stores or one string
// move. Not part of the library's surface.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "combobench/common/VectorPath.h"

namespace combobench::combinations::detail {

// From how many bytes a fill streams: a one-core cache's worth, not the last-level total a
// virtual machine reports (the host's). Read once, or the override.
std::size_t StreamingFrom();
// Sets (or, with nullopt, clears) the override of StreamingFrom: with 0 every span is past it,
// with SIZE_MAX none. For tests and measurements; not while a fill runs.
void OverrideStreamingFrom(std::optional<std::size_t> bytes);

// How a span is written: each entry stored where it goes (Cached), or assembled into whole lines
// in a buffer that stays in the L1 cache, the lines going out as non-temporal stores (Streaming)
// or as string moves (Strings), both of which may write a line without reading it first.
enum class Way { Cached, Streaming, Strings };
// How a span of `bytes` is written: cached below StreamingFrom(); past it, the way this process
// measured fastest (nullopt: not yet measured).
std::optional<Way> Decide(std::size_t bytes);
// Records what a calibration measured, or (nullopt) forgets it: Decide answers by it from then
// on. Tests set it too.
void Calibrated(std::optional<Way> fastest);
// Records what one calibration measured: a way around the cache at once, the cached stores once
// a second calibration agrees (a burst of other processes' traffic can hide a gain, not make
// one).
void Measured(Way fastest);

// The page faults this thread has taken so far (0 where the system does not tell).
std::uint64_t PageFaults();

// Stores `lines` 64-byte lines from `from` (aligned) to `to` (aligned) with non-temporal stores
// on `path` (the portable path's are 16 bytes wide); StreamFence orders them.
void StreamLines(VectorPath path, const unsigned char* from, unsigned char* to, std::size_t lines);
// Makes the streaming stores before it seen before any store after it.
void StreamFence();
// Copies `lines` 64-byte lines from `from` to `to` (both aligned) with one string move (`rep
// movsb`), which processors with fast strings may write without reading the lines first.
void CopyLines(const unsigned char* from, unsigned char* to, std::size_t lines);

// Writes out.size() elements through `writer` (`width` elements an entry, as its Write takes
// them) as the writer alone would, but the whole aligned lines inside `out` the way `How` says
// (Streaming or Strings): the partial lines at both ends with ordinary stores, nothing outside
// `out`.
template <Way How, class Writer, class Element>
void WriteLines(Writer& writer, VectorPath path, std::span<Element> out, std::size_t width) {
  static_assert(How != Way::Cached);
  constexpr std::size_t Line = 64;
  // Large enough that a writer's call and the carry between chunks do not count, small enough
  // to stay in the L1 cache beside the writer's tables; string moves start slowly, and were
  // measured fastest from 16 KB.
  constexpr std::size_t Capacity = (How == Way::Strings ? 16384 : 4096) + Line;
  static_assert(Capacity % sizeof(Element) == 0);
  alignas(Line) std::array<Element, Capacity / sizeof(Element)> buffer;
  auto* const bytes = reinterpret_cast<unsigned char*>(buffer.data());
  auto* const dest = reinterpret_cast<unsigned char*>(out.data());
  const std::size_t entry = width * sizeof(Element);
  // Buffer byte 0 stands for the start of the line that holds the next byte to store.
  const std::size_t phase = reinterpret_cast<std::uintptr_t>(dest) % Line;
  std::size_t fill = phase, written = 0, left = out.size() / width;
  bool head = phase != 0;  // whether the first, partial line is still to store
  while (left > 0) {
    const std::size_t entries = std::min(left, (Capacity - fill) / entry);
    writer.Write(std::span<Element>(buffer.data() + fill / sizeof(Element), entries * width));
    fill += entries * entry;
    left -= entries;
    std::size_t lines = fill / Line, from = 0;
    if (head && lines > 0) {
      std::memcpy(dest, bytes + phase, Line - phase);
      written = Line - phase;
      head = false;
      from = 1;
    }
    if constexpr (How == Way::Streaming) {
      StreamLines(path, bytes + from * Line, dest + written, lines - from);
    } else {
      CopyLines(bytes + from * Line, dest + written, lines - from);
    }
    written += (lines - from) * Line;
    std::memmove(bytes, bytes + lines * Line, fill - lines * Line);
    fill -= lines * Line;
  }
  if (head) {
    std::memcpy(dest, bytes + phase, fill - phase);
  } else {
    std::memcpy(dest + written, bytes, fill);
  }
  if constexpr (How == Way::Streaming) StreamFence();
}

// Writes `out` through `writer` the way `how` says.
template <class Writer, class Element>
void WriteThrough(Way how, Writer& writer, VectorPath path, std::span<Element> out,
                  std::size_t width) {
  if (how == Way::Streaming) return WriteLines<Way::Streaming>(writer, path, out, width);
  if (how == Way::Strings) return WriteLines<Way::Strings>(writer, path, out, width);
  writer.Write(out);
}

// Writes `out` through `writer` as Decide chooses; where it asks for a calibration, writes a
// cache's worth (StreamingFrom) cached, then times slices every way, in turn, and writes the rest
// the fastest way. Cached stores past the cache pay for the dirty lines they push out: the cache
// is filled first, and each way writes a core's L2 untimed before its timed slice, so that the
// timed slice pays for what the way before it left in the L2, as in a long fill. A page fault
// costs more than a slice's stores, so a calibration whose rounds after the first met faults in
// more than one (a fresh span) is not kept: a later fill measures. A round that met one is left
// out.
template <class Writer, class Element>
void WriteChosen(Writer& writer, VectorPath path, std::span<Element> out, std::size_t width) {
  if (const std::optional<Way> way = Decide(out.size_bytes()))
    return WriteThrough(*way, writer, path, out, width);
  using Clock = std::chrono::steady_clock;
  constexpr std::size_t SliceBytes = std::size_t{2} << 20, WarmBytes = std::size_t{1} << 20,
                        Rounds = 4;
  constexpr std::array<Way, 3> Ways = {Way::Cached, Way::Streaming, Way::Strings};
  const std::size_t entry = width * sizeof(Element);
  const std::size_t slice = std::max<std::size_t>(1, SliceBytes / entry) * width;
  const std::size_t warm = std::max<std::size_t>(1, WarmBytes / entry) * width;
  const std::size_t lead = StreamingFrom() / entry * width, rounds = Rounds * Ways.size();
  if (out.size() / rounds < slice + warm || out.size() - rounds * (slice + warm) < lead)
    return writer.Write(out);
  writer.Write(out.first(lead));
  out = out.subspan(lead);
  std::array<std::array<Clock::duration, Rounds>, Ways.size()> took{};
  // Whether a round met a page fault. The first round's faults are the line buffers' first use;
  // a fresh span faults in every round; a stray fault (the system's, or a sanitizer's runtime's)
  // in one, which is left out rather than costing the measurement.
  std::array<bool, Rounds> faulted{};
  for (std::size_t round = 0; round < Rounds; ++round) {
    const std::uint64_t faults = PageFaults();
    for (std::size_t way = 0; way < Ways.size(); ++way) {
      WriteThrough(Ways[way], writer, path, out.first(warm), width);
      out = out.subspan(warm);
      const auto start = Clock::now();
      WriteThrough(Ways[way], writer, path, out.first(slice), width);
      took[way][round] = Clock::now() - start;
      out = out.subspan(slice);
    }
    faulted[round] = round > 0 && PageFaults() != faults;
  }
  if (std::count(faulted.begin(), faulted.end(), true) > 1) return writer.Write(out);
  // Each round's times over its cached time, their medians: the memory other processes share is
  // busy in bursts of some milliseconds, which a round's slices, next to each other, share.
  std::array<double, Ways.size()> median{};
  for (std::size_t way = 0; way < Ways.size(); ++way) {
    std::array<double, Rounds> ratio{};
    std::size_t kept = 0;
    for (std::size_t round = 0; round < Rounds; ++round)
      if (!faulted[round])
        ratio[kept++] = std::chrono::duration<double>(took[way][round]) /
                        std::max<Clock::duration>(took[0][round], Clock::duration{1});
    std::nth_element(ratio.begin(), ratio.begin() + kept / 2, ratio.begin() + kept);
    median[way] = ratio[kept / 2];
  }
  // A way around the cache must be faster by a margin above the slices' noise on a busy machine.
  std::size_t fastest = 0;
  for (std::size_t way = 1; way < Ways.size(); ++way)
    if (median[way] < 0.95 && median[way] < median[fastest]) fastest = way;
  Measured(Ways[fastest]);
  WriteThrough(Ways[fastest], writer, path, out, width);
}

}  // namespace combobench::combinations::detail
