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

// The file's bytes up to the first zero byte, decoded as UTF-8 (a byte-order
// mark stays as U+FEFF; invalid sequences become U+FFFD). Nothing when the
// file cannot be read; *pError then says why.
std::optional<QString> ReadCaptureText(const QString& strPath, QString* pError = nullptr);

// The whole picture, upright, as premultiplied ARGB32. A null image when the
// file cannot be read or decoded or is larger than kMaxCapturePixels; *pError
// then says why.
QImage LoadCapturePicture(const QString& strPath, QString* pError = nullptr);
