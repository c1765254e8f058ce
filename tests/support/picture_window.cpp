// A window of another program for end-to-end tests: it shows a picture, stretched to the window, under
// a title of its own, on X11 or Wayland (whichever Qt picks), until it is killed.
//   glintfold_picture_window TITLE PICTURE.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>

namespace {

class PictureWindow final : public QRasterWindow {
public:
    explicit PictureWindow(QImage picture)
        : m_picture(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(QRect(QPoint(), size()), m_picture); }

private:
    QImage m_picture;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QImage picture(QString::fromLocal8Bit(argv[2]));
    if (picture.isNull())
        return 1;
    PictureWindow window(picture);
    window.setTitle(QString::fromLocal8Bit(argv[1]));
    window.resize(picture.size());
    window.show();
    return app.exec();
}
