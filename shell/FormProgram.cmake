# add_form_program(<name> [THEMED] [UNCHECKED] [SOURCE_DIR <dir>]
#                  [ICON <program>] [OUTPUT_DIRECTORY <dir>])
#
# Makes the program <name> from its folder (by default the folder <name> at
# the top of the source tree). It gets the icon mkicon draws for <program>
# (by default <name>) and goes into bin/ unless OUTPUT_DIRECTORY says
# otherwise. The static library <name>_unit
# holds Unit1 with its resources: the form description, compiled, as TFORM1
# (UNCHECKED: compiled without being read into the form), the icon as
# MAINICON and, for THEMED programs, the themed-controls manifest as MANIFEST.
# The executable <name> in bin/ is the shared main block linked against that
# unit; tests and benchmarks link <name>_unit to build the real form.

set(FORM_SHELL_DIR ${CMAKE_CURRENT_LIST_DIR})

function(add_form_program name)
    cmake_parse_arguments(ARG "THEMED;UNCHECKED" "SOURCE_DIR;ICON;OUTPUT_DIRECTORY" "" ${ARGN})
    set(dir ${PROJECT_SOURCE_DIR}/${name})
    if(ARG_SOURCE_DIR)
        set(dir ${ARG_SOURCE_DIR})
    endif()
    set(iconProgram ${name})
    if(ARG_ICON)
        set(iconProgram ${ARG_ICON})
    endif()
    set(output ${PROJECT_BINARY_DIR}/bin)
    if(ARG_OUTPUT_DIRECTORY)
        set(output ${ARG_OUTPUT_DIRECTORY})
    endif()
    set(gen ${PROJECT_BINARY_DIR}/generated/${name})
    set(icon ${gen}/MAINICON.png)

    add_custom_command(
        OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
        COMMAND mkicon ${iconProgram} ${icon}
        DEPENDS mkicon
        COMMENT "Drawing the icon of ${name}"
        VERBATIM)

    set_source_files_properties(${icon} PROPERTIES QT_RESOURCE_ALIAS MAINICON GENERATED TRUE)
    set(files ${icon})
    if(ARG_THEMED)
        set_source_files_properties(${FORM_SHELL_DIR}/themed.manifest PROPERTIES QT_RESOURCE_ALIAS MANIFEST)
        list(APPEND files ${FORM_SHELL_DIR}/themed.manifest)
    endif()

    add_library(${name}_unit STATIC ${dir}/Unit1.cpp ${dir}/Unit1.h)
    target_include_directories(${name}_unit PUBLIC ${dir})
    target_link_libraries(${name}_unit PUBLIC platform)
    # Stored uncompressed: a form is read once at every start, and a large
    # one (a picture in it) would otherwise be inflated each time.
    qt_add_resources(${name}_unit ${name}_resources PREFIX "/" FILES ${files} OPTIONS --no-compress)

    # The description is compiled, as TFORM1, into the CBOR the program reads
    # at run time, by a compiler that links Unit1 to read it into TForm1 as
    # the program will, so that a mistake in it stops the build (UNCHECKED:
    # only compiled, for a fixture whose fault the program must meet). Whoever
    # links the unit links with it the registration of just the classes the
    # description names.
    set(form ${gen}/TFORM1.cbor)
    set(classes ${gen}/ComponentClasses.cpp)
    add_executable(${name}_mkform ${FORM_SHELL_DIR}/FormCheck.cpp ${PROJECT_SOURCE_DIR}/tools/mkform.cpp ${dir}/Unit1.h
        $<FILTER:$<TARGET_PROPERTY:${name}_unit,SOURCES>,EXCLUDE,_autogen/>)
    target_include_directories(${name}_mkform PRIVATE ${dir})
    target_link_libraries(${name}_mkform PRIVATE component_classes $<TARGET_PROPERTY:${name}_unit,LINK_LIBRARIES>)
    set_target_properties(${name}_mkform PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)
    file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${dir}/Unit1.json)
    add_custom_command(
        OUTPUT ${form} ${classes}
        COMMAND ${name}_mkform $<$<BOOL:${ARG_UNCHECKED}>:--unchecked> ${source} ${form} ${classes}
        DEPENDS ${dir}/Unit1.json ${name}_mkform
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Compiling the form of ${name}"
        VERBATIM COMMAND_EXPAND_LISTS)
    add_custom_target(${name}_form DEPENDS ${form} ${classes})
    add_dependencies(${name}_unit ${name}_form)
    set_source_files_properties(${form} PROPERTIES QT_RESOURCE_ALIAS TFORM1 GENERATED TRUE)
    qt_add_resources(${name}_unit ${name}_form_resources PREFIX "/" FILES ${form} OPTIONS --no-compress)
    set_source_files_properties(${classes} PROPERTIES GENERATED TRUE SKIP_AUTOGEN TRUE)
    target_sources(${name}_unit INTERFACE ${classes})

    qt_add_executable(${name} ${FORM_SHELL_DIR}/main.cpp)
    target_link_libraries(${name} PRIVATE ${name}_unit)
    target_link_options(${name} PRIVATE -Wl,--gc-sections)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${output})
endfunction()
