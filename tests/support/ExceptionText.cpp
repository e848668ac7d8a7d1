/*
 * Prints, beneath a failed test part, the code and message of a DraveloError, or the kind of an
 * EndOfFileException, that is being handled at that moment; a failure with no exception in flight
 * gets nothing added.
 */
#include "tests/support/ExceptionText.h"

#include <cstdio>
#include <exception>

#include "capture/DraveloError.h"
#include "capture/EndOfFileException.h"

void ExceptionTextPrinter::OnTestPartResult(const testing::TestPartResult& result) {
    if (!result.failed()) return;
    const std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
        std::rethrow_exception(current);
    } catch (const DraveloError& e) {
        std::printf("The exception is a DraveloError, code %d: %s\n", e.getCode(),
                    static_cast<const char*>(e.message().utf8_str()));
    } catch (const EndOfFileException&) {
        std::printf("The exception is an EndOfFileException (a log file ended)\n");
    } catch (...) {
        // GoogleTest has shown what it could.
    }
    // Flushed so that the text comes out next to GoogleTest's own report of the failure.
    std::fflush(stdout);
}
