// The dialogs on Win32, beyond what both back ends share (../DialogTest.cpp): the title the
// boxes are captioned with.

#include "tests/platform/ui/win32/Win32UiTestSupport.h"

namespace {

using uitest::UiTest;

using Win32DialogTest = UiTest;

TEST_F(Win32DialogTest, TheTitleComesFromTheProgramsFileName) {
    EXPECT_EQ(app.title(), uitest::kTitle);
}

}  // namespace
