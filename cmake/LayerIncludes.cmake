# paragon_check_layer_includes(LAYER FOLDER ALLOWED LAYERS)
# A layer may include only its own headers and those of the layers it
# links: every #include "X/..." in FOLDER's sources and headers, X one of
# LAYERS (the folders of src/), must have X in ALLOWED (the layer and its
# DEPS). The include directory is src/ for every layer, so the compiler
# would find any header; this is what stops an upward include. Each bad
# include is named, then the check fails.
#
# Run at configure time by paragon_layer (Layer.cmake) and again as a build
# step whenever a file of the layer changes, as a script:
#   cmake -DLAYER=net -DFOLDER=src/net "-DALLOWED=net;platform" "-DLAYERS=..." [-DSTAMP=file] -P LayerIncludes.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

function(paragon_check_layer_includes layer folder allowed layers)
  file(GLOB files ${folder}/*.cpp ${folder}/*.h)
  set(bad "")
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/([^\"]*)\".*" "\\1;\\2" found "${line}")
      list(GET found 0 target)
      list(GET found 1 header)
      if(target IN_LIST layers AND NOT target IN_LIST allowed)
        get_filename_component(name ${file} NAME)
        string(APPEND bad "\n  ${layer}/${name} includes ${target}/${header}")
      endif()
    endforeach()
  endforeach()
  if(bad)
    list(REMOVE_ITEM allowed ${layer})
    string(REPLACE ";" ", " links "${allowed}")
    message(FATAL_ERROR "the ${layer} layer includes headers of layers it does not link (it links ${links}):${bad}\n"
                        "A layer uses only the layers below it: move what it needs down, or the code up.")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND LAYER)
  paragon_check_layer_includes(${LAYER} ${FOLDER} "${ALLOWED}" "${LAYERS}")
  if(STAMP)
    file(TOUCH ${STAMP})
  endif()
endif()
