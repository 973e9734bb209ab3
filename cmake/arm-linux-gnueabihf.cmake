# Cross build for arm-linux-gnueabihf with Debian's cross compiler. The target's
# libraries, its loader and C++ run time come from Debian's multiarch packages
# (dpkg --add-architecture), and the tests run under qemu-user. qemu gets no
# -L: with it every absolute path, "/" too, is looked up under that folder
# first, and the file layer walks paths from "/".
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-arm)
# The package's architecture, which cpack would take from this machine's dpkg.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
