# The build rules every plug-in follows, in one place: the deliverables built in
# this tree and plug-ins built against the installed SDK both apply them.
#
# openzinnor_plugin_rules(TARGET [ALLOW_UNDEFINED])
#   - hidden visibility, inline functions included, and no unique symbols
#     (-fno-gnu-unique): a plug-in exports exactly initializePlugin,
#     uninitializePlugin and ZApiVersion, and really unloads;
#   - -Wl,-z,defs: a host symbol that does not exist fails at link time
#     (ALLOW_UNDEFINED drops it, for a test plug-in that is broken on purpose);
#   - -ffp-contract=off and no fast-math: the shading arithmetic fixes its
#     rounding order, which fused multiply-add would change in the last bits;
#   - C++20, and no "lib" prefix: the library is named after the plug-in
#     (uvChecker.so).
function(openzinnor_plugin_rules target)
  cmake_parse_arguments(ARG "ALLOW_UNDEFINED" "" "" ${ARGN})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_features(${target} PRIVATE cxx_std_20)
  # (clang makes no unique symbols, and has no switch for them.)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>
                                           -ffp-contract=off -fno-fast-math)
  # (Not in the fuzz build: clang leaves the sanitizer runtime to the program.)
  if(NOT ARG_ALLOW_UNDEFINED AND NOT ZINNOR_FUZZ)
    target_link_options(${target} PRIVATE -Wl,-z,defs)
  endif()
endfunction()
