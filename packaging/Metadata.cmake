# What a distribution, a software centre and an administrator take from the
# package besides the programs, for each program of FORM_PROGRAMS:
#
#   share/man/man1/<name>.1.gz          its manual page, <name>/<name>.1
#   share/metainfo/<id>.metainfo.xml    its software-centre entry, from
#                                       <name>/<name>.metainfo.xml.in
#
# and once for the package:
#
#   share/doc/formprograms/copyright    the licence, in Debian's
#                                       machine-readable form
#   share/doc/formprograms/changelog.Debian.gz
#   share/lintian/overrides/formprograms
#   <sysconfdir>/formprograms/<file>    a program's configuration, as its
#                                       add_form_program(CONFIGURATION) names
#                                       (pwdform.ini): a conffile of the package
#   bin/formprograms-setpassword        setpassword, which writes it, as a
#                                       link into the programs' folder
#
# Included from packaging/CMakeLists.txt, after the programs' own rules,
# with FORMS_PACKAGE and FORMS_PROGRAM_DIR set.

include(GNUInstallDirs)

# Where a software centre fetches the screenshots of docs/screenshots from.
# The default is a placeholder in the reserved .invalid domain: a
# distribution that publishes the pictures sets its own address.
set(FORMS_SCREENSHOT_BASE_URL "https://formprograms.invalid/screenshots"
    CACHE STRING "Address of the folder holding docs/screenshots/*.png, for the AppStream metadata")
set(FORMS_HOMEPAGE_URL "https://formprograms.invalid/" CACHE STRING "The project's home page, for the AppStream metadata")
# The reverse-domain prefix of the AppStream component identifiers.
set(FORMS_METAINFO_ID_PREFIX "invalid.formprograms" CACHE STRING "Prefix of the AppStream component identifiers")

set(metadata_dir ${CMAKE_CURRENT_BINARY_DIR}/metadata)
file(MAKE_DIRECTORY ${metadata_dir}/man1 ${metadata_dir}/metainfo)
find_program(GZIP_COMMAND gzip REQUIRED)

# gzip -9n: the best compression, and neither the name nor the time of the
# source in the output, so that two builds make the same bytes.
function(forms_gzip input output)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${GZIP_COMMAND} -9nc ${input} > ${output}
        DEPENDS ${input}
        COMMENT "Compressing ${output}"
        VERBATIM)
endfunction()

set(metadata_files)
foreach(program IN LISTS FORM_PROGRAMS)
    foreach(file IN ITEMS ${program}.1 ${program}.metainfo.xml.in)
        if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${program}/${file})
            message(FATAL_ERROR "${program}/ has no ${file}, which the package installs for every program")
        endif()
    endforeach()
    set(page ${metadata_dir}/man1/${program}.1.gz)
    forms_gzip(${PROJECT_SOURCE_DIR}/${program}/${program}.1 ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

    set(FORMS_METAINFO_ID ${FORMS_METAINFO_ID_PREFIX}.${program})
    set(metainfo ${metadata_dir}/metainfo/${FORMS_METAINFO_ID}.metainfo.xml)
    configure_file(${PROJECT_SOURCE_DIR}/${program}/${program}.metainfo.xml.in ${metainfo} @ONLY)
    install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    list(APPEND metadata_files ${page} ${metainfo})
endforeach()

# setpassword, beside the programs, with a link of the package's name in
# bin/, and its manual page under that name.
set_target_properties(setpassword PROPERTIES INSTALL_RPATH "")
install(TARGETS setpassword RUNTIME DESTINATION ${FORMS_PROGRAM_DIR})
file(CREATE_LINK ${to_programs}/setpassword ${links}/${FORMS_PACKAGE}-setpassword SYMBOLIC)
install(FILES ${links}/${FORMS_PACKAGE}-setpassword DESTINATION ${CMAKE_INSTALL_BINDIR})
set(page ${metadata_dir}/man1/${FORMS_PACKAGE}-setpassword.1.gz)
forms_gzip(${PROJECT_SOURCE_DIR}/tools/setpassword.1 ${page})
install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
list(APPEND metadata_files ${page})

# pwdform's configuration goes into the system's configuration folder: /etc
# for an install into /usr, <prefix>/etc for any other prefix. pwdform
# finds it from its executable's real folder by the relative path between
# the two, so that a tree installed under another root (DESTDIR, dpkg
# --root) reads its own; a pwdform.ini beside the executable, as in the
# build tree, comes first.
if(IS_ABSOLUTE ${CMAKE_INSTALL_SYSCONFDIR})
    set(sysconf_destination ${CMAKE_INSTALL_SYSCONFDIR}/${FORMS_PACKAGE})
elseif(CMAKE_INSTALL_FULL_SYSCONFDIR STREQUAL "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}")
    set(sysconf_destination ${CMAKE_INSTALL_SYSCONFDIR}/${FORMS_PACKAGE})
else()
    # GNUInstallDirs puts it outside the prefix: /etc for /usr.
    set(sysconf_destination ${CMAKE_INSTALL_FULL_SYSCONFDIR}/${FORMS_PACKAGE})
endif()
set(FORMS_CONFIGURATION_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/${FORMS_PACKAGE})
file(RELATIVE_PATH configuration_from_executable ${CMAKE_INSTALL_PREFIX}/${FORMS_PROGRAM_DIR} ${FORMS_CONFIGURATION_DIR})
# The installed-program test (tests/programs) looks for it there too.
set(FORMS_CONFIGURATION_FROM_EXECUTABLE ${configuration_from_executable} CACHE INTERNAL "")
set(conffiles "")
foreach(program IN LISTS FORM_PROGRAMS)
    get_target_property(configuration ${program} FORM_CONFIGURATION)
    if(configuration)
        target_compile_definitions(${program}_unit PRIVATE
            FORMS_CONFIGURATION_FROM_EXECUTABLE="${configuration_from_executable}")
        install(FILES ${configuration} DESTINATION ${sysconf_destination})
        foreach(file IN LISTS configuration)
            get_filename_component(file ${file} NAME)
            string(APPEND conffiles "${FORMS_CONFIGURATION_DIR}/${file}\n")
        endforeach()
    endif()
endforeach()

# The licence of LICENSE in Debian's machine-readable form (DEP-5), where
# MIT's licence is called Expat; a blank line of the text is " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
list(POP_FRONT license_lines) # "MIT License"
set(copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${FORMS_PACKAGE}
Source: ${FORMS_HOMEPAGE_URL}

Files: *
Copyright: 2026 The formprograms authors
License: Expat
")
set(text_started FALSE)
foreach(line IN LISTS license_lines)
    if(line MATCHES "^Copyright")
        continue()
    endif()
    if(line STREQUAL "")
        if(text_started)
            string(APPEND copyright " .\n")
        endif()
    else()
        set(text_started TRUE)
        string(APPEND copyright " ${line}\n")
    endif()
endforeach()
file(GENERATE OUTPUT ${metadata_dir}/copyright CONTENT "${copyright}")
install(FILES ${metadata_dir}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${FORMS_PACKAGE})

set(changelog ${metadata_dir}/changelog.Debian.gz)
forms_gzip(${CMAKE_CURRENT_SOURCE_DIR}/changelog ${changelog})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${FORMS_PACKAGE})
list(APPEND metadata_files ${changelog})

# lintian's word on the package where it is meant for Debian's own archive.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME ${FORMS_PACKAGE})

add_custom_target(${FORMS_PACKAGE}_metadata ALL DEPENDS ${metadata_files})

# Everything the install takes from the build, so that the package's build
# (tools/dev package) makes only that and the installed-program test.
add_custom_target(${FORMS_PACKAGE}_installed)
add_dependencies(${FORMS_PACKAGE}_installed ${FORMS_PACKAGE}_metadata setpassword)
foreach(program IN LISTS FORM_PROGRAMS)
    add_dependencies(${FORMS_PACKAGE}_installed ${program})
    if(TARGET ${program}_icons)
        add_dependencies(${FORMS_PACKAGE}_installed ${program}_icons)
    endif()
endforeach()

# The package: version 1.0.0 of the programs, the first Debian revision of
# it; the configuration under /etc is the administrator's, kept across
# upgrades and reinstalls. The extended description is wrapped as Debian's
# control files want it, each line under 80 columns.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_DESCRIPTION "Six single-window desktop programs, each showing one user-interface
technique, with a Russian interface:
 dotpick   - a code editor whose member list pops up after a full stop;
 panview   - a picture moved inside a fixed frame by two scroll bars;
 colshow   - list boxes of the same items in different column layouts;
 pwdform   - a password-change form whose fields unlock in stages;
 overlabel - a transparent caption laid over a picture;
 dropfield - an editable drop-down combo box that completes typed text.
pwdform's configuration, an Argon2id hash of the expected password, is
/etc/formprograms/pwdform.ini; formprograms-setpassword writes it anew.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FORMS_HOMEPAGE_URL})
file(GENERATE OUTPUT ${metadata_dir}/conffiles CONTENT "${conffiles}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${metadata_dir}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
