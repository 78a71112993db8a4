// The host's type table: the name of every kind code and the function sets
// that apply to an object.
#pragma once

#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZObject.h>

#include <string>
#include <vector>

namespace zinnor::api {

/// The enumerator's name of a kind code ("kTransform"), or "kUnknown" for a
/// code that is not in ZFn. Static text.
const char* typeName(ZFn::Type code);
/// Whether the code is one of ZFn's.
bool isKnownType(ZFn::Type code);
/// The names of the function sets whose constructor accepts `object`, from the
/// most general (see ZGlobal::getFunctionSetList).
std::vector<std::string> functionSetsOf(const ZObject& object);

}  // namespace zinnor::api
