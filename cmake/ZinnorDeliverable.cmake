# Building deliverables: one function for one plug-in, one function that reads the
# suite's table (deliverables.txt) and builds every deliverable switched on there,
# and the staging of the headers plug-ins may include.

include(${CMAKE_CURRENT_LIST_DIR}/OpenZinnorPluginRules.cmake)

# The headers of the shared helpers the table names: the header beside each
# helper source (textures/placement.cpp gives textures/placement.h).
function(zinnor_helper_headers table out)
  file(STRINGS ${table} lines)
  set(headers "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(GET fields 2 helpers)
    if(helpers STREQUAL "-")
      continue()
    endif()
    string(REPLACE "," ";" helper_list "${helpers}")
    foreach(h IN LISTS helper_list)
      string(REGEX REPLACE "\\.cpp$" ".h" header "${h}")
      if(EXISTS ${CMAKE_SOURCE_DIR}/${header})
        list(APPEND headers ${header})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# zinnor_stage_plugin_headers(TABLE)
# What a plug-in may include besides the SDK: every header of the frame and the
# headers of the shared helpers. They are staged, as links to the sources, in
# build/plugin-include/, which with sdk/include is a plug-in's whole include
# path: the repository root is not on it, so a host header cannot be reached.
# Makes the interface target ZinnorPluginSdk (those folders and the two host
# libraries) and sets ZINNOR_PLUGIN_HEADERS (the staged headers, relative).
function(zinnor_stage_plugin_headers table)
  set(staged ${CMAKE_BINARY_DIR}/plugin-include)
  file(GLOB frame_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/frame/*.h)
  zinnor_helper_headers(${table} helper_headers)
  set(headers ${frame_headers} ${helper_headers})
  file(REMOVE_RECURSE ${staged})
  foreach(h IN LISTS headers)
    get_filename_component(dir ${staged}/${h} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${h} ${staged}/${h} SYMBOLIC COPY_ON_ERROR)
  endforeach()
  add_library(ZinnorPluginSdk INTERFACE)
  target_include_directories(ZinnorPluginSdk INTERFACE ${staged})
  target_link_libraries(ZinnorPluginSdk INTERFACE OpenZinnor Foundation)
  set(ZINNOR_PLUGIN_HEADERS ${headers} CACHE INTERNAL "headers staged for plug-ins")
  set(ZINNOR_PLUGIN_INCLUDE_DIR ${staged} CACHE INTERNAL "the staged plug-in include folder")
endfunction()

# zinnor_plugin(NAME SOURCES... [GL none|gl|glu] [OUTPUT_DIR DIR] [ALLOW_UNDEFINED])
# A plug-in is a MODULE library named after the deliverable (uvChecker.so) in
# build/plugins/ (or OUTPUT_DIR). It sees only the SDK headers and the staged
# frame and helper headers, follows openzinnor_plugin_rules (ALLOW_UNDEFINED:
# see there) and links OpenGL (GL gl), or OpenGL and GLU (GL glu).
function(zinnor_plugin name)
  cmake_parse_arguments(ARG "ALLOW_UNDEFINED" "GL;OUTPUT_DIR" "SOURCES" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${ZINNOR_PLUGIN_DIR})
  if(ARG_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
  endif()
  if(ARG_ALLOW_UNDEFINED)
    openzinnor_plugin_rules(${name} ALLOW_UNDEFINED)
  else()
    openzinnor_plugin_rules(${name})
  endif()
  target_link_libraries(${name} PRIVATE ZinnorPluginSdk)
  if(ARG_GL STREQUAL "gl" OR ARG_GL STREQUAL "glu")
    target_link_libraries(${name} PRIVATE OpenGL::GL)
  endif()
  if(ARG_GL STREQUAL "glu")
    target_link_libraries(${name} PRIVATE OpenGL::GLU)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZINNOR_PLUGINS ${name})
endfunction()

# Reads the table and builds each deliverable marked "on", with the frame and any
# shared helper sources compiled in.
function(zinnor_add_deliverables table)
  file(STRINGS ${table} lines)
  set(built "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields n)
    if(NOT n EQUAL 5)
      message(FATAL_ERROR "deliverables.txt: expected 5 fields, got ${n}: ${line}")
    endif()
    list(GET fields 0 name)
    list(GET fields 1 source)
    list(GET fields 2 helpers)
    list(GET fields 3 gl)
    list(GET fields 4 state)
    if(NOT state STREQUAL "on")
      continue()
    endif()
    set(sources ${CMAKE_SOURCE_DIR}/${source} ${ZINNOR_FRAME_SOURCES})
    if(NOT helpers STREQUAL "-")
      string(REPLACE "," ";" helper_list "${helpers}")
      foreach(h IN LISTS helper_list)
        list(APPEND sources ${CMAKE_SOURCE_DIR}/${h})
      endforeach()
    endif()
    zinnor_plugin(${name} SOURCES ${sources} GL ${gl})
    list(APPEND built ${name})
  endforeach()
  set(ZINNOR_DELIVERABLES ${built} PARENT_SCOPE)
  set(ZINNOR_DELIVERABLES ${built} CACHE INTERNAL "deliverables built from the table")
endfunction()
