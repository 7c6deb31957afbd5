# What building and testing combobench needs from Debian; sourced by the other scripts.
build_packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev)
