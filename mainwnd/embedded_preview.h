// The small preview a camera or phone stores inside its JPEG (the EXIF
// thumbnail): read in a few milliseconds where decoding the picture itself
// takes tens, so a card can show something while the real decode runs.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The embedded preview of strPath turned upright as the picture is shown,
// and cut to the picture's proportions (previews letterboxed to 4:3 lose
// their bars). Null when the file has none, or one that is not a plausible
// picture of it. Reads only the file's head. Any thread.
QImage ReadEmbeddedPreview(const QString& strPath, const QSize& shown);

// EXIF orientation (1–8) applied to a picture as stored; other values
// leave it as it is.
QImage TurnUpright(const QImage& stored, int nOrientation);
