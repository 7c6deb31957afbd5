/*
 * Writes the whole list of six of 33, as masks or as tuples, through the library's own writers: on
 * the calling thread, or through one filler that both parallel overloads share. The space and the
 * filler are built at first use and kept until the program ends.
 */
#include "combobench/strategies/LibraryFill.h"

#include <span>

#include "combobench/combinations/ParallelFill.h"
#include "combobench/combinations/detail/Writers.h"
#include "combobench/common/Processors.h"

namespace combobench {
namespace {

using combinations::Number;
using combinations::Space;

const Space& Window() {
  static const Space space(33, 6);
  return space;
}

// The list as one flat run of numbers. The length is the list's size in bytes, which equals the
// count of numbers only while a Number is one byte wide.
std::span<Number> Bytes(TCombinationList& list) { return {list.front().data(), sizeof list}; }

combinations::ParallelFiller& Filler() {
  // Created at the first fill, after the suite has raised its thread's priority, which the
  // threads inherit.
  static combinations::ParallelFiller filler(LibraryParallelThreads());
  return filler;
}

}  // namespace

void LibraryFill(TDataList& list, VectorPath path) {
  combinations::detail::MaskWriter writer(Window(), path);
  writer.Write(list);
}

void LibraryFill(TCombinationList& list, VectorPath path) {
  combinations::detail::TupleWriter writer(Window(), path);
  writer.Write(Bytes(list));
}

void LibraryParallelFill(TDataList& list, VectorPath path) {
  combinations::detail::OnPath::FillMasks(Filler(), path, Window(), Window().All(), list);
}

void LibraryParallelFill(TCombinationList& list, VectorPath path) {
  combinations::detail::OnPath::FillTuples(Filler(), path, Window(), Window().All(), Bytes(list));
}

int LibraryParallelThreads() { return UsableProcessors(); }

}  // namespace combobench
