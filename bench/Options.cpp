/*
 * Turns the command line and the environment into checked Options, or into one sentence that says
 * what is wrong, and turns Options back into arguments for Google Benchmark. The table Flags joins
 * each flag to a reader, which checks a value and stores it. ParseOptions first collects the
 * values given, the environment's before the command line's, and only then reads those that still
 * stand. ReadPaths and JoinSpaces follow, because they compare settings with one another and need
 * all of them in place. FilterSelects both tests a filter when it is read and applies it to names.
 */
#include "combobench/bench/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <regex>
#include <string_view>

#include "combobench/bench/Curve.h"
#include "combobench/platform/OutputFile.h"

namespace combobench::bench {
namespace {

std::string Lower(std::string text) {
  // By way of unsigned char, since tolower is undefined for a negative value other than EOF, and a
  // plain char may be negative.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Makes the name of a flag's variable: benchmark_out becomes BENCHMARK_OUT.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A yes or a no as people write them, in any case; nothing for anything else.
std::optional<bool> Setting(const std::string& value) {
  const std::string lower = Lower(value);
  if (lower == "1" || lower == "true" || lower == "yes" || lower == "on") return true;
  if (lower == "0" || lower == "false" || lower == "no" || lower == "off") return false;
  return std::nullopt;
}

// Each reader takes a flag's value into the options and returns what is wrong with it, as the
// end of a sentence that starts with the flag and its value; empty when it is fine.
std::string Bool(const std::string& value, bool& into) {
  const auto setting = Setting(value);
  if (!setting) return "is neither true nor false";
  into = *setting;
  return {};
}

// Reads a decimal number from low to high, both included. On a problem `into` keeps its value, so
// callers can use this as a test and go on to something else.
std::string Whole(const std::string& value, int low, int high, int& into) {
  long number = 0;
  const char* end = value.data() + value.size();
  // from_chars skips no blanks and takes no '+', and it reports a number too large for a long as
  // an error. Comparing stop with end refuses what follows the digits, so " 10", "+10" and "10x"
  // all fail.
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  if (value.empty() || error != std::errc() || stop != end || number < low || number > high)
    return "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  into = static_cast<int>(number);
  return {};
}

// Seconds as Google Benchmark reads them (a plain number, no unit), finite and at least `low`
// (above it where `low_included` is false).
std::string Seconds(const std::string& value, double low, bool low_included, double& into) {
  char* stop = nullptr;
  // An empty value becomes NAN and leaves stop null. The isnan test must therefore stay ahead of
  // the one that reads *stop.
  const double number = value.empty() ? NAN : std::strtod(value.c_str(), &stop);
  const bool in_range = low_included ? number >= low : number > low;
  // strtod reads "inf" and "nan" as numbers and makes 1e999 infinite, hence the first two tests.
  // For "abc" it returns 0 and leaves stop at the 'a', so the text is refused even where 0 seconds
  // are allowed.
  if (std::isnan(number) || std::isinf(number) || *stop != '\0' || !in_range)
    return low_included ? "must be a number of seconds, 0 or more"
                        : "must be a number of seconds above 0";
  into = number;
  return {};
}

// No file is an empty optional, so an empty name is a mistake rather than a way to ask for none.
std::string FileName(const std::string& value, std::optional<std::string>& into) {
  if (value.empty()) return "needs a file name";
  into = value;
  return {};
}

// One of `names`, each standing for a value.
template <class Value>
std::string Choice(const std::string& value,
                   std::initializer_list<std::pair<std::string_view, Value>> names,
                   const char* problem, Value& into) {
  // Compared exactly as written: "JSON" is no format, whereas Setting takes its words in any case.
  for (const auto& [name, meaning] : names)
    if (value == name) {
      into = meaning;
      return {};
    }
  return problem;
}

std::string OutputFormat(const std::string& value, Format& into) {
  return Choice(value, {{"console", Format::Console}, {"json", Format::Json}, {"csv", Format::Csv}},
                "is not a format: use console, json or csv", into);
}

std::string Filter(const std::string& value, std::string& into) {
  // A leading '-' negates the filter; the rest is what gets compiled, as an extended regex.
  try {
    // Called only for the exception it throws on a bad pattern; the function it returns is
    // dropped.
    FilterSelects(value);
  } catch (const std::regex_error& error) {
    return std::string("is not a valid regular expression (") + error.what() + ")";
  }
  into = value;
  return {};
}

// The keys of the context Google Benchmark's JSON reporter writes (1.7).
constexpr std::string_view GoogleBenchmarkContextKeys[] = {
    "date",   "host_name", "executable",        "num_cpus", "mhz_per_cpu", "cpu_scaling_enabled",
    "caches", "load_avg",  "library_build_type"};

// Splits "a=1,b=2" into pairs and appends them, as the flag may be given more than once. They are
// gathered apart first, so that a value refused at its second pair has added nothing.
std::string Context(const std::string& value,
                    std::vector<std::pair<std::string, std::string>>& into) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // With < rather than <=, an empty value gives no pairs and a comma at the end is ignored: "a=1,"
  // is one pair. Spaces and CurveKs are stricter.
  for (std::size_t start = 0; start < value.size();) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    const std::string pair = value.substr(start, comma - start);
    const std::size_t equals = pair.find('=');
    // As Google Benchmark splits them: exactly one '=' in each pair.
    if (equals == 0 || equals == std::string::npos || pair.find('=', equals + 1) != pair.npos)
      return "must be key=value pairs separated by commas";
    // Google Benchmark keeps the first value of a key, which would be the user's.
    const std::string key = pair.substr(0, equals);
    if (key.starts_with("combobench_")) return "names " + key + ", a key the suite writes itself";
    // Its own keys it writes beside the user's, twice in one object, and a reader takes either.
    if (std::ranges::find(GoogleBenchmarkContextKeys, key) != std::end(GoogleBenchmarkContextKeys))
      return "names " + key + ", a key Google Benchmark writes itself";
    // The part after '=' may be empty: "a=" gives the key a with an empty value.
    pairs.emplace_back(key, pair.substr(equals + 1));
    start = comma + 1;
  }
  into.insert(into.end(), pairs.begin(), pairs.end());
  return {};
}

// "N:K" pairs separated by commas, each 1 <= K <= N <= 64, none twice.
std::string Spaces(const std::string& value, std::vector<SpaceSize>& into) {
  std::vector<SpaceSize> spaces;
  // The <= lets an empty value, or a comma at the end, produce an empty pair, which is then
  // refused. For "49:6," the second round starts at 5, the value's size, and finds ''. After the
  // last pair start is one past the size, which ends the loop.
  for (std::size_t start = 0; start <= value.size();) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    const std::string pair = value.substr(start, comma - start);
    const std::size_t colon = pair.find(':');
    int n = 0, k = 0;
    // N is read first because it is the upper bound for K: "6:49" fails since 49 is not from 1 to
    // 6.
    if (colon == std::string::npos || !Whole(pair.substr(0, colon), 1, MaxSpaceN, n).empty() ||
        !Whole(pair.substr(colon + 1), 1, n, k).empty())
      return "must be pairs N:K with 1 <= K <= N <= " + std::to_string(MaxSpaceN) +
             ", separated by commas ('" + pair + "' is not one)";
    const SpaceSize space{n, k};
    if (std::find(spaces.begin(), spaces.end(), space) != spaces.end())
      return "names " + pair + " twice";
    spaces.push_back(space);
    start = comma + 1;
  }
  // Replaces the list; a pair from --combobench_n and --combobench_k joins it later, in
  // JoinSpaces.
  into = spaces;
  return {};
}

// The panels of the cost curve over k: true (or yes, on) for the default ones, false for none,
// or K,... with
// "n/2" for k = n/2, none twice, each with lists of masks in the curve's range.
std::string CurveKs(const std::string& value, std::vector<int>& into) {
  // "1" is k = 1, not true; "0" no k.
  const std::optional<bool> setting = value == "1" || value == "0" ? std::nullopt : Setting(value);
  // Setting has been asked about the whole value, so "true" or "off" counts only alone; in
  // "true,6" it is a word that is no number, and is refused.
  if (setting) {
    into = *setting ? std::vector(std::begin(CurveKDefault), std::end(CurveKDefault))
                    : std::vector<int>{};
    return {};
  }
  std::vector<int> ks;
  // Walks the words as Spaces does, so an empty value or a comma at the end fails as an empty
  // word.
  for (std::size_t start = 0; start <= value.size();) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    const std::string word = value.substr(start, comma - start);
    // Starts as what "n/2" stands for; for another word Whole must succeed and overwrite it.
    int k = HalfOfN;
    if (word != "n/2" && !Whole(word, 1, MaxSpaceN, k).empty())
      return "must be true, false, or values of k from 1 to " + std::to_string(MaxSpaceN) +
             " and n/2, separated by commas ('" + word + "' is none)";
    if (std::find(ks.begin(), ks.end(), k) != ks.end()) return "names " + word + " twice";
    // A k can be within 1 to 64 and still have no list large enough for the curve, as 1 has.
    if (std::string problem = CurvePanelProblem(k); !problem.empty()) return problem;
    ks.push_back(k);
    start = comma + 1;
  }
  into = ks;
  return {};
}

// One flag and how to read it. The reader is a plain function pointer, which a lambda without
// captures converts to, so the table can be constexpr. It returns the end of a sentence, empty
// when the value is fine.
struct Flag {
  std::string_view name;  // after "--"
  bool google;            // Google Benchmark's: also read from BENCHMARK_<NAME>
  bool standalone;        // may be given without a value, meaning true
  std::string (*read)(const std::string& value, Options& options);
};

// Every flag the suite takes; anything else on the command line is refused.
constexpr Flag Flags[] = {
    {"combobench_curve", false, true,
     [](const std::string& v, Options& o) { return Bool(v, o.curve); }},
    {"combobench_curve_k", false, true,
     [](const std::string& v, Options& o) { return CurveKs(v, o.curve_k); }},
    {"combobench_nk", false, false,
     [](const std::string& v, Options& o) { return Spaces(v, o.spaces); }},
    {"combobench_n", false, false,
     [](const std::string& v, Options& o) {
       // Read into a local because Whole needs an int, while o.n must stay empty when the flag is
       // not given: JoinSpaces looks for one of the pair without the other.
       int n = 0;
       std::string problem = Whole(v, 1, MaxSpaceN, n);
       if (problem.empty()) o.n = n;
       return problem;
     }},
    {"combobench_k", false, false,
     [](const std::string& v, Options& o) {
       int k = 0;
       std::string problem = Whole(v, 1, MaxSpaceN, k);
       if (problem.empty()) o.k = k;
       return problem;
     }},
    {"combobench_summary_out", false, false,
     [](const std::string& v, Options& o) { return FileName(v, o.summary_out); }},
    {"combobench_summary_format", false, false,
     [](const std::string& v, Options& o) -> std::string {
       for (const ExportFormat& format : ExportFormats())
         if (v == format.name) {
           // Points at the table's own element, so what ExportFormats() returns must outlive the
           // options.
           o.summary_format = &format;
           return {};
         }
       return "is not a format: use " + ExportFormatNames(", ", " or ");
     }},
    {"combobench_display", false, false,
     [](const std::string& v, Options& o) {
       return Choice(v, {{"summary", Display::Summary}, {"table", Display::Table}},
                     "is not a display: use summary or table", o.display);
     }},
    {"combobench_pin", false, false,
     [](const std::string& v, Options& o) -> std::string {
       if (Lower(v) == "auto") {
         o.pinning = Pinning::Auto;
       } else if (Lower(v) == "off") {
         o.pinning = Pinning::Off;
       } else if (Whole(v, 0, MaxPinnedCpu, o.pin_cpu).empty()) {
         // The condition has already stored the number in pin_cpu.
         o.pinning = Pinning::Cpu;
       } else {
         return "is neither auto, off nor a CPU's number";
       }
       return {};
     }},
    {"benchmark_filter", true, false,
     [](const std::string& v, Options& o) { return Filter(v, o.filter); }},
    {"benchmark_repetitions", true, false,
     [](const std::string& v, Options& o) { return Whole(v, 1, 1'000'000, o.repetitions); }},
    {"benchmark_enable_random_interleaving", true, true,
     [](const std::string& v, Options& o) { return Bool(v, o.random_interleaving); }},
    {"benchmark_display_aggregates_only", true, true,
     [](const std::string& v, Options& o) { return Bool(v, o.display_aggregates_only); }},
    {"benchmark_report_aggregates_only", true, true,
     [](const std::string& v, Options& o) { return Bool(v, o.report_aggregates_only); }},
    {"benchmark_min_time", true, false,
     [](const std::string& v, Options& o) { return Seconds(v, 0, false, o.min_time); }},
    {"benchmark_min_warmup_time", true, false,
     [](const std::string& v, Options& o) { return Seconds(v, 0, true, o.min_warmup_time); }},
    {"benchmark_format", true, false,
     [](const std::string& v, Options& o) { return OutputFormat(v, o.format); }},
    {"benchmark_out", true, false,
     [](const std::string& v, Options& o) { return FileName(v, o.out); }},
    {"benchmark_out_format", true, false,
     [](const std::string& v, Options& o) { return OutputFormat(v, o.out_format); }},
    {"benchmark_color", true, false,
     [](const std::string& v, Options& o) -> std::string {
       if (Lower(v) == "auto") {
         o.color = Color::Auto;
       } else if (const auto setting = Setting(v)) {
         // Any word Setting knows will do, so "yes" and "1" both mean Always.
         o.color = *setting ? Color::Always : Color::Never;
       } else {
         return "is neither auto, true nor false";
       }
       return {};
     }},
    {"benchmark_counters_tabular", true, true,
     [](const std::string& v, Options& o) { return Bool(v, o.counters_tabular); }},
    {"benchmark_time_unit", true, false,
     [](const std::string& v, Options& o) {
       return Choice(v,
                     {{"ns", benchmark::kNanosecond},
                      {"us", benchmark::kMicrosecond},
                      {"ms", benchmark::kMillisecond},
                      {"s", benchmark::kSecond}},
                     "is not a time unit: use ns, us, ms or s", o.time_unit);
     }},
    {"benchmark_list_tests", true, true,
     [](const std::string& v, Options& o) { return Bool(v, o.list_tests); }},
    {"benchmark_context", true, false,
     [](const std::string& v, Options& o) { return Context(v, o.context); }},
    {"benchmark_perf_counters", true, false,
     [](const std::string& v, Options&) -> std::string {
       // Debian's Google Benchmark counts none: it would warn once and go on without them.
       if (!v.empty()) return "is refused: the suite reports no performance counters";
       // An empty value asks for no counters, which is also what GoogleBenchmarkArguments passes
       // on.
       return {};
     }},
    // Google Benchmark reads it from the variable V, a name too common to take from here.
    {"v", false, false,
     [](const std::string& v, Options& o) { return Whole(v, 0, 1000, o.verbosity); }},
};

// Finds a flag by its whole name, without the dashes; null means the suite does not take it, and
// ParseOptions then refuses the argument.
const Flag* FindFlag(std::string_view name) {
  for (const Flag& flag : Flags)
    if (flag.name == name) return &flag;
  return nullptr;
}

// The environment's settings of the suite: COMBOBENCH_PORTABLE and COMBOBENCH_VECTOR_PATH.
std::string ReadPaths(const Environment& environment, Options& options) {
  const auto read = [&](const char* name) {
    const char* value = environment(name);
    // An unset variable and an empty one read alike.
    return std::string(value == nullptr ? "" : value);
  };
  const std::string portable = read("COMBOBENCH_PORTABLE"), only = read("COMBOBENCH_VECTOR_PATH");
  const std::optional<bool> forced = portable.empty() ? false : Setting(portable);
  // Unlike the flags' readers, this function and JoinSpaces return whole sentences with their full
  // stop, which ParseOptions passes on unchanged.
  if (!forced) return "COMBOBENCH_PORTABLE=" + portable + " is neither true nor false.";
  // A false COMBOBENCH_PORTABLE is the same as none: it does not rule the portable path out.
  if (*forced) options.only_path = VectorPath::Portable;
  if (only.empty()) return {};
  // Both variables may be set if they agree, as COMBOBENCH_PORTABLE=1 does with
  // COMBOBENCH_VECTOR_PATH=portable.
  if (*forced && only != Name(VectorPath::Portable))
    return "COMBOBENCH_PORTABLE=" + portable + " and COMBOBENCH_VECTOR_PATH=" + only +
           " ask for different paths: set one of them.";
  // Gathered while searching, for the sentence that is needed when no path matches.
  std::string names;
  for (VectorPath path : SupportedPaths()) {
    if (only == Name(path)) {
      options.only_path = path;
      return {};
    }
    names += (names.empty() ? "" : ", ") + std::string(Name(path));
  }
  return "COMBOBENCH_VECTOR_PATH=" + only + " names no path this processor runs (it runs " + names +
         ").";
}

// --combobench_n and --combobench_k into the first pair of `spaces`; where the library's spaces
// are asked for, nothing that contradicts them.
std::string JoinSpaces(Options& options) {
  // Either one alone is refused, so that from here on n having a value means k has one too.
  if (options.n.has_value() != options.k.has_value())
    return options.n ? "--combobench_n=" + std::to_string(*options.n) +
                           " needs --combobench_k=K beside it."
                     : "--combobench_k=" + std::to_string(*options.k) +
                           " needs --combobench_n=N beside it.";
  if (options.n) {
    const SpaceSize space{*options.n, *options.k};
    const std::string both =
        "--combobench_n=" + std::to_string(space.n) + " --combobench_k=" + std::to_string(space.k);
    // Each was read against MaxSpaceN by itself, so "6 of 49" given the wrong way round is caught
    // only here.
    if (space.k > space.n)
      return both + " asks for more numbers than there are: K must be at most N.";
    // The same rule as within --combobench_nk: no pair twice.
    if (std::find(options.spaces.begin(), options.spaces.end(), space) != options.spaces.end())
      return both + " names a pair --combobench_nk names too.";
    options.spaces.insert(options.spaces.begin(), space);
  }
  // No panels means that the flag was not given or was turned off, since its reader refuses any
  // other value that names none.
  const bool over_k = !options.curve_k.empty();
  if (options.curve && over_k)
    return "--combobench_curve and --combobench_curve_k are two different runs: ask for one of "
           "them.";
  // Comes after the pair of --combobench_n and --combobench_k has been inserted, so it covers both
  // ways of asking for spaces.
  if (!options.spaces.empty() && (options.curve || over_k))
    return std::string(options.curve ? "--combobench_curve" : "--combobench_curve_k") +
           " and the library's spaces (--combobench_nk, --combobench_n) are two different runs: "
           "ask for one of them.";
  // Relies on ReadPaths having run, as that is what sets only_path.
  if (over_k && options.only_path)
    return "the library chooses its own vector path, so COMBOBENCH_PORTABLE and "
           "COMBOBENCH_VECTOR_PATH cannot apply to --combobench_curve_k: unset them.";
  return {};
}

std::string Text(bool value) { return value ? "true" : "false"; }

std::string Text(Format format) {
  return format == Format::Json ? "json" : format == Format::Csv ? "csv" : "console";
}

}  // namespace

// The path the environment asks for, alone, or else every path this processor runs.
std::vector<VectorPath> Options::Paths() const {
  return only_path ? std::vector{*only_path} : SupportedPaths();
}

// Stops at the first problem, so the string is one sentence. Options come back only when each
// value has been read and the combinations have been checked.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args,
                                                const Environment& environment) {
  Options options;
  if (!args.empty()) options.program = args.front();
  // --help wins wherever it stands, even beside flags that would be refused, and nothing else is
  // then read. The min keeps the start of the search within an empty args.
  if (std::find(args.begin() + std::min<std::ptrdiff_t>(1, std::ssize(args)), args.end(),
                "--help") != args.end()) {
    options.help = true;
    return options;
  }
  // Where a flag is given twice, the last one counts, as in Google Benchmark: only its value is
  // read. The environment comes first, as Google Benchmark reads it.
  struct Given {
    const Flag* flag;
    std::string shown;  // "--flag=value" or "VARIABLE=value", for the sentence
    std::string value;
  };
  std::vector<Given> given;
  // An earlier value that is replaced is never read, so a bad BENCHMARK_REPETITIONS does not
  // matter once the command line gives a good one. The new value goes to the end, so flags are
  // read, and problems found, in the order of their last appearance.
  const auto give = [&given](const Flag* flag, std::string shown, std::string value) {
    // Context pairs add up; any other flag replaces its earlier value.
    if (flag->name != "benchmark_context")
      std::erase_if(given, [flag](const Given& g) { return g.flag == flag; });
    given.push_back({flag, std::move(shown), std::move(value)});
  };
  for (const Flag& flag : Flags) {
    if (!flag.google) continue;
    const std::string variable = Upper(std::string(flag.name));
    const char* value = environment(variable.c_str());
    // An empty variable counts as unset. On the command line an empty value is read like any
    // other, and "--benchmark_out=" is refused.
    if (value != nullptr && *value != '\0') give(&flag, variable + "=" + value, value);
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const std::size_t equals = arg.find('=');
    // In "--v=2" the '=' is at 3, so one character from position 2 is taken, "v". Without an '=',
    // equals is npos, and npos - 2 is still more than any name's length, so substr takes all that
    // is left.
    const Flag* flag =
        arg.starts_with("--") ? FindFlag(std::string_view(arg).substr(2, equals - 2)) : nullptr;
    if (flag == nullptr)
      return (arg.empty() ? std::string("an empty argument") : arg) +
             " is not a flag of the suite or of Google Benchmark (--help lists them).";
    // Only standalone flags may lack a value; they get "true" below.
    if (equals == std::string::npos && !flag->standalone)
      return arg + " needs a value (" + arg + "=...).";
    // Split at the first '=' only, so "--benchmark_context=a=b" keeps "a=b" as its value.
    give(flag, arg, equals == std::string::npos ? "true" : arg.substr(equals + 1));
  }
  // The shown text starts the sentence and the reader's answer ends it, as in "--v=x must be a
  // whole number from 0 to 1000."
  for (const Given& g : given)
    if (std::string problem = g.flag->read(g.value, options); !problem.empty())
      return g.shown + " " + problem + ".";
  // ReadPaths must come before JoinSpaces, which compares the path with the curve over k.
  if (std::string problem = ReadPaths(environment, options); !problem.empty()) return problem;
  if (std::string problem = JoinSpaces(options); !problem.empty()) return problem;
  // A format for a file that goes nowhere would be ignored (Google Benchmark's own too).
  for (const auto& [format_flag, file_flag, file] :
       {std::tuple{"combobench_summary_format", "combobench_summary_out", options.summary_out},
        std::tuple{"benchmark_out_format", "benchmark_out", options.out}})
    if (const auto format = std::ranges::find_if(
            given, [&](const Given& g) { return g.flag->name == format_flag; });
        format != given.end() && !file)
      return format->shown + " needs --" + file_flag + "=FILE beside it.";
  // Tests the value and not whether the flag was given, so --benchmark_counters_tabular=false
  // passes.
  if (options.counters_tabular && options.format == Format::Console &&
      options.display == Display::Summary) {
    // Named as it was given: on the command line or in the environment.
    const auto tabular = std::ranges::find_if(
        given, [](const Given& g) { return g.flag->name == "benchmark_counters_tabular"; });
    return (tabular != given.end() ? tabular->shown : "--benchmark_counters_tabular=true") +
           " lays out Google Benchmark's table, which the summary display does not show: add "
           "--combobench_display=table.";
  }
  return options;
}

// Spells out each flag except an empty context, even at its default, so that the run does not
// depend on what Google Benchmark reads from the environment itself. The filter and the output
// file are the caller's arguments, not those in options.
std::vector<std::string> GoogleBenchmarkArguments(const Options& options, const std::string& filter,
                                                  const std::string& out) {
  // %.17g writes at most 24 characters (a sign, 17 digits, a point and an exponent such as e-308),
  // which fit with their null. With 17 digits a double reads back exactly, where std::to_string
  // would turn 0.0000001 into 0.000000.
  char seconds[2][32];
  std::snprintf(seconds[0], sizeof seconds[0], "%.17g", options.min_time);
  std::snprintf(seconds[1], sizeof seconds[1], "%.17g", options.min_warmup_time);
  // Microseconds, the suite's default, are what remains after the other three units.
  const char* unit = options.time_unit == benchmark::kNanosecond    ? "ns"
                     : options.time_unit == benchmark::kMillisecond ? "ms"
                     : options.time_unit == benchmark::kSecond      ? "s"
                                                                    : "us";
  std::vector<std::string> args = {
      options.program,
      "--benchmark_filter=" + filter,
      "--benchmark_repetitions=" + std::to_string(options.repetitions),
      "--benchmark_enable_random_interleaving=" + Text(options.random_interleaving),
      // Every run to the suite's reporters, which drop what these ask (ShownRuns) but the
      // failed repetitions, so that none of them goes unseen.
      "--benchmark_display_aggregates_only=false",
      "--benchmark_report_aggregates_only=false",
      std::string("--benchmark_min_time=") + seconds[0],
      std::string("--benchmark_min_warmup_time=") + seconds[1],
      "--benchmark_format=" + Text(options.format),
      "--benchmark_out=" + out,
      "--benchmark_out_format=" + Text(options.out_format),
      std::string("--benchmark_color=") +
          (options.color == Color::Auto ? "auto" : Text(options.color == Color::Always)),
      "--benchmark_counters_tabular=" + Text(options.counters_tabular),
      std::string("--benchmark_time_unit=") + unit,
      "--benchmark_list_tests=" + Text(options.list_tests),
      "--benchmark_perf_counters=",
      "--v=" + std::to_string(options.verbosity),
  };
  // Joined again without escaping, which works because Context has split the value at each comma
  // and refused a second '=' within a pair.
  std::string context;
  for (const auto& [key, value] : options.context)
    context += (context.empty() ? "" : ",") + key + "=" + value;
  if (!context.empty()) args.push_back("--benchmark_context=" + context);
  return args;
}

// The formats, the default panels and the kinds of output file come from the code that defines
// them, so those parts follow a change there. The rest is plain text and must be kept in step with
// Flags by hand. It ends on a heading, for the list of Google Benchmark's flags to follow.
std::string HelpText() {
  // Padded below to 14 characters, or by one blank where it is that long already. The difference
  // is taken with ssize, since an unsigned one would wrap for a longer list of formats.
  const std::string formats = ExportFormatNames("|", "|");
  return "combobench-bench: times the window's three enumerators and faster strategies for the\n"
         "same lists against memset of the same bytes, checking outputs before timing and after\n"
         "each batch.\n"
         "\n"
         "The suite's own flags:\n"
         "  --combobench_summary_out=FILE      also write the summary table (every column, the\n"
         "                                     ratio to memset and its uncertainty, the ranking)\n"
         "  --combobench_summary_format=" +
         formats +
         std::string(std::size_t(std::max<std::ptrdiff_t>(1, 14 - std::ssize(formats))), ' ') +
         "its format (default " + std::string(ExportFormats().front().name) +
         ")\n"
         "  --combobench_display=summary|table  what the console shows on standard output: the\n"
         "                                     ranked summary (default), or Google Benchmark's\n"
         "                                     table with the summary after it on standard error\n"
         "  --combobench_nk=N:K,...            in place of the default benchmarks, the library's\n"
         "                                     fills of masks and tuples (one thread and all),\n"
         "                                     visits, ranks and unranks of each k of n, checked\n"
         "                                     and held against memset and the store loops; rows\n"
         "                                     named as masks6of49/Fill (--combobench_n=N\n"
         "                                     --combobench_k=K is one more pair); a pair whose\n"
         "                                     lists do not fit in memory keeps its ranks and\n"
         "                                     visits of 2^26 ranks, without fills\n"
         "  --combobench_curve=true            in place of the default benchmarks, the cost "
         "curve:\n"
         "                                     the mask strategies, memset and the store loop (on\n"
         "                                     one CPU and on all) on lists of C(n, 6) masks, n\n"
         "                                     from 16 to 56 (64 KB to 260 MB; about 1.4 GB)\n"
         "  --combobench_curve_k[=K,...]       in place of the default benchmarks, the cost curve\n"
         "                                     over k: a panel per K (n/2 for k = n/2; alone:\n"
         "                                     " +
         CurvePanelsText({std::begin(CurveKDefault), std::end(CurveKDefault)}) +
         "), its n chosen so that the lists of\n"
         "                                     masks run from 64 KB to 1 GB; the library's fills\n"
         "                                     of masks and tuples (one thread and all) beside\n"
         "                                     memset and the store loops; about 11 GB, pairs\n"
         "                                     that do not fit in memory skipped and said\n"
         "  --combobench_pin=auto|off|CPU      the CPU each one-thread benchmark is kept on while\n"
         "                                     it is checked and timed: the one the run starts on\n"
         "                                     (auto, the default), where the scheduler puts it\n"
         "                                     (off), or the given one; benchmarks of several\n"
         "                                     threads are never pinned\n"
         "\n"
         "Defaults, which the command line overrides: --benchmark_repetitions=10\n"
         "  --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true\n"
         "  --benchmark_time_unit=us\n"
         "\n"
         "Every flag is checked before anything runs: an unknown one, or a value Google Benchmark\n"
         "would misread or ignore, ends the run with one sentence and status 1. Google\n"
         "Benchmark's flags may also come from BENCHMARK_<FLAG> environment variables (as\n"
         "BENCHMARK_REPETITIONS=3); the command line overrides them. --benchmark_counters_tabular\n"
         "is honoured by the table display; --benchmark_perf_counters is refused (no counters\n"
         "here).\n"
         "\n"
         "Files: --benchmark_out and --combobench_summary_out are opened before the first\n"
         "benchmark runs. " +
         OutputFileKinds() +
         "\n"
         "Environment: COMBOBENCH_PORTABLE=1 (or true, yes, on) registers only the portable path\n"
         "of the strategies with vector variants; COMBOBENCH_VECTOR_PATH=portable|avx2|avx512\n"
         "only that one. With --combobench_nk the library's fills and visits run on that path\n"
         "(by default on the widest).\n"
         "\n"
         "Standard output carries the summary (or the table, or --benchmark_format=json|csv, with\n"
         "the summary on standard error); progress and Google Benchmark's context go to standard\n"
         "error. The summary follows --benchmark_time_unit and --benchmark_color.\n"
         "\n"
         "Google Benchmark's flags:\n";
}

// Builds the test that a filter stands for, and throws std::regex_error where the pattern does not
// compile. A leading '-' turns the answer round: with "-memset" a name that contains memset is
// left out and the others are selected.
std::function<bool(const std::string& name)> FilterSelects(const std::string& filter) {
  const bool negative = filter.starts_with('-');
  const std::string pattern = negative ? filter.substr(1) : filter;
  // An empty pattern or "all" selects every name, so "-" and "-all" select none.
  if (pattern.empty() || pattern == "all")
    return [negative](const std::string&) { return !negative; };
  // Compiled once; copies of the function returned share it through the pointer.
  auto selects = std::make_shared<std::regex>(pattern, std::regex::extended | std::regex::nosubs);
  return [selects, negative](const std::string& name) {
    // Matched with "/real_time" at the end of the name, so "Fill$" does not find
    // "masks6of49/Fill", while "Fill/real_time$" does.
    return std::regex_search(name + "/real_time", *selects) != negative;
  };
}

}  // namespace combobench::bench
