# paragon_layer(NAME [DEPS layer...] [LIBS lib...])
# One folder of src/ is one layer library, paragon_NAME, built from every
# .cpp of the folder except the program entry points (*_main.cpp). It links
# only the layers given, which must be the folders before it.
function(paragon_layer name)
  cmake_parse_arguments(L "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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
    target_link_libraries(paragon_${name} ${scope} paragon_${dep})
  endforeach()
  if(L_LIBS)
    target_link_libraries(paragon_${name} ${scope} ${L_LIBS})
  endif()
endfunction()
