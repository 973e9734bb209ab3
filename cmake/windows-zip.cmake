# The zip for Windows boards, `cpack -G ZIP` in the mingw-w64 build folder:
# doortally.exe, the manual as text, the board wrapper and its clock, a short
# README, the copyright notices and the example board with its doortally.ini
# and the further bulletins' templates. Text is
# CR LF ended, as Windows' editors and cmd want it (.gitattributes checks
# out the wrapper, its clock and the README so).
install(TARGETS doortally RUNTIME DESTINATION .)
install(FILES example/door-wrapper.cmd example/door-clock.js DESTINATION .)
install(FILES packaging/windows-readme.txt DESTINATION . RENAME README.txt)
# The notices of the code of others that the static doortally.exe holds.
install(FILES packaging/windows-copyright.txt DESTINATION . RENAME COPYRIGHT.txt)
install(FILES example/board/qtdrlist.dat example/board/qtbull.ans example/board/doortally.ini
              example/board/qttop10.ans example/board/qtlast20.ans example/board/qtcallers.ans
        DESTINATION example-board)
install(FILES example/board/node1/DOOR.SYS DESTINATION example-board/node1)

# Windows has no man reader: the page as plain text, made by mandoc here.
find_program(DOORTALLY_MANDOC mandoc REQUIRED)
set(doortally_text_manual ${CMAKE_CURRENT_BINARY_DIR}/doortally.txt)
add_custom_command(
  OUTPUT ${doortally_text_manual}
  COMMAND ${CMAKE_COMMAND} -DMANDOC=${DOORTALLY_MANDOC} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/doortally.1
          -DOUTPUT=${doortally_text_manual} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/text-manual.cmake
  DEPENDS doortally.1 cmake/text-manual.cmake VERBATIM)
add_custom_target(doortally_text_manual ALL DEPENDS ${doortally_text_manual})
install(FILES ${doortally_text_manual} DESTINATION .)

set(CPACK_GENERATOR ZIP)
# The toolchain (cmake/mingw-w64.cmake) builds for 64-bit Windows only.
set(CPACK_PACKAGE_FILE_NAME doortally-${PROJECT_VERSION}-windows-x64)
