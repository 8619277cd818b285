// Windows' texts carry insert markers ("%1"); none reaches the operator unfilled.

#include <gtest/gtest.h>

#include "platform/os/SystemError.h"

namespace os {
namespace {

TEST(SystemInserts, TheFirstIsFilledAndTheOthersTakenOut) {
    struct Case {
        const char* text;
        const char* insert;
        const char* shown;
    };
    for (const Case& c : {
             Case{"Bad EXE format for %1.", "C:\\Relat\xF3rio\\r.html",
                  "Bad EXE format for C:\\Relat\xF3rio\\r.html."},
             Case{"Bad EXE format for %1.", "", "Bad EXE format for."},
             Case{"The file '%1' is in use by %2.", "a.db", "The file 'a.db' is in use by."},
             Case{"Cannot find %1!s! now", "x", "Cannot find x now"},
             Case{"Cannot find '%1'.", "", "Cannot find."},
             Case{"100% done, %0 kept", "x", "100% done, %0 kept"},
             Case{"No marker here.", "x", "No marker here."},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(withInserts(c.text, c.insert), c.shown);
    }
}

#if defined(_WIN32)
// ERROR_BAD_EXE_FORMAT reads "%1 is not a valid Win32 application." or "Bad EXE format for
// %1." depending on the Windows: either way the file is named and no marker is left.
TEST(SystemInserts, TheSystemsOwnTextNamesTheFile) {
    const std::string text = systemErrorText(193, "C:\\r.html");
    EXPECT_NE(text.find("C:\\r.html"), std::string::npos) << text;
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    EXPECT_EQ(systemErrorText(193).find('%'), std::string::npos);
}
#endif

}  // namespace
}  // namespace os
