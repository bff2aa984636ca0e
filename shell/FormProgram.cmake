# add_form_program(<name> [THEMED])
#
# Makes the program <name> from its folder. The static library <name>_unit
# holds Unit1 with its resources: the form description as TFORM1, the icon as
# MAINICON and, for THEMED programs, the themed-controls manifest as MANIFEST.
# The executable <name> in bin/ is the shared main block linked against that
# unit; tests and benchmarks link <name>_unit to build the real form.

set(FORM_SHELL_DIR ${CMAKE_CURRENT_LIST_DIR})

function(add_form_program name)
    cmake_parse_arguments(ARG "THEMED" "" "" ${ARGN})
    set(dir ${CMAKE_SOURCE_DIR}/${name})
    set(gen ${CMAKE_BINARY_DIR}/generated/${name})
    set(icon ${gen}/MAINICON.png)

    add_custom_command(
        OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
        COMMAND mkicon ${name} ${icon}
        DEPENDS mkicon
        COMMENT "Drawing the icon of ${name}"
        VERBATIM)

    set_source_files_properties(${dir}/Unit1.json PROPERTIES QT_RESOURCE_ALIAS TFORM1)
    set_source_files_properties(${icon} PROPERTIES QT_RESOURCE_ALIAS MAINICON GENERATED TRUE)
    set(files ${dir}/Unit1.json ${icon})
    if(ARG_THEMED)
        set_source_files_properties(${FORM_SHELL_DIR}/themed.manifest PROPERTIES QT_RESOURCE_ALIAS MANIFEST)
        list(APPEND files ${FORM_SHELL_DIR}/themed.manifest)
    endif()

    add_library(${name}_unit STATIC ${dir}/Unit1.cpp ${dir}/Unit1.h)
    target_include_directories(${name}_unit PUBLIC ${dir})
    target_link_libraries(${name}_unit PUBLIC platform)
    qt_add_resources(${name}_unit ${name}_resources PREFIX "/" FILES ${files})

    qt_add_executable(${name} ${FORM_SHELL_DIR}/main.cpp)
    target_link_libraries(${name} PRIVATE ${name}_unit)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()
