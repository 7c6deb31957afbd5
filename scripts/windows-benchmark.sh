#!/usr/bin/env bash
# Cross-builds Google Benchmark for Windows x64 with the project's mingw-w64 toolchain, from
# Debian's source package (Debian has no mingw build of it). Built once into build/deps; a later
# run finds it there and only says so. Needs root (or sudo) the first time, for apt.
set -euo pipefail
cd "$(dirname "$0")/.."

# The version the Linux build uses (Debian 12's libbenchmark-dev): both builds time alike.
version=1.7.1
deps=$PWD/build/deps
prefix=$deps/benchmark-$version-windows-x64
# What the build came from; written last, so that a build cut short leaves none.
origin=$prefix/ORIGIN

if [[ -f $origin ]]; then
  echo "Google Benchmark $version for Windows: $(cat "$origin"), in $prefix"
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null ||
    { echo "Run as root or install sudo to fetch Google Benchmark's source with apt." >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# Source entries beside the binary ones, for the same archives: Debian's images list only the
# latter, in deb822 form (debian.sources) or, on older installs, as one-line entries.
# shellcheck disable=SC2016  # apt's own $(...) fields
if ! apt-get indextargets --no-release-info --format '$(IDENTIFIER)' | grep -qx Sources; then
  deb822=/etc/apt/sources.list.d/debian.sources
  if [[ -f $deb822 ]] && grep -qE '^Types:[[:space:]]*deb[[:space:]]*$' "$deb822"; then
    echo "Adding deb-src beside deb in $deb822" >&2
    "${sudo[@]}" sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' "$deb822"
  elif grep -qsE '^deb[[:space:]]' /etc/apt/sources.list; then
    echo "Adding deb-src entries for the deb entries of /etc/apt/sources.list" >&2
    sed -n -E 's/^deb([[:space:]])/deb-src\1/p' /etc/apt/sources.list |
      "${sudo[@]}" tee /etc/apt/sources.list.d/combobench-deb-src.list >/dev/null
  else
    echo "No Debian archive is configured for apt to add source entries to." >&2
    exit 1
  fi
fi
if [[ -z $(apt-cache showsrc benchmark 2>/dev/null) ]]; then
  "${sudo[@]}" apt-get update -qq >&2
fi

# The Debian version of the pinned upstream release, e.g. 1.7.1-1; nothing else will do.
offered=$(apt-cache showsrc benchmark | sed -n 's/^Version: //p' | sort -u)
debian_version=$(grep -m1 -E "^([0-9]+:)?${version//./\\.}-" <<<"$offered" || true)
if [[ -z $debian_version ]]; then
  echo "Debian offers Google Benchmark ${offered//$'\n'/, }, not the $version this build is pinned to." >&2
  exit 1
fi

rm -rf "$deps/src" "$deps/build" "$prefix"
mkdir -p "$deps/src"
echo "Fetching Debian's source package benchmark $debian_version (apt-get source)" >&2
(cd "$deps/src" && apt-get source -qq "benchmark=$debian_version" >/dev/null 2>"$deps/src/fetch.log") ||
  { cat "$deps/src/fetch.log" >&2; exit 1; }
source_dir=$deps/src/benchmark-$version
[[ -f $source_dir/CMakeLists.txt ]] ||
  { echo "Debian's source package benchmark $debian_version did not unpack to $source_dir." >&2; exit 1; }

echo "Building Google Benchmark $version for Windows x64 (static, without its tests)" >&2
# GIT_VERSION as Debian's rules give it; the two features are in mingw-w64's libstdc++, and
# their checks, when cross-compiling, would only compile them and warn.
cmake -S "$source_dir" -B "$deps/build" -G Ninja --log-level=WARNING \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DGIT_VERSION=$version \
  -DBUILD_SHARED_LIBS=OFF \
  -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_INSTALL_DOCS=OFF \
  -DHAVE_STD_REGEX=1 -DHAVE_STEADY_CLOCK=1 >/dev/null
cmake --build "$deps/build"
cmake --install "$deps/build" >/dev/null
echo "Debian's source package benchmark $debian_version" >"$origin"
rm -rf "$deps/build"
echo "Google Benchmark $version for Windows: $(cat "$origin"), in $prefix"
