# Writes the NSIS include that tessivane.nsi reads: the macros that install and remove every file
# staged for the setup program (what `cmake --install` puts into the zip) and remove their folders
# once empty, their size in KiB for the uninstall entry, and WINDOW when the window is among them.
#   cmake -DSTAGE=FOLDER -DOUTPUT=FILE.nsh -P setup_files.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable STAGE OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "setup_files.cmake: -D${variable}=... is missing")
  endif()
endforeach()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
if(NOT files)
  message(FATAL_ERROR "setup_files.cmake: nothing staged in ${STAGE}")
endif()
list(SORT files)

set(install_lines "")
set(remove_lines "")
set(folders "")
set(bytes 0)
set(out_folder "-")
foreach(file IN LISTS files)
  get_filename_component(folder "${file}" DIRECTORY)
  string(REPLACE "/" "\\" windows_file "${file}")
  string(REPLACE "/" "\\" windows_folder "${folder}")
  if(NOT folder STREQUAL "")
    # The file's folder and every folder above it, each to be removed once empty.
    set(above "${folder}")
    while(NOT above STREQUAL "")
      string(REPLACE "/" "\\" windows_above "${above}")
      list(APPEND folders "${windows_above}")
      get_filename_component(above "${above}" DIRECTORY)
    endwhile()
  endif()
  if(NOT folder STREQUAL out_folder)
    set(out_folder "${folder}")
    if(NOT folder STREQUAL "")
      string(APPEND install_lines "  SetOutPath \"$INSTDIR\\${windows_folder}\"\n")
    else()
      string(APPEND install_lines "  SetOutPath \"$INSTDIR\"\n")
    endif()
  endif()
  string(APPEND install_lines "  File \"${STAGE}/${file}\"\n")
  string(APPEND remove_lines "  Delete \"$INSTDIR\\${windows_file}\"\n")
  file(SIZE "${STAGE}/${file}" size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
# Inner folders first, so that each is empty when its turn comes.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
set(folder_lines "")
foreach(folder IN LISTS folders)
  string(APPEND folder_lines "  RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
math(EXPR kib "(${bytes} + 1023) / 1024")

set(window "")
if("tessivane.exe" IN_LIST files)
  set(window "!define WINDOW\n")
endif()
file(WRITE ${OUTPUT}
  "; Written by packaging/windows/setup_files.cmake from ${STAGE}.\n"
  "${window}"
  "!define ESTIMATED_SIZE ${kib}\n"
  "!macro TESSIVANE_INSTALL_FILES\n${install_lines}!macroend\n"
  "!macro TESSIVANE_REMOVE_FILES\n${remove_lines}!macroend\n"
  "!macro TESSIVANE_REMOVE_FOLDERS\n${folder_lines}!macroend\n")
