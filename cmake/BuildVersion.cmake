# Writes the definition of zinnor::app::kBuildVersion into OUTPUT: VERSION and,
# when SOURCE_DIR is a git tree, its commit ("1.0.1+g0123456789ab", "-dirty"
# with uncommitted changes). Run at every build; the file is rewritten only
# when the text changes, so an unchanged build compiles nothing.
#
#   cmake -DSOURCE_DIR=... -DVERSION=... -DOUTPUT=... -P BuildVersion.cmake
set(version "${VERSION}")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                  OUTPUT_VARIABLE commit ERROR_QUIET RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT failed AND NOT commit STREQUAL "")
    string(REGEX REPLACE "[^A-Za-z0-9._-]" "_" commit "${commit}")
    set(version "${version}+g${commit}")
  endif()
endif()
set(text "// Written by cmake/BuildVersion.cmake at build time.\n#include \"BuildVersion.h\"\n\nnamespace zinnor::app {\nconst char kBuildVersion[] = \"${version}\";\n}\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
