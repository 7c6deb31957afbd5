#include "combobench/bench/Progress.h"

#include <algorithm>

#include "combobench/platform/Terminal.h"

namespace combobench::bench {
namespace {

Progress* current = nullptr;

// Without a terminal, a line at most this often, so that logs stay short.
constexpr std::chrono::seconds PlainLineInterval{10};

}  // namespace

Progress::Progress(int total, double min_time_seconds, std::FILE* out)
    : total_(std::max(total, 1)),
      min_time_(min_time_seconds),
      out_(out),
      live_(EnableTerminalEscapes(out)) {
  current = this;
}

Progress::~Progress() {
  Clear();
  current = nullptr;
}

Progress* Progress::Current() { return current; }

void Progress::Timed(const std::string& name, double seconds) {
  // 0.95: a repetition after the first repeats the first one's iteration count, which GB chose to
  // last 1.4 times min_time; an estimation call lasts less than min_time.
  if (seconds >= 0.95 * min_time_) done_ = std::min(done_ + 1, total_);
  Show(name);
}

void Progress::Show(const std::string& name) {
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  std::string left = "estimating";
  if (done_ > 0) {
    const double rest = elapsed / done_ * (total_ - done_);
    left = "about " + std::to_string(static_cast<long>(rest + 0.5)) + " s left";
  }
  if (live_) {
    std::fprintf(out_, "\r\033[K[%d/%d] %s, %ld s elapsed, %s", done_, total_, name.c_str(),
                 static_cast<long>(elapsed), left.c_str());
    shown_ = true;
  } else if (last_line_ == std::chrono::steady_clock::time_point{} ||
             now - last_line_ >= PlainLineInterval) {
    std::fprintf(out_, "[%d/%d] %s, %ld s elapsed, %s\n", done_, total_, name.c_str(),
                 static_cast<long>(elapsed), left.c_str());
    last_line_ = now;
  }
  std::fflush(out_);
}

void Progress::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  shown_ = false;
}

}  // namespace combobench::bench
