// ZPxData: the base of plug-in data types; the host copies and stores the values.
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZPxData.h>

#include <istream>
#include <ostream>

ZPxData::ZPxData() = default;
ZPxData::~ZPxData() = default;
ZStatus ZPxData::readText(const ZArgList&, unsigned&) {
    return ZStatus(ZS::kNotImplemented, "no text form");
}
ZStatus ZPxData::readBytes(std::istream&, unsigned) {
    return ZStatus(ZS::kNotImplemented, "no binary form");
}
ZStatus ZPxData::writeText(std::ostream&) {
    return ZStatus(ZS::kNotImplemented, "no text form");
}
ZStatus ZPxData::writeBytes(std::ostream&) {
    return ZStatus(ZS::kNotImplemented, "no binary form");
}
