#pragma once

#include <gtest/gtest.h>

#include <string>

// Recorded traffic from real networks is not part of the repository (its
// licences are not ours): the tests that read it look for it in
// ../shared/testdata beside the source tree. Without that folder they skip,
// naming it; with it, a trace that is missing or unreadable fails its test.
namespace testdata {

// The test data folder: $DRAVELO_TESTDATA_DIR when set, else the folder the
// build was told of.
std::string folder();
// The real traces, with a trailing slash.
std::string realTraces();
bool present();
// True when the path lies in the test data folder and that folder is absent.
bool missingFor(const std::string& path);
std::string absentMessage();

}  // namespace testdata

// Ends a test as skipped when the file it reads is in the absent test data
// folder; a file of the repository itself never skips.
#define SKIP_WITHOUT_TESTDATA_FOR(path)                                            \
    do {                                                                           \
        if (testdata::missingFor(path)) GTEST_SKIP() << testdata::absentMessage(); \
    } while (0)

// Ends a test as skipped when the test data folder is absent.
#define SKIP_WITHOUT_TESTDATA() SKIP_WITHOUT_TESTDATA_FOR(testdata::realTraces())
