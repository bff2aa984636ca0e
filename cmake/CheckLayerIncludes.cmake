# cmake -DROOT=<platform dir> -DLAYERS=core,graphics,controls,forms
#       -DSTAMP=<file> -P CheckLayerIncludes.cmake
#
# Fails when a file of a layer of platform/ includes one of a layer after it
# in LAYERS; otherwise touches STAMP.

string(REPLACE "," ";" LAYERS "${LAYERS}")
set(above ${LAYERS})
foreach(layer IN LISTS LAYERS)
    list(REMOVE_ITEM above ${layer})
    if(NOT above)
        break()
    endif()
    list(JOIN above "|" pattern)
    file(GLOB sources ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} upward REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${pattern})/")
        if(upward)
            list(JOIN upward "; " upward)
            message(FATAL_ERROR "${source} includes a layer above ${layer}/: ${upward}")
        endif()
    endforeach()
endforeach()
file(TOUCH ${STAMP})
