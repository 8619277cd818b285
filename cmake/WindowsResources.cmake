# The resources every Windows program of ours carries, compiled by windres: its manifest (how
# Windows is to run it), the icon and the version information, from resources/windows/program.rc.in
# and program.manifest.in. NAME is the program's file name without ".exe"; DESCRIPTION what
# Explorer shows as its description (Windows-1252 text). The copyright's year is the build's
# (TAVELIN_COPYRIGHT_YEAR, set at the top of the project).

function(tavelin_windows_resources target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;DESCRIPTION" "")
    set(TAVELIN_PROGRAM_NAME ${arg_NAME})
    set(TAVELIN_PROGRAM_DESCRIPTION ${arg_DESCRIPTION})
    set(TAVELIN_ICON_FILE ${PROJECT_SOURCE_DIR}/resources/tavelin.ico)
    set(TAVELIN_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}.manifest)
    set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.manifest.in
        ${TAVELIN_MANIFEST_FILE} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in ${rc_file} @ONLY)
    target_sources(${target} PRIVATE ${rc_file})
    # windres does not know that the resources name these files.
    set_source_files_properties(${rc_file} PROPERTIES
        OBJECT_DEPENDS "${TAVELIN_MANIFEST_FILE};${TAVELIN_ICON_FILE}")
endfunction()
