// Reading a capture's whole content, as the viewers show it and the pads
// copy it.
#pragma once

#include <cstdint>
#include <optional>

#include <QImage>
#include <QString>

// A picture is refused above this many pixels: decoded whole, 48 megapixels
// is 192 MB, and a crafted header can claim far more than the file holds.
inline constexpr std::int64_t kMaxCapturePixels = 48'000'000;

// What the text viewer shows of a text capture and the pad copies: a clip
// of hundreds of megabytes would hold the window for seconds and fill the
// clipboard, while no one reads that much on one sheet. About ten pages; the
// sheet lays them out in well under 50 ms, even as one unbroken line
// (bench/idle_bench).
inline constexpr qint64 kMaxCaptureTextBytes = 32 * 1024;

struct CaptureText {
    QString strText;
    // The bytes after the limit that were left unread; 0 when the text ends
    // in what was read (at the end of the file or at a zero byte).
    qint64 nBytesLeft = 0;
    qint64 nBytesRead = 0;
};

// The file's bytes up to the first zero byte, at most nMaxBytes of them (cut
// before a character the limit would split), decoded as UTF-8 (a byte-order
// mark stays as U+FEFF; invalid sequences become U+FFFD). The viewers, the
// pads and the panel's cards all read a text capture through this. Nothing
// when the file cannot be read; *pError then says why.
std::optional<CaptureText> ReadCaptureText(const QString& strPath, qint64 nMaxBytes,
                                           QString* pError = nullptr);

// The text as the viewer shows it and the pad copies it: when the file went
// on past what was read, a line at the end says how much was not shown.
QString ShownCaptureText(const CaptureText& text);

// The whole picture, upright, as premultiplied ARGB32. A null image when the
// file cannot be read or decoded or is larger than kMaxCapturePixels; *pError
// then says why.
QImage LoadCapturePicture(const QString& strPath, QString* pError = nullptr);
