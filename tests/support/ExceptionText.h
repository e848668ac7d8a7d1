#pragma once

#include <gtest/gtest.h>

// GoogleTest shows the text of a std::exception that escapes a test, but of
// any other type only "Unknown C++ exception". The program's DraveloError is
// not a std::exception, so this listener, called while GoogleTest still
// handles the exception, prints what it carries beneath the failure.
class ExceptionTextPrinter : public testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const testing::TestPartResult& result) override;
};
