# What combobench needs from Debian; sourced by the other scripts.
build_packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev)
# A font with the full-width comma of the result messages.
run_packages=(fonts-droid-fallback)
