# Builds one fixture the way a plug-in is built here: compiled with a plug-in's
# include path and, with LIBRARIES, linked as a plug-in against the host
# libraries (-z defs). Checks that it builds, or that it fails with EXPECT in the
# compiler's or linker's message.
#
#   cmake -DCXX=... -DSOURCE=... -DINCLUDES=a;b [-DLIBRARIES=a;b] -DWORK=DIR
#         -DEXPECT=builds|TEXT -P build_fixture.cmake
foreach(v CXX SOURCE INCLUDES WORK EXPECT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "build_fixture.cmake: ${v} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY ${WORK})
set(flags -std=c++20 -fPIC -fvisibility=hidden)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags -I${dir})
endforeach()
get_filename_component(stem ${SOURCE} NAME_WE)
if(LIBRARIES)
  set(command ${CXX} ${flags} -shared -Wl,-z,defs ${SOURCE} ${LIBRARIES} -o ${WORK}/${stem}.so)
else()
  set(command ${CXX} ${flags} -c ${SOURCE} -o ${WORK}/${stem}.o)
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXPECT STREQUAL "builds")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${stem} should build, but:\n${err}")
  endif()
  message(STATUS "${stem} builds")
else()
  if(rc EQUAL 0)
    message(FATAL_ERROR "${stem} built; it should have failed with: ${EXPECT}")
  endif()
  string(FIND "${err}" "${EXPECT}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${stem} failed, but not with '${EXPECT}':\n${err}")
  endif()
  message(STATUS "${stem} fails as it should: ${EXPECT}")
endif()
