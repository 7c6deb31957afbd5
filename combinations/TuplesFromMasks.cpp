#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "combobench/combinations/detail/Writers.h"
#include "combobench/common/VectorTarget.h"

// Tuples from masks. Lexicographic order of the tuples of k of n is the ascending order of the
// masks of n - k of n, their complements: the tuple at rank r is the zero bits (below bit n) of
// the mask at ascending rank r, bit n - a standing for the number a. The mask writer writes a
// block of masks into a buffer that stays in the L1 cache; each mask then becomes its k numbers,
// the highest zero bit first.

namespace combobench::combinations::detail {
namespace {

// Masks a block: few enough that the buffer stays in the L1 cache beside the mask writer's
// tables, many enough that a call of the mask writer does not count.
constexpr std::size_t Block = 256;

// For each byte, the places of its bits from the highest down, each as 8 - place (1 to 8), in
// the entry's bytes from the lowest; and how many there are.
struct ByteTable {
  std::array<std::uint64_t, 256> places;
  std::array<std::uint8_t, 256> counts;
};

constexpr ByteTable MakeByteTable() {
  ByteTable table{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    // Bytes in memory order, whatever the machine's: the sums added to them never carry.
    std::array<Number, 8> places{};
    std::size_t count = 0;
    for (int place = 7; place >= 0; --place)
      if ((byte >> place & 1) != 0) places[count++] = static_cast<Number>(8 - place);
    table.places[byte] = std::bit_cast<std::uint64_t>(places);
    table.counts[byte] = static_cast<std::uint8_t>(count);
  }
  return table;
}

alignas(64) constexpr ByteTable Bytes = MakeByteTable();

// One tuple from `mask`, a mask of n - k of n, byte by byte from a table: the zero bits moved to
// the top (bit b standing for the number 64 - b), each byte's numbers stored 8 at a time and the
// next byte's stored after them. Stores 8 bytes past the tuple's last number at most.
COMBOBENCH_FORCE_INLINE void TupleByBytes(Mask mask, int shift, int lowest, Number* out) {
  const Mask zeros = ~mask << shift;
  for (int byte = 7; byte >= lowest; --byte) {
    const auto bits = static_cast<std::size_t>(zeros >> (8 * byte) & 0xFF);
    const std::uint64_t numbers =
        Bytes.places[bits] + 0x0101010101010101u * static_cast<std::uint64_t>(56 - 8 * byte);
    std::memcpy(out, &numbers, 8);
    out += Bytes.counts[bits];
  }
}

// The tuples of `count` masks at `out`, k bytes each; `end` is the end of what the call may
// write, inside which a tuple's extra bytes may spill into the next one, which overwrites them.
COMBOBENCH_FORCE_INLINE void WriteByBytes(const Mask* masks, std::size_t count, int n, int k,
                                          Number* out, const Number* end) {
  const int shift = 64 - n, lowest = shift / 8;
  const auto width = static_cast<std::size_t>(k);
  std::size_t i = 0;
  for (; i < count && static_cast<std::size_t>(end - out) >= width + 8; ++i, out += width)
    TupleByBytes(masks[i], shift, lowest, out);
  for (; i < count; ++i, out += width) {
    Number numbers[Space::MaxN + 8];
    TupleByBytes(masks[i], shift, lowest, numbers);
    std::memcpy(out, numbers, width);
  }
}

void WritePortable(const Mask* masks, std::size_t count, int n, int k, Number* out,
                   const Number* end) {
  WriteByBytes(masks, count, n, k, out, end);
}

#if COMBOBENCH_HAS_X86_VECTORS
#define COMBOBENCH_TARGET_PACKING \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,bmi2")))

// The AVX-512 path's packing of bytes (VBMI2) beside its own.
bool PacksBytes() { return __builtin_cpu_supports("avx512vbmi2"); }

COMBOBENCH_TARGET_AVX2 void WriteAvx2(const Mask* masks, std::size_t count, int n, int k,
                                      Number* out, const Number* end) {
  WriteByBytes(masks, count, n, k, out, end);
}

// Each mask's zero bits below bit n, reversed: bit 63 - b for bit b, which stands for the number
// n - b. Eight masks at a time: the bits of each byte turned round from a table of nibbles, then
// the bytes of each mask.
COMBOBENCH_TARGET_PACKING void ReverseZeros(Mask* masks, std::size_t count, int n) {
  const __m512i below_n = _mm512_set1_epi64(static_cast<long long>(~Mask{0} >> (64 - n)));
  const __m512i nibbles = _mm512_set1_epi8(0x0F);
  // A nibble's bits turned round, in the high nibble and in the low one.
  // Zero-masked broadcasts with every lane kept, as elsewhere: GCC 12 warns about the unmasked
  // form's undefined source.
  const __m512i to_high = _mm512_maskz_broadcast_i32x4(
      0xFFFF, _mm_setr_epi8(0x00, static_cast<char>(0x80), 0x40, static_cast<char>(0xC0), 0x20,
                            static_cast<char>(0xA0), 0x60, static_cast<char>(0xE0), 0x10,
                            static_cast<char>(0x90), 0x50, static_cast<char>(0xD0), 0x30,
                            static_cast<char>(0xB0), 0x70, static_cast<char>(0xF0)));
  const __m512i to_low =
      _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE,
                                                         0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF));
  const __m512i bytes_back = _mm512_maskz_broadcast_i32x4(
      0xFFFF, _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8));
  for (std::size_t i = 0; i < count; i += 8) {
    const auto lanes = static_cast<__mmask8>(count - i >= 8 ? 0xFF : (1u << (count - i)) - 1);
    const __m512i zeros = _mm512_xor_si512(_mm512_maskz_loadu_epi64(lanes, masks + i), below_n);
    const __m512i low = _mm512_and_si512(zeros, nibbles);
    const __m512i high = _mm512_and_si512(_mm512_srli_epi16(zeros, 4), nibbles);
    const __m512i bits =
        _mm512_or_si512(_mm512_shuffle_epi8(to_high, low), _mm512_shuffle_epi8(to_low, high));
    _mm512_mask_storeu_epi64(masks + i, lanes, _mm512_shuffle_epi8(bits, bytes_back));
  }
}

// Each reversed mask's numbers packed from the lowest byte (VBMI2), where byte j holds the number
// j + n - 63 of bit j, and stored: 64 bytes where they stay inside what the call may write (the
// next tuple overwrites the rest), else exactly k under a mask. Packed into a register: packing
// into memory is microcoded, and slow, on AMD Zen 4.
COMBOBENCH_TARGET_PACKING void WriteAvx512(Mask* masks, std::size_t count, int n, int k,
                                           Number* out, const Number* end) {
  static constexpr auto Places = [] {
    std::array<char, 64> places{};
    for (int p = 0; p < 64; ++p) places[static_cast<std::size_t>(p)] = static_cast<char>(p);
    return places;
  }();
  ReverseZeros(masks, count, n);
  const __m512i numbers = _mm512_add_epi8(_mm512_loadu_si512(Places.data()),
                                          _mm512_set1_epi8(static_cast<char>(n - 63)));
  const auto width = static_cast<std::size_t>(k);
  std::size_t i = 0;
  for (; i < count && static_cast<std::size_t>(end - out) >= 64; ++i, out += width)
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(masks[i], numbers));
  const __mmask64 first = ~std::uint64_t{0} >> (64 - k);
  for (; i < count; ++i, out += width)
    _mm512_mask_storeu_epi8(out, first, _mm512_maskz_compress_epi8(masks[i], numbers));
}
#endif

}  // namespace

TuplesFromMasks::TuplesFromMasks(const Space& space, VectorPath path)
    : n_(space.N()), k_(space.K()), path_(path), masks_(Complement(space), path) {}

Space TuplesFromMasks::Complement(const Space& space) {
  if (space.K() == space.N()) throw std::invalid_argument("tuples of every number have no masks");
  return Space(space.N(), space.N() - space.K());
}

void TuplesFromMasks::Seek(Rank rank) { masks_.Seek(rank); }

void TuplesFromMasks::Write(std::span<Number> out) {
  alignas(64) std::array<Mask, Block> masks;
  const auto width = static_cast<std::size_t>(k_);
  Number* at = out.data();
  const Number* const end = at + out.size();
  for (std::size_t left = out.size() / width; left > 0;) {
    const std::size_t count = std::min(left, Block);
    masks_.Write(std::span(masks.data(), count));
    TuplesOfZeros(path_, masks.data(), count, n_, k_, at, end);
    at += count * width;
    left -= count;
  }
}

void TuplesOfZeros(VectorPath path, Mask* masks, std::size_t count, int n, int k, Number* out,
                   const Number* end) {
#if COMBOBENCH_HAS_X86_VECTORS
  static const bool packs = PacksBytes();
  if (path == VectorPath::Avx512 && packs) return WriteAvx512(masks, count, n, k, out, end);
  if (path != VectorPath::Portable) return WriteAvx2(masks, count, n, k, out, end);
#else
  (void)path;
#endif
  WritePortable(masks, count, n, k, out, end);
}

bool TuplesFasterFromMasks(const Space& space, VectorPath path, Rank runs, bool pattern_in_memory) {
  // The table writer's runs cost it most where its pattern is read from memory: each run builds
  // the next one's and loads it. From masks a tuple took about 1.75 ns packed, 4 to 6 ns from the
  // byte table (n of 22 to 64), whatever k; from the table, where its pattern is in memory, 0.8 to
  // 2.8 ns with runs of 16 to 60 tuples, and 5 to 80 ns with runs of under 9. The tuples come from
  // masks where the runs are shorter than where the two met (one thread, into a buffer in L1).
  if (space.K() == space.N() || !pattern_in_memory) return false;
  int shortest = 9;  // tuples a run, on average
#if COMBOBENCH_HAS_X86_VECTORS
  static const bool packs = PacksBytes();
  if (path == VectorPath::Avx512 && packs) shortest = 20;
#endif
  (void)path;
  return space.Count() / runs < static_cast<Rank>(shortest);
}

}  // namespace combobench::combinations::detail
