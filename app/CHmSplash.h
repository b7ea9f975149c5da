#pragma once

// The start-up splash: the program's picture with its transparent parts
// blended over what the desktop shows behind it, so the splash looks
// translucent on window systems that cannot compose it.

#include <QImage>
#include <QString>

class QSplashScreen;

// Sets the picture on the splash, blended over the desktop behind it, and
// shows it. A picture that cannot be read leaves the splash's own pixmap;
// where the desktop cannot be grabbed (no display, offscreen) the picture is
// shown as it is.
void ShowTranslucentSplash(QSplashScreen* splash,
                           const QString& picturePath = QStringLiteral(":/images/splash.png"));

// The picture made opaque by blending each pixel over the background pixel at
// the same place, by the picture's alpha. Only the area both images cover is
// blended; the rest of the picture keeps its pixels.
QImage BlendSplashPicture(const QImage& picture, const QImage& background);
