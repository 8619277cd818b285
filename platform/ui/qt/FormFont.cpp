#include "platform/ui/qt/FormFont.h"

#include <QFontDatabase>
#include <QStandardPaths>

namespace ui {

namespace {

constexpr const char* kWineFontFile = "wine/fonts/ms_sans_serif.ttf";

// A character height of 10 pixels. The bitmap face carries it in its 13-pixel strike (10 pixels
// of character plus 3 of internal leading, the 8-point size at 96 dpi), which is the strike a
// pixel size of 13 selects exactly; a scalable face takes the character height itself.
constexpr int kBitmapStrikePixels = 13;
constexpr int kCharacterHeightPixels = 10;

}  // namespace

bool registerFormFont() {
    if (QFontDatabase::hasFamily(kFormFontFamily)) {
        return true;
    }
    const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation, kWineFontFile);
    return !file.isEmpty() && QFontDatabase::addApplicationFont(file) >= 0;
}

QFont formFont() {
    if (QFontDatabase::hasFamily(kFormFontFamily)) {
        QFont font(kFormFontFamily);
        font.setPixelSize(QFontDatabase::isSmoothlyScalable(kFormFontFamily)
                              ? kCharacterHeightPixels
                              : kBitmapStrikePixels);
        return font;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(kCharacterHeightPixels);
    return font;
}

}  // namespace ui
