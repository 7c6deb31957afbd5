"""Reads a result file of combobench-bench (Google Benchmark's JSON, from --benchmark_out=FILE
--benchmark_out_format=json) for the comparison and the chart. Whatever is wrong with the file
becomes one BadResultFile sentence, so that a script ends with it instead of a traceback."""

import json
import math

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
WRITE_ONE = "write one with --benchmark_out=FILE --benchmark_out_format=json"


class BadResultFile(Exception):
    """One sentence that names the file and what is wrong with it."""


def load(path):
    """The file's JSON, with at least one repetition that has a name, a time and a known unit.
    Raises BadResultFile when the file is missing, unreadable, empty, not JSON or not the
    suite's."""
    try:
        with open(path, "rb") as file:
            text = file.read().decode("utf-8")
    except OSError as error:
        raise BadResultFile(f"cannot read {path}: {error.strerror.lower()}.") from None
    except UnicodeDecodeError:
        raise BadResultFile(f"{path} is not a result file of the suite ({WRITE_ONE}).") from None
    if not text.strip():
        raise BadResultFile(f"{path} is empty, not a result file of the suite ({WRITE_ONE}).")
    try:
        data = json.loads(text)
    except json.JSONDecodeError as error:
        # Some of Python's own end in "at" ("unterminated string starting at").
        what = error.msg.lower().removesuffix(" at")
        raise BadResultFile(f"{path} is not JSON ({what} at line {error.lineno}); "
                            f"{WRITE_ONE}.") from None
    except RecursionError:
        raise BadResultFile(f"{path} nests its JSON deeper than any result file "
                            f"({WRITE_ONE}).") from None
    if not isinstance(data, dict) or not isinstance(data.get("benchmarks"), list):
        raise BadResultFile(f"{path} holds no benchmark results ({WRITE_ONE}).")
    if not isinstance(data.get("context", {}), dict):
        raise BadResultFile(f"{path} has a context that is not an object.")
    for index, run in enumerate(data["benchmarks"]):
        problem = _problem(run)
        if problem:
            raise BadResultFile(f"{path}: benchmark entry {index + 1} {problem}.")
    if not repetitions(data):
        raise BadResultFile(f"{path} holds no benchmark whose repetitions all ran without an "
                            f"error, only aggregates or errors ({WRITE_ONE}).")
    return data


def _problem(run):
    """What makes one entry of "benchmarks" unusable, or None."""
    if not isinstance(run, dict):
        return "is not an object"
    if not isinstance(run.get("run_name", run.get("name")), str):
        return "has no name"
    if run.get("error_occurred") or run.get("run_type") == "aggregate":
        return None
    if run.get("time_unit", "ns") not in UNIT_NS:
        return f"has the unknown time unit {run.get('time_unit')!r}"
    time = run.get("real_time")
    if isinstance(time, bool) or not isinstance(time, (int, float)) or not math.isfinite(time):
        return "has no real_time"
    if time <= 0:
        return f"has a real_time of {time}, not a time"
    bytes_per_pass = run.get("bytes_per_pass", 0)
    if (isinstance(bytes_per_pass, bool) or not isinstance(bytes_per_pass, (int, float))
            or not math.isfinite(bytes_per_pass) or bytes_per_pass < 0):
        return "has a bytes_per_pass that is not a number of bytes"
    return None


# What files written before the suite named its yardsticks in the context held: memset first.
EARLIER_YARDSTICKS = ("memset", "store")


def yardsticks(data):
    """The names of the yardsticks the file's run had ("memset", "store", ...), from its context
    ("combobench_yardsticks"), the first the one every benchmark is held against."""
    named = data.get("context", {}).get("combobench_yardsticks")
    names = [part.strip() for part in named.split(",") if part.strip()] \
        if isinstance(named, str) else []
    return names or list(EARLIER_YARDSTICKS)


def yardstick_byte(data):
    """The byte the file's yardsticks wrote ("0x5a"); files from before the context said so wrote
    zeros."""
    return data.get("context", {}).get("combobench_yardstick_byte") or "0x00"


def is_yardstick(name, names):
    """Whether the benchmark `name` ("memset/8860544") is one of the yardsticks `names`."""
    return name.split("/")[0] in names


def name(run):
    """The benchmark's name without the timing mode: "masks/EnumAllValues"."""
    return run.get("run_name", run.get("name")).removesuffix("/real_time")


def failed(data):
    """The benchmarks of which a repetition ended in an error, in the file's order."""
    names = []
    for run in data["benchmarks"]:
        if run.get("error_occurred") and name(run) not in names:
            names.append(name(run))
    return names


def repetitions(data):
    """{benchmark: (bytes per pass, [ns per pass of each repetition])}, in the file's order; a
    benchmark of which a repetition ended in an error left out whole, as the suite's summary
    leaves it (its other repetitions are figures of a wrong pass, or beside one)."""
    runs = {}
    wrong = set(failed(data))
    for run in data["benchmarks"]:
        if run.get("run_type") == "aggregate" or name(run) in wrong:
            continue
        bytes_per_pass = int(run.get("bytes_per_pass", 0))
        times = runs.setdefault(name(run), (bytes_per_pass, []))[1]
        times.append(run["real_time"] * UNIT_NS[run.get("time_unit", "ns")])
    return runs
