#include "combobench/combinations/detail/Streaming.h"

#include <atomic>
#include <cstring>

#include "combobench/common/VectorTarget.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace combobench::combinations::detail {
namespace {

// What a core can keep near it: its own L2 cache times 32, the last-level slice of a complex of
// eight cores on today's server parts (32 MB beside a 1 MB L2), where the reported total is not
// to be trusted; never more than the reported total. 32 MB where the system tells neither.
std::size_t DefaultStreamingFrom() {
  constexpr std::size_t Fallback = std::size_t{32} << 20;
#if defined(__linux__) && defined(_SC_LEVEL2_CACHE_SIZE)
  const long l2 = sysconf(_SC_LEVEL2_CACHE_SIZE), last = sysconf(_SC_LEVEL3_CACHE_SIZE);
  std::size_t from = l2 > 0 ? static_cast<std::size_t>(l2) * 32 : Fallback;
  if (last > 0) from = std::min(from, static_cast<std::size_t>(last));
  return from;
#else
  return Fallback;
#endif
}

constexpr std::size_t NoOverride = 0;  // stored as the override plus one
std::atomic<std::size_t> override_plus_one{NoOverride};
// What the calibration measured: 0 not yet, else the fastest way plus one.
std::atomic<int> calibrated{0};
// How many measurements found no way around the cache paying.
std::atomic<int> cached_found{0};

#if COMBOBENCH_HAS_X86_VECTORS
COMBOBENCH_TARGET_AVX512 void StreamAvx512(const unsigned char* from, unsigned char* to,
                                           std::size_t lines) {
  for (std::size_t i = 0; i < lines; ++i)
    _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i * 64), _mm512_load_si512(from + i * 64));
}

COMBOBENCH_TARGET_AVX2 void StreamAvx2(const unsigned char* from, unsigned char* to,
                                       std::size_t lines) {
  for (std::size_t i = 0; i < lines * 2; ++i)
    _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i * 32),
                        _mm256_load_si256(reinterpret_cast<const __m256i*>(from + i * 32)));
}

void StreamSse2(const unsigned char* from, unsigned char* to, std::size_t lines) {
  for (std::size_t i = 0; i < lines * 4; ++i)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i * 16),
                     _mm_load_si128(reinterpret_cast<const __m128i*>(from + i * 16)));
}
#endif

}  // namespace

std::size_t StreamingFrom() {
  const std::size_t set = override_plus_one.load(std::memory_order_relaxed);
  if (set != NoOverride) return set - 1;
  static const std::size_t from = DefaultStreamingFrom();
  return from;
}

void OverrideStreamingFrom(std::optional<std::size_t> bytes) {
  // SIZE_MAX plus one would wrap to "no override": it streams nothing either way, from SIZE_MAX
  // - 1.
  override_plus_one.store(bytes ? std::min(*bytes, SIZE_MAX - 1) + 1 : NoOverride,
                          std::memory_order_relaxed);
}

std::optional<Way> Decide(std::size_t bytes) {
  if (bytes < StreamingFrom()) return Way::Cached;
  const int fastest = calibrated.load(std::memory_order_relaxed);
  if (fastest == 0) return std::nullopt;
  return static_cast<Way>(fastest - 1);
}

void Calibrated(std::optional<Way> fastest) {
  cached_found.store(0, std::memory_order_relaxed);
  calibrated.store(fastest ? static_cast<int>(*fastest) + 1 : 0, std::memory_order_relaxed);
}

void Measured(Way fastest) {
  if (fastest != Way::Cached || cached_found.fetch_add(1, std::memory_order_relaxed) + 1 >= 2)
    calibrated.store(static_cast<int>(fastest) + 1, std::memory_order_relaxed);
}

std::uint64_t PageFaults() {
#if defined(__linux__) && defined(RUSAGE_THREAD)
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) == 0)
    return static_cast<std::uint64_t>(usage.ru_minflt) +
           static_cast<std::uint64_t>(usage.ru_majflt);
#endif
  return 0;
}

void StreamLines(VectorPath path, const unsigned char* from, unsigned char* to, std::size_t lines) {
#if COMBOBENCH_HAS_X86_VECTORS
  if (path == VectorPath::Avx512) return StreamAvx512(from, to, lines);
  if (path == VectorPath::Avx2) return StreamAvx2(from, to, lines);
  StreamSse2(from, to, lines);
#else
  (void)path;
  std::memcpy(to, from, lines * 64);
#endif
}

void CopyLines(const unsigned char* from, unsigned char* to, std::size_t lines) {
#if COMBOBENCH_HAS_X86_VECTORS
  std::size_t bytes = lines * 64;
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
#else
  std::memcpy(to, from, lines * 64);
#endif
}

void StreamFence() {
#if COMBOBENCH_HAS_X86_VECTORS
  _mm_sfence();
#endif
}

}  // namespace combobench::combinations::detail
