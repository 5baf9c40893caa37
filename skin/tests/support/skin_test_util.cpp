/*
 * Builds solid test pictures and sends synthetic mouse and leave events straight to a widget
 * through QApplication::sendEvent. It swaps the motion setting reader for a scope. It also checks
 * that a picture's opaque pixels appear unchanged in a rendered image.
 */
#include "skin_test_util.h"

#include <QApplication>
#include <QMouseEvent>

#include "skin/motion.h"

namespace skintest {

QImage Solid(int w, int h, QRgb argb) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(argb));
    return image;
}

namespace {
void Send(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    // The event carries both the widget-local point and the same point mapped to global
    // coordinates, so handlers that read either see the same place.
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
}  // namespace

void Move(QWidget* widget, QPoint pos, Qt::MouseButtons buttons) {
    Send(widget, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

void Press(QWidget* widget, QPoint pos) {
    Send(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}

void Release(QWidget* widget, QPoint pos) {
    Send(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

void DoublePress(QWidget* widget, QPoint pos) {
    Press(widget, pos);
    Send(widget, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
}

void Leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

ScopedMotionSetting::ScopedMotionSetting(const QString& value) {
    SetMotionSettingReader([value] { return std::optional<QString>(value); });
}

ScopedMotionSetting::~ScopedMotionSetting() {
    // Restores an empty reader rather than the one it replaced, so nesting two of these leaves the
    // outer value unread after the inner ends.
    SetMotionSettingReader([] { return std::optional<QString>(); });
}

::testing::AssertionResult HoldsPicture(const QImage& image, const QImage& picture, QPoint at) {
    if (picture.isNull()) return ::testing::AssertionFailure() << "no picture";
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb want = picture.pixel(x, y);
            // Partly transparent pixels are skipped, so soft edges may blend with what lies
            // beneath; a 10×10 opaque Solid checks all 100 pixels.
            if (qAlpha(want) != 255) continue;
            ++opaque;
            // `at` plus the picture's size must fit inside image for these reads to be meaningful.
            const QRgb got = image.pixel(at.x() + x, at.y() + y);
            if (got != want)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << got << " not " << want;
        }
    // A picture with nothing opaque would otherwise pass without checking anything, so it fails
    // instead.
    if (opaque == 0) return ::testing::AssertionFailure() << "picture has no opaque pixel";
    return ::testing::AssertionSuccess();
}

}  // namespace skintest
