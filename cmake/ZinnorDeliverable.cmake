# Building deliverables: one function for one plug-in, one function that reads the
# suite's table (deliverables.txt) and builds every deliverable switched on there.

# zinnor_plugin(NAME SOURCES... [GL none|gl|glu] [ALLOW_UNDEFINED])
# A plug-in is a MODULE library named after the deliverable (uvChecker.so) in
# build/plugins/. It sees only the SDK headers and the frame, exports exactly
# initializePlugin, uninitializePlugin and ZApiVersion, and really unloads.
function(zinnor_plugin name)
  cmake_parse_arguments(ARG "ALLOW_UNDEFINED" "GL;OUTPUT_DIR" "SOURCES" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${ZINNOR_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(ARG_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/sdk/include ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fno-gnu-unique)
  target_link_libraries(${name} PRIVATE OpenZinnor Foundation)
  if(NOT ARG_ALLOW_UNDEFINED)
    target_link_options(${name} PRIVATE -Wl,-z,defs)
  endif()
  if(ARG_GL STREQUAL "gl" OR ARG_GL STREQUAL "glu")
    target_link_libraries(${name} PRIVATE OpenGL::GL)
  endif()
  if(ARG_GL STREQUAL "glu")
    target_link_libraries(${name} PRIVATE OpenGL::GLU)
  endif()
  # Plug-ins must be able to resolve host symbols against the host libraries even
  # when a sanitizer runtime is preloaded into the test binaries.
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
