/*
 * Finds the test-data folder, with the environment variable taking precedence over the build's
 * value, and says whether a path needs that folder while it is absent; a path outside it never
 * counts as missing.
 */
#include "tests/support/TestData.h"

#include <sys/stat.h>

#include <cstdlib>

namespace testdata {

std::string folder() {
    if (const char* elsewhere = std::getenv("DRAVELO_TESTDATA_DIR")) return elsewhere;
    return DRAVELO_TESTDATA_DIR;
}

std::string realTraces() {
    return folder() + "/real-traces/";
}

bool present() {
    struct stat st;
    return stat(folder().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool missingFor(const std::string& path) {
    return path.compare(0, folder().size(), folder()) == 0 && !present();
}

std::string absentMessage() {
    return "needs the real traces in " + folder() + ", which is not there";
}

}  // namespace testdata
