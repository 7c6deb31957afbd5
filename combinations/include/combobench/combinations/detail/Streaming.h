#pragma once

// Writing a list larger than the cache around it: non-temporal stores pay only as whole, aligned
// 64-byte lines written in order, so a writer's entries (of any length, at any alignment) are
// assembled into lines in a small buffer that stays in the L1 cache, and each whole line goes
// out as one streaming store. Not part of the library's surface.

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

// How a span of `bytes` is written: cached below StreamingFrom(); past it, streaming where this
// process measured that streaming pays (Calibrate: not yet measured).
enum class Decision { Cached, Streaming, Calibrate };
Decision Decide(std::size_t bytes);
// Records what a calibration measured, or (nullopt) forgets it: Decide answers by it from then
// on. Tests set it too.
void Calibrated(std::optional<bool> streaming_pays);

// Stores `lines` 64-byte lines from `from` (aligned) to `to` (aligned) with non-temporal stores
// on `path` (the portable path's are 16 bytes wide); StreamFence orders them.
void StreamLines(VectorPath path, const unsigned char* from, unsigned char* to, std::size_t lines);
// Makes the streaming stores before it seen before any store after it.
void StreamFence();

// Writes out.size() elements through `writer` (`width` elements an entry, as its Write takes
// them) as the writer alone would, but the whole aligned lines inside `out` with streaming
// stores: the partial lines at both ends with ordinary ones, nothing outside `out`.
template <class Writer, class Element>
void WriteStreaming(Writer& writer, VectorPath path, std::span<Element> out, std::size_t width) {
  constexpr std::size_t Line = 64;
  // Large enough that a writer's call and the carry between chunks do not count, small enough
  // to stay in the L1 cache beside the writer's tables.
  constexpr std::size_t Capacity = 4096 + Line;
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
    StreamLines(path, bytes + from * Line, dest + written, lines - from);
    written += (lines - from) * Line;
    std::memmove(bytes, bytes + lines * Line, fill - lines * Line);
    fill -= lines * Line;
  }
  if (head) {
    std::memcpy(dest, bytes + phase, fill - phase);
  } else {
    std::memcpy(dest + written, bytes, fill);
  }
  StreamFence();
}

// Writes `out` through `writer` as Decide chooses; where it asks for a calibration, times the
// span's first slices both ways, alternately, and writes the rest the faster way. Streaming must
// be clearly faster: on a machine whose memory is busy it is not (see the internals' notes).
template <class Writer, class Element>
void WriteChosen(Writer& writer, VectorPath path, std::span<Element> out, std::size_t width) {
  const Decision decision = Decide(out.size_bytes());
  if (decision == Decision::Cached) return writer.Write(out);
  if (decision == Decision::Streaming) return WriteStreaming(writer, path, out, width);
  using Clock = std::chrono::steady_clock;
  constexpr std::size_t SliceBytes = std::size_t{4} << 20, Rounds = 2;
  const std::size_t slice =
      std::max<std::size_t>(1, SliceBytes / (width * sizeof(Element))) * width;
  if (out.size() < 2 * Rounds * slice) return writer.Write(out);
  Clock::duration cached{}, streaming{};
  for (std::size_t round = 0; round < Rounds; ++round) {
    const auto start = Clock::now();
    writer.Write(out.first(slice));
    const auto middle = Clock::now();
    WriteStreaming(writer, path, out.subspan(slice, slice), width);
    const auto end = Clock::now();
    cached += middle - start;
    streaming += end - middle;
    out = out.subspan(2 * slice);
  }
  const bool pays = streaming * 10 < cached * 9;
  Calibrated(pays);
  if (pays) return WriteStreaming(writer, path, out, width);
  writer.Write(out);
}

}  // namespace combobench::combinations::detail
