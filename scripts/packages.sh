# What combobench needs from Debian; sourced by the other scripts.
build_packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev)
# What the tests use beyond the build: a virtual display and a window manager to drive the real
# window, and locale sources to build a locale the machine lacks.
test_packages=(xvfb openbox xdotool x11-utils locales python3 libbenchmark-tools python3-numpy
  python3-scipy python3-matplotlib dpkg-dev)
# A font with the full-width comma of the result messages.
run_packages=(fonts-droid-fallback)
# The Windows cross build and what runs its tests: mingw-w64, Wine, GoogleTest's sources, what
# unpacks Google Benchmark's source package (dpkg-source), and a virtual display to drive the
# real program on.
windows_packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine64 googletest dpkg-dev xvfb
  xdotool x11-utils)
# What compares two result files: Google Benchmark's compare.py and what it needs.
compare_packages=(python3 libbenchmark-tools python3-numpy python3-scipy)
# What draws the suite's charts.
chart_packages=(python3 python3-matplotlib)
