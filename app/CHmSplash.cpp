#include "app/CHmSplash.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

// Closes the splash when the window it watches is exposed, or when the time
// runs out; then it goes itself.
class SplashCloser : public QObject
{
public:
    SplashCloser(QSplashScreen* splash, QWindow* window, int timeoutMilliseconds)
        : QObject(splash), m_window(window)
    {
        window->installEventFilter(this);
        QTimer::singleShot(timeoutMilliseconds, this, [this] { Finish(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The exposure is handled first; the splash goes after it.
        if (watched == m_window && event->type() == QEvent::Expose)
            QMetaObject::invokeMethod(this, [this] {
                if (m_window && m_window->isExposed())
                    Finish();
            }, Qt::QueuedConnection);
        return false;
    }

private:
    void Finish()
    {
        if (m_window)
            m_window->removeEventFilter(this);
        if (auto* splash = static_cast<QSplashScreen*>(parent()))
            splash->close();
        deleteLater();
    }

    QPointer<QWindow> m_window;
};

} // namespace

void FinishSplashWhenShown(QSplashScreen* splash, QWidget* mainWindow, int timeoutMilliseconds)
{
    if (!splash)
        return;
    QWindow* window = mainWindow ? mainWindow->windowHandle() : nullptr;
    if (!window || window->isExposed()) {
        splash->close();
        return;
    }
    new SplashCloser(splash, window, timeoutMilliseconds);
}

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
