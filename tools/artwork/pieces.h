// The drawing routines behind the catalog, grouped by the window they serve.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "glyphs.h"

namespace art {

// Normal, hover and pressed looks of a button; cells use Pressed for "selected".
enum class Look { Normal, Hover, Pressed };
enum class CellKind { Recording, Text, Image };
enum class BadgeKind { Offline, Failure, Paused };
enum class TrayKind { Idle, Syncing, Offline, Failure, Paused };

// The red accent of a button look: darker on hover, darkest when pressed
// (art_popups.cpp).
QColor accentFor(Look look);

// Main window (art_main.cpp).
// The light header band of `headerHeight` rows, its bottom line and the body
// below: the surface of the main and login windows.
void headerAndBody(QPainter& p, int w, int h, int headerHeight);
// Red rounded square with a white quill: the product mark, with its shadow.
void productMark(QPainter& p, const QRectF& r);
void mainBackground(QImage& image, bool wide);
void topStrip(QImage& image);
void headerButton(QImage& image, Glyph glyph, Look look, bool danger);
void syncButton(QImage& image);
// The sync status's mark, drawn over the sync button's lower right corner.
void syncBadge(QImage& image, BadgeKind kind);
// The tray's picture: the product mark, with the status's badge in its lower right corner.
void trayIcon(QImage& image, TrayKind kind);
// The search field: a white rounded box with a magnifier at its left end.
void searchField(QImage& image);
// A kind filter beside the search field; Pressed is the chosen filter's look.
void kindFilterButton(QImage& image, Glyph glyph, Look look);
// A soft dark frame around `inner`, whose inside stays fully transparent.
void frameShadow(QImage& image, const QRect& inner, QPointF offset, int blur, int alpha);

// Item panel and cells (art_cells.cpp).
void cellNarrow(QImage& image, CellKind kind, Look look);
void cellWide(QImage& image, CellKind kind, Look look);
void waitSpinner(QImage& image);
void scrollTrack(QImage& image, const QColor& colour);
void scrollThumb(QImage& image, const QColor& colour);

// Viewers and the audio player (art_viewers.cpp).
void backdrop(QImage& image);
void imageViewerClose(QImage& image, Look look);
void paperClose(QImage& image, Look look);
void paperSheet(QImage& image);
void playerBackground(QImage& image);
void playerButton(QImage& image, Glyph glyph, Look look, bool accent);
void darkClose(QImage& image, Look look);
void progressKnob(QImage& image, Look look);
void progressFill(QImage& image);

// Action pads and the account card (art_popups.cpp).
void padStrip(QImage& image);
void padButton(QImage& image, Glyph glyph, Look look);
void accountCard(QImage& image);
void logoutButton(QImage& image, Look look);
void helpButton(QImage& image, Look look);

// Login window (art_login.cpp).
void loginBackground(QImage& image);
void loginFieldFocus(QImage& image);
void signInButton(QImage& image, Look look);
void signInFocus(QImage& image);

// Cursors and the window icon (art_marks.cpp).
void handCursor(QImage& image);
void dragCursor(QImage& image);
void appIcon(QImage& image);

}  // namespace art
