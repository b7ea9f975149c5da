#include "app/CHmSplash.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>

#include <algorithm>

namespace {

// a * picture + (255 - a) * background, divided by 255 with rounding.
int BlendChannel(int alpha, int picture, int background)
{
    const int sum = (alpha * picture + (255 - alpha) * background + 128) & 0xffff;
    return ((sum + (sum >> 8)) >> 8) & 0xff;
}

// The desktop's pixels under a picture of that size centred on the desktop;
// null when there is nothing to grab.
QImage GrabDesktopBehind(const QSize& size)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    const QRect desktop = screen->virtualGeometry();
    const int left = (desktop.width() - size.width()) / 2;
    const int top = (desktop.height() - size.height()) / 2;
    return screen->grabWindow(0, left, top, size.width(), size.height()).toImage();
}

} // namespace

QImage BlendSplashPicture(const QImage& picture, const QImage& background)
{
    QImage blended = picture.convertToFormat(QImage::Format_ARGB32);
    if (background.isNull())
        return blended;
    const QImage behind = background.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(blended.width(), behind.width());
    const int height = std::min(blended.height(), behind.height());
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(blended.scanLine(y));
        const auto* under = reinterpret_cast<const QRgb*>(behind.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            const QRgb d = under[x];
            const int a = qAlpha(p);
            line[x] = qRgba(BlendChannel(a, qRed(p), qRed(d)), BlendChannel(a, qGreen(p), qGreen(d)),
                            BlendChannel(a, qBlue(p), qBlue(d)), 255);
        }
    }
    return blended;
}

void ShowTranslucentSplash(QSplashScreen* splash, const QString& picturePath)
{
    if (!splash)
        return;
    // A missing picture is not handed to the image readers: not knowing its
    // format, they would load every image plug-in to ask each of them.
    const QImage picture = QFileInfo::exists(picturePath) ? QImage(picturePath) : QImage();
    if (!picture.isNull()) {
        splash->setPixmap(QPixmap::fromImage(BlendSplashPicture(picture, GrabDesktopBehind(picture.size()))));
    }
    splash->show();
}
