// Test entry for windowless tests: wxBase is initialised once (strings,
// logging, threads), no toolkit and no display.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "tests/support/ExceptionText.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ExceptionTextPrinter);
    wxInitializer wx(argc, argv);
    if (!wx.IsOk()) {
        fprintf(stderr, "cannot initialise wxWidgets\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
