// Makes a picture the X screen's background, kept after this program exits:
// bench_show_picture PICTURE.png
#include "ScreenPicture.h"

#include <QGuiApplication>
#include <QImage>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    return glintfold::bench::showOnScreen(QImage(QString::fromLocal8Bit(argv[1])), true) ? 0 : 1;
}
