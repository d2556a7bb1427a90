# planted_include.cmake - the layer check (cmake/LayerIncludes.cmake) against
# a copy of the net layer: the copy as it is passes; with an include of
# memory's screens planted in it the check fails and names the file and the
# header; with the plant removed it passes again.
#   cmake -DSOURCE=<source tree> -DWORK=<scratch directory> -DDEPS=a,b,c -P planted_include.cmake
cmake_minimum_required(VERSION 3.25)

set(check ${SOURCE}/cmake/LayerIncludes.cmake)
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE}/src ${SOURCE}/src/*)
set(layers "")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${SOURCE}/src/${folder})
    list(APPEND layers ${folder})
  endif()
endforeach()
string(REPLACE "," ";" allowed "net,${DEPS}")

file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/src/net DESTINATION ${WORK})

function(run_check result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DLAYER=net -DFOLDER=${WORK}/net "-DALLOWED=${allowed}" "-DLAYERS=${layers}"
                          -P ${check}
                  RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(code text)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the net layer as it is fails the check:\n${text}")
endif()

file(WRITE ${WORK}/net/planted.cpp "// A server that uses the memory editor's screen.\n#include \"memory_screens/editor.h\"\n")
run_check(code text)
string(REGEX REPLACE "[ \n]+" " " flat "${text}")
if(code EQUAL 0)
  message(FATAL_ERROR "the check passed the net layer with memory_screens/editor.h included")
endif()
if(NOT flat MATCHES "net/planted.cpp includes memory_screens/editor.h")
  message(FATAL_ERROR "the check failed without naming the planted include:\n${text}")
endif()

file(REMOVE ${WORK}/net/planted.cpp)
run_check(code text)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the check still fails with the plant removed:\n${text}")
endif()
file(REMOVE_RECURSE ${WORK})
