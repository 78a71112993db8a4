// What the fuzz targets share: a scratch folder that is the working folder and
// the only place the host may read or write, a quiet host, and the plug-ins a
// target loads once.
#pragma once

#include <initializer_list>
#include <string>

namespace zfuzz {

/// Makes the scratch folder (under the system's temporary folder), makes it the
/// working folder and the plug-in path, silences the host's warnings and
/// standard output; removes the folder at exit. Called once, first.
void setUp();
/// The scratch folder, without a trailing slash.
const std::string& scratch();
/// Removes everything in the scratch folder (before each input).
void emptyScratch();
/// Loads the build's deliverables (for their data types); aborts if one cannot load.
void loadPlugins(std::initializer_list<const char*> names);
/// Writes `size` bytes to a file in the scratch folder and returns its path.
std::string writeScratch(const std::string& name, const unsigned char* data, size_t size);

/// Stops the fuzzer with a message: the input broke a property (not a crash of
/// the code itself, but just as much a finding).
[[noreturn]] void broken(const std::string& what);

}  // namespace zfuzz
