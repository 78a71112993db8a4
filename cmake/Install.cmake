# What `cmake --install` lays out for plug-in authors: the SDK headers, the two
# host libraries, the frame's and the shared helpers' headers and sources that a
# plug-in compiles in, and the CMake package (find_package(OpenZinnor)). Nothing
# of the host's internals is installed.
include(CMakePackageConfigHelpers)

set(ZINNOR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/OpenZinnor)
set(ZINNOR_INSTALL_PLUGIN_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/openzinnor-plugin)
set(ZINNOR_INSTALL_PLUGIN_SOURCEDIR ${CMAKE_INSTALL_DATADIR}/OpenZinnor/plugin-sources)

# OpenZinnor finds Foundation beside itself, in the build tree as installed.
set_target_properties(OpenZinnor PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS Foundation OpenZinnor EXPORT OpenZinnorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/sdk/include/Foundation ${CMAKE_SOURCE_DIR}/sdk/include/OpenZinnor
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

# The staged plug-in headers, and the sources beside them that plug-ins compile in.
foreach(header IN LISTS ZINNOR_PLUGIN_HEADERS)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${header} DESTINATION ${ZINNOR_INSTALL_PLUGIN_INCLUDEDIR}/${dir})
  string(REGEX REPLACE "\\.h$" ".cpp" source ${header})
  if(EXISTS ${CMAKE_SOURCE_DIR}/${source})
    install(FILES ${CMAKE_SOURCE_DIR}/${source} DESTINATION ${ZINNOR_INSTALL_PLUGIN_SOURCEDIR}/${dir})
  endif()
endforeach()
install(FILES ${ZINNOR_FRAME_SOURCES} DESTINATION ${ZINNOR_INSTALL_PLUGIN_SOURCEDIR}/frame)

install(EXPORT OpenZinnorTargets NAMESPACE OpenZinnor:: DESTINATION ${ZINNOR_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/OpenZinnorConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/OpenZinnorConfig.cmake
  INSTALL_DESTINATION ${ZINNOR_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR ZINNOR_INSTALL_PLUGIN_INCLUDEDIR ZINNOR_INSTALL_PLUGIN_SOURCEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/OpenZinnorConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/OpenZinnorConfig.cmake
  ${CMAKE_BINARY_DIR}/cmake/OpenZinnorConfigVersion.cmake
  ${CMAKE_SOURCE_DIR}/cmake/OpenZinnorPluginRules.cmake
  DESTINATION ${ZINNOR_INSTALL_CMAKEDIR})
