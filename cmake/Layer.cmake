# paragon_layer(NAME [DEPS layer...] [LIBS lib...])
# One folder of src/ is one layer library, paragon_NAME, built from every
# .cpp of the folder except the program entry points (*_main.cpp). It links
# only the layers given, which must be the folders before it, and includes
# the headers of no other layer (LayerIncludes.cmake): checked when the
# build is configured and again whenever a file of the layer changes.
include(${CMAKE_CURRENT_LIST_DIR}/LayerIncludes.cmake)
set(PARAGON_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/LayerIncludes.cmake)

function(paragon_layer name)
  cmake_parse_arguments(L "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  if(sources)
    set(scope PUBLIC)
    add_library(paragon_${name} STATIC ${sources})
  else()
    # A folder whose modules are all headers so far.
    set(scope INTERFACE)
    add_library(paragon_${name} INTERFACE)
  endif()
  target_include_directories(paragon_${name} ${scope} ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS L_DEPS)
    if(NOT TARGET paragon_${dep})
      message(FATAL_ERROR "the ${name} layer links ${dep}, which is not a layer before it")
    endif()
    target_link_libraries(paragon_${name} ${scope} paragon_${dep})
  endforeach()
  if(L_LIBS)
    target_link_libraries(paragon_${name} ${scope} ${L_LIBS})
  endif()
  set_property(TARGET paragon_${name} PROPERTY PARAGON_DEPS ${L_DEPS})

  file(GLOB folders LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/*)
  set(layers "")
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder})
      list(APPEND layers ${folder})
    endif()
  endforeach()
  set(allowed ${name} ${L_DEPS})
  paragon_check_layer_includes(${name} ${CMAKE_CURRENT_SOURCE_DIR} "${allowed}" "${layers}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_includes.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${name} -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR} "-DALLOWED=${allowed}"
            "-DLAYERS=${layers}" -DSTAMP=${stamp} -P ${PARAGON_LAYER_CHECK}
    DEPENDS ${sources} ${headers} ${PARAGON_LAYER_CHECK}
    COMMENT "Checking the ${name} layer's includes" VERBATIM)
  add_custom_target(paragon_${name}_includes DEPENDS ${stamp})
  add_dependencies(paragon_${name} paragon_${name}_includes)
endfunction()
