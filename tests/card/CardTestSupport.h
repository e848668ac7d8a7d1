#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "capture/DraveloError.h"

// Runs f and returns the DraveloError it throws; fails the test when it
// throws nothing.
inline DraveloError thrownBy(const std::function<void()>& f) {
    try {
        f();
    } catch (const DraveloError& e) {
        return e;
    }
    ADD_FAILURE() << "no DraveloError thrown";
    return DraveloError(0, "");
}

#define EXPECT_DRAVELO_ERROR(statement, expectedCode, expectedText)  \
    do {                                                             \
        const DraveloError e_ = thrownBy([&] { statement; });        \
        EXPECT_EQ(e_.code, (expectedCode));                          \
        EXPECT_EQ(e_.text.ToStdString(), std::string(expectedText)); \
    } while (0)
