# Cross build for aarch64-linux-gnu with Debian's cross compiler. The target's
# libraries, its loader and C++ run time come from Debian's multiarch packages
# (dpkg --add-architecture), and the tests run under qemu-user. qemu gets no
# -L: with it every absolute path, "/" too, is looked up under that folder
# first, and the file layer walks paths from "/".
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64)
# The package's architecture, which cpack would take from this machine's dpkg.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
