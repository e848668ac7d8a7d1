// Arbitrary update-information text, read at once and in pieces of a size
// that the first input byte picks: both readings must give the same record,
// and every version must be -1 or a packed 24-bit value.
#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tools/core/ParseVersion.h"
#include "tools/core/UpdateInfo.h"
#include "tools/core/UpdateInfoReader.h"

namespace {

// Compares the three versions, the firmware, program and both driver paths, and the error text, so
// a split reading that loses or alters any of them fails the check.
bool sameFields(const UpdateInfo& a, const UpdateInfo& b) {
    return a.firmwareVersion == b.firmwareVersion && a.programVersion == b.programVersion &&
           a.driverVersion == b.driverVersion && a.firmwarePath == b.firmwarePath &&
           a.programPath == b.programPath && a.driverPaths[0] == b.driverPaths[0] &&
           a.driverPaths[1] == b.driverPaths[1] && a.error == b.error;
}

// Accepts -1 or 0 through 0xFFFFFF, the range of a 24-bit packed value: 0x1000000 and -2 both
// fail.
bool packedOrMinusOne(int version) {
    return version == -1 || (version >= 0 && version <= 0xFFFFFF);
}

void check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "%s\n", what);
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wxInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte only picks the piece size, 1 to 16, and is not part of the text: a byte of 0
    // gives 1, 15 gives 16 and 16 gives 1 again.
    const size_t piece = 1 + data[0] % 16;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    UpdateInfo whole;
    readUpdateInfoText(whole, text, length);

    UpdateInfo pieces;
    UpdateInfoReader reader(pieces);
    for (size_t off = 0; off < length; off += piece)
        reader.feed(text + off, length - off < piece ? length - off : piece);
    reader.finish();

    check(sameFields(whole, pieces), "reading in pieces differs from reading at once");
    check(packedOrMinusOne(whole.firmwareVersion) && packedOrMinusOne(whole.programVersion) &&
              packedOrMinusOne(whole.driverVersion),
          "version out of range");
    check(packedOrMinusOne(parseVersion(wxString::FromUTF8(text, length))),
          "parseVersion out of range");
    return 0;
}
