# The SDK as a plug-in author gets it: installs the build into a fresh prefix,
# builds a copy of examples/plugin-template against that prefix alone, loads the
# plug-in into zinnor and checks the value it computes.
#
#   cmake -DBUILD_DIR=... -DTEMPLATE=... -DSOURCE_DIR=... -DWORK=... -DZINNOR=...
#         -DGENERATOR=... -DCXX=... -P build_template.cmake
foreach(v BUILD_DIR TEMPLATE SOURCE_DIR WORK ZINNOR GENERATOR CXX)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "build_template.cmake: ${v} is not set")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
run("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# What a plug-in compiles against is there; nothing of the host's internals is.
foreach(f include/OpenZinnor/ZPxNode.h include/Foundation/ZStatus.h
          include/openzinnor-plugin/frame/frame.h include/openzinnor-plugin/textures/placement.h
          share/OpenZinnor/plugin-sources/frame/frame.cpp
          share/OpenZinnor/plugin-sources/textures/placement.cpp
          lib/cmake/OpenZinnor/OpenZinnorConfig.cmake lib/libOpenZinnor.so lib/libFoundation.so)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "the installed SDK lacks ${f}")
  endif()
endforeach()
file(GLOB_RECURSE internal RELATIVE ${prefix} ${prefix}/*HostState.h ${prefix}/*Diagnostics.h
     ${prefix}/*/dg/* ${prefix}/*/render/*)
if(internal)
  message(FATAL_ERROR "the installed SDK holds host internals: ${internal}")
endif()

# A copy of the template, so that nothing of the source tree is near it.
file(COPY ${TEMPLATE}/ DESTINATION ${WORK}/template)
run("configuring the template" ${CMAKE_COMMAND} -S ${WORK}/template -B ${WORK}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
run("building the template" ${CMAKE_COMMAND} --build ${WORK}/build)
# Its include path is the installed SDK's and nothing else.
file(READ ${WORK}/build/compile_commands.json commands)
string(REGEX MATCHALL "(-I|-isystem )[^ \"]+" flags "${commands}")
if(NOT flags)
  message(FATAL_ERROR "no include folders in the template's compile commands:\n${commands}")
endif()
foreach(flag IN LISTS flags)
  string(REGEX REPLACE "^(-I|-isystem )" "" dir "${flag}")
  string(FIND "${dir}" "${prefix}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "the template was compiled with ${dir}, outside the installed SDK")
  endif()
endforeach()

file(WRITE ${WORK}/load.zs "loadPlugin \"${WORK}/build/scaleNode.so\";
createNode ScaleNode -n s;
setAttr s.input 1.25;
print(`getAttr s.output`);
delete s;
unloadPlugin scaleNode;
")
run("loading the template in zinnor" ${ZINNOR} ${WORK}/load.zs)
if(NOT last_output STREQUAL "2.5\n")
  message(FATAL_ERROR "zinnor printed '${last_output}', not '2.5'")
endif()
message(STATUS "the template built against the installed SDK computes 2 x 1.25 = 2.5")
