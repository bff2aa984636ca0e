# forms_build_options: how every target of the project is compiled and
# linked, as usage requirements rather than settings of a directory. The
# platform libraries link it PUBLIC, so that every program, test, fuzz target
# and benchmark built on them is built the same way; a target that links
# none of them (a tool, a benchmark's runner or bare-Qt twin) links it
# itself.
#
#   C++20, without the compiler's extensions
#   -Wall -Wextra -Wpedantic
#   every function and datum in a section of its own, and what no
#   executable reaches left out when it is linked: a program takes from the
#   layer only the code it uses, and loads no more of it at start
#   FORMS_SANITIZE  AddressSanitizer and UndefinedBehaviorSanitizer
#   FORMS_FUZZ      clang's coverage for libFuzzer with those sanitizers,
#                   over all of our code; the fuzz targets in fuzz/ replace
#                   the tests

option(FORMS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(FORMS_FUZZ "Build the libFuzzer targets of fuzz/ (clang only)" OFF)
if(FORMS_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FORMS_FUZZ needs clang (CXX=clang++-14)")
endif()

set(CMAKE_CXX_EXTENSIONS OFF)

add_library(forms_build_options INTERFACE)
target_compile_features(forms_build_options INTERFACE cxx_std_20)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(forms_build_options INTERFACE -Wall -Wextra -Wpedantic)
    # Every function and datum in a section of its own, and executables
    # linked without the sections they never reach: moc writes the
    # meta-objects of a layer's classes into one object, so a program would
    # otherwise carry every class of the layer, not only those its
    # description names.
    target_compile_options(forms_build_options INTERFACE -ffunction-sections -fdata-sections)
    target_link_options(forms_build_options INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-Wl,--gc-sections>)
endif()
if(FORMS_SANITIZE OR FORMS_FUZZ)
    target_compile_options(forms_build_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(forms_build_options INTERFACE -fsanitize=address,undefined)
endif()
if(FORMS_FUZZ)
    target_compile_options(forms_build_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
