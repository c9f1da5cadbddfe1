# cpack -G ZIP: tessivane-windows-x64.zip with the window (once it is built), the command line and
# the converter beside them, the README with its pages in docs, the Windows read-me and the
# examples; the programs are static and need nothing else. The setup program
# (windows_setup.cmake) installs the same files.
set(windows_programs tessivane-cli TXTlogToCSVtool)
if(TARGET tessivane)
  list(PREPEND windows_programs tessivane)
endif()
install(TARGETS ${windows_programs} RUNTIME DESTINATION .)
# Windows editors of old want CR LF; the read-me names the version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/README-Windows.txt
               ${CMAKE_BINARY_DIR}/README-Windows.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/README-Windows.txt DESTINATION .)
# The pages the README points to, in docs beside it as in the source tree.
file(GLOB doc_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${doc_pages} DESTINATION docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples DESTINATION .)

set(CPACK_PACKAGE_NAME tessivane)
set(CPACK_PACKAGE_VENDOR "Tessivane developers")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME tessivane-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
