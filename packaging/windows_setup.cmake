# tessivane-setup-x64.exe, the setup program (`cmake --build BUILD --target setup`): NSIS's
# makensis packs what `cmake --install` stages, the files of the zip, with
# packaging/windows/tessivane.nsi. Included after windows_zip.cmake, whose install rules name
# the files. Under Wine, tests/windows_install_test.sh installs and uninstalls it.
if(NOT DEFINED windows_programs)
  message(FATAL_ERROR "include packaging/windows_zip.cmake before packaging/windows_setup.cmake")
endif()
find_program(TESSIVANE_MAKENSIS makensis)
set(setup_stage ${CMAKE_BINARY_DIR}/setup-stage)
set(setup_files ${CMAKE_BINARY_DIR}/setup-files.nsh)
set(setup_program ${CMAKE_BINARY_DIR}/tessivane-setup-x64.exe)
set(setup_icon ${CMAKE_CURRENT_LIST_DIR}/icons/tessivane.ico)
set(setup_sources ${CMAKE_CURRENT_LIST_DIR}/windows/tessivane.nsi ${setup_icon}
    ${CMAKE_CURRENT_LIST_DIR}/windows/setup_files.cmake ${CMAKE_BINARY_DIR}/README-Windows.txt
    ${PROJECT_SOURCE_DIR}/README.md ${doc_pages})
file(GLOB examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*)

if(TESSIVANE_MAKENSIS)
  add_custom_command(OUTPUT ${setup_program}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${setup_stage}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${setup_stage} --strip
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${setup_stage} -DOUTPUT=${setup_files}
            -P ${CMAKE_CURRENT_LIST_DIR}/windows/setup_files.cmake
    COMMAND ${TESSIVANE_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DFILES=${setup_files}
            -DICON=${setup_icon} -DOUTFILE=${setup_program}
            ${CMAKE_CURRENT_LIST_DIR}/windows/tessivane.nsi
    DEPENDS ${windows_programs} ${setup_sources} ${examples}
    COMMENT "Making tessivane-setup-x64.exe"
    VERBATIM)
  add_custom_target(setup DEPENDS ${setup_program})
else()
  add_custom_target(setup
    COMMAND ${CMAKE_COMMAND} -E echo
            "makensis is missing: install nsis (scripts/install_dependencies.sh)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()

if(CMAKE_CROSSCOMPILING AND TESSIVANE_WINE)
  # The test makes the setup program first, then installs, runs and uninstalls it under Wine.
  add_test(NAME windows_setup_program
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target setup)
  set_tests_properties(windows_setup_program PROPERTIES FIXTURES_SETUP windows_setup TIMEOUT 300)
  add_test(NAME windows_install_test
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows_install_test.sh ${setup_program}
            ${setup_stage} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${TESSIVANE_WINE})
  # A fresh prefix, four installs and three starts of the window, each waiting for Wine's server:
  # a few minutes on an idle machine, several times that on a busy one.
  set_tests_properties(windows_install_test PROPERTIES FIXTURES_REQUIRED windows_setup TIMEOUT 1500)
endif()
