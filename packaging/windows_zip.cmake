# cpack -G ZIP: tessivane-windows-x64.zip with the command line, the converter beside it, and the
# README; the programs are static and need nothing else.
install(TARGETS tessivane-cli TXTlogToCSVtool RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)

set(CPACK_PACKAGE_NAME tessivane)
set(CPACK_PACKAGE_VENDOR "Tessivane developers")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME tessivane-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
