#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace combobench::bench {

// Tells on standard error how far a run has come, as hyperfine does: which benchmark runs, how
// many repetitions of the total are done and about how long the rest will take. A live line
// redrawn in place where standard error is a terminal; otherwise a plain line now and then.
// Google Benchmark reports a benchmark only when all its repetitions are done, so a repetition
// is counted here as a timed call that lasted about --benchmark_min_time or more: the estimation
// calls before it are shorter.
class Progress {
 public:
  Progress(int total, double min_time_seconds, std::FILE* out = stderr);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // A timed call of `name` that lasted `seconds`.
  void Timed(const std::string& name, double seconds);
  // Takes the live line away, before other output; it comes back with the next call.
  void Clear();
  int Done() const { return done_; }

  // The progress of the run in course, or null.
  static Progress* Current();

 private:
  void Show(const std::string& name);

  int total_;
  double min_time_;
  std::FILE* out_;
  bool live_;
  bool shown_ = false;
  int done_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_line_{};
};

}  // namespace combobench::bench
