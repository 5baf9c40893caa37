#include "media_player.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include "viewers/capture_file.h"
#include <skin/render.h>
#include <uikit/drawing_resources.h>
#include <uikit/item_kind.h>

#include "picture_loader.h"

namespace {

constexpr int kNarrowSkinWidth = 196;
constexpr int kNarrowSkinHeight = 146;
constexpr int kWideSkinWidth = 210;
constexpr int kWideSkinHeight = 218;

const QColor kTextColor(87, 32, 5);
const QColor kCopiedBackground(50, 100, 200);
const QColor kWideTimeColor(130, 130, 130);

// Skin pictures by kind (recording, text, image) and mode: normal, hover, selected.
constexpr unsigned kSkinIds[3][2][3] = {
    {{214, 216, 273}, {221, 223, 276}},
    {{224, 226, 271}, {227, 229, 274}},
    {{230, 232, 272}, {233, 235, 275}},
};

int SkinRow(int nKind) {
    switch (nKind) {
        case kKindRecording:
            return 0;
        case kKindText:
            return 1;
        default:
            return 2;  // images and any other kind
    }
}

// The skin pictures of every cell, decoded once per process when the first
// cell is made; the narrow ones already at the size they are drawn.
struct CellSkins {
    QImage pictures[3][2][3];

    CellSkins() {
        PrepareDrawingResources();  // the wait image
        for (int kind = 0; kind < 3; ++kind) {
            for (int wide = 0; wide < 2; ++wide) {
                for (int look = 0; look < 3; ++look) {
                    QImage& picture = pictures[kind][wide][look];
                    if (!LoadPngResource(kSkinIds[kind][wide][look], kResPng, &picture)) continue;
                    const QSize size = wide != 0 ? QSize(kWideSkinWidth, kWideSkinHeight)
                                                 : QSize(kNarrowSkinWidth, kNarrowSkinHeight);
                    if (SkinSize(picture) != size) {
                        const qreal ratio = picture.devicePixelRatio();
                        picture = picture
                                      .scaled(size * ratio, Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation)
                                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                        picture.setDevicePixelRatio(ratio);
                    }
                }
            }
        }
    }
};

const CellSkins& Skins() {
    static const CellSkins s_skins;
    return s_skins;
}

}  // namespace

CMediaPlayer::CMediaPlayer(int nKind, const QString& strPath, bool bLoaded, bool bWide,
                           CPictureLoader* pLoader)
    : m_bLoaded(bLoaded), m_strPath(strPath), m_nKind(nKind), m_bWide(bWide), m_pLoader(pLoader) {
    ChooseSkinSet();
    if (m_nKind == kKindText) ReadText();
}

CMediaPlayer::~CMediaPlayer() { DropPicture(); }

const QImage& CMediaPlayer::SkinPicture(int nKind, bool bWide, Look look) {
    return Skins().pictures[SkinRow(nKind)][bWide ? 1 : 0][look];
}

void CMediaPlayer::ChooseSkinSet() {
    m_nLook = kLookNormal;
    m_pCurrent = &SkinPicture(m_nKind, m_bWide, kLookNormal);
}

void CMediaPlayer::SetLook(Look look) {
    m_nLook = look;
    m_pCurrent = &SkinPicture(m_nKind, m_bWide, look);
}

void CMediaPlayer::ReadText() {
    m_strText.clear();
    m_bTextLaidOut = false;
    // Only the start: the card shows a few lines. Read as the viewer reads
    // it, so that both end the text at the same zero byte.
    std::optional<CaptureText> text = ReadCaptureText(m_strPath, kTextLimit);
    m_bLoaded = text.has_value();
    if (!m_bLoaded) return;
    m_strText = std::move(text->strText);
    // The card draws no mark and breaks lines at "\n" alone.
    if (m_strText.startsWith(QChar(0xFEFF))) m_strText.remove(0, 1);
    m_strText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void CMediaPlayer::Refresh() {
    switch (m_nKind) {
        case kKindText:
            ChooseSkinSet();
            ReadText();
            break;
        case kKindImage:
            ChooseSkinSet();
            DropPicture();
            if (m_pLoader != nullptr) m_pLoader->Forget(m_strPath);
            break;
        default:
            ChooseSkinSet();
            break;
    }
}

void CMediaPlayer::SetMode(bool bWide) {
    if (bWide != m_bWide) DropPicture();  // decoded for the other box size
    m_bWide = bWide;
    ChooseSkinSet();
}

QRect CMediaPlayer::SkinRect(const QPoint& ptOrigin, bool bWide) {
    if (bWide) return QRect(ptOrigin.x(), ptOrigin.y(), kWideSkinWidth, kWideSkinHeight);
    return QRect(ptOrigin.x() + 1, ptOrigin.y() + 1, kNarrowSkinWidth, kNarrowSkinHeight);
}

QRect CMediaPlayer::TextBox(const QRect& rcSkin) {
    return rcSkin.adjusted(16, 26, -16, -26).translated(0, -10);
}

QRect CMediaPlayer::ImageBox(const QRect& rcSkin, bool bWide) {
    if (bWide) return rcSkin.adjusted(16, 16, -16, -16).translated(0, -3);
    return rcSkin.adjusted(5, 2, -5, -2 - 4);
}

void CMediaPlayer::Draw(QPainter& dc, int x, int y, const QString& strTime) {
    const QRect rcSkin = SkinRect(QPoint(x, y), m_bWide);
    if (m_pCurrent != nullptr && !m_pCurrent->isNull()) dc.drawImage(rcSkin.topLeft(), *m_pCurrent);
    m_rcPicture = rcSkin;

    switch (m_nKind) {
        case kKindText:
            if (m_bLoaded)
                DrawText(dc, TextBox(rcSkin));
            else
                DrawWaitImage(dc, TextBox(rcSkin));
            break;
        case kKindImage:
            DrawImage(dc, ImageBox(rcSkin, m_bWide));
            break;
        case kKindRecording:
            if (!m_bLoaded) DrawWaitImage(dc, rcSkin);
            break;
        default:
            break;
    }
    DrawTimeLabel(dc, x, y, strTime);
}

// Breaks the head of the text into the box's lines.
void CMediaPlayer::LayOutText(const QString& strHead, const QFont& font, int nWidth, int nMaxLines,
                              qsizetype nLineChars) {
    m_textLines.clear();
    const QFontMetrics metrics(font);
    QString text = strHead;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // What one line can show, at 2 pixels a character at least: enough to
    // measure and elide a long word without shaping it whole again.
    const auto lineHead = [&](const QString& s) { return s.left(nLineChars + 1); };
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(nWidth);
        QString shown = text.mid(line.textStart(), line.textLength());
        while (!shown.isEmpty() && (shown.back().isSpace() || shown.back() == QChar::LineSeparator))
            shown.chop(1);
        const bool bLast = static_cast<int>(m_textLines.size()) + 1 == nMaxLines;
        const bool bMore = line.textStart() + line.textLength() < text.size();
        if (bLast && bMore) {
            // The last line the box holds ends in an ellipsis when text follows.
            QString rest = lineHead(text.mid(line.textStart()));
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            shown = metrics.elidedText(rest, Qt::ElideRight, nWidth);
        } else if (shown.size() > nLineChars || metrics.horizontalAdvance(shown) > nWidth) {
            // A word wider than the box.
            shown = metrics.elidedText(lineHead(shown), Qt::ElideRight, nWidth);
        }
        m_textLines.push_back(shown);
        if (bLast) break;
    }
    layout.endLayout();
}

void CMediaPlayer::DrawText(QPainter& dc, const QRect& rcBox) {
    const QFont font = dc.font();
    const QFontMetrics metrics(font);
    if (!m_bTextLaidOut || font != m_textFont || rcBox.size() != m_textBox) {
        // Broken into lines once per font and box, not at every frame.
        m_textLines.clear();
        m_textFont = font;
        m_textBox = rcBox.size();
        m_bTextLaidOut = true;
        const int lineSpacing = std::max(1, metrics.lineSpacing());
        const int maxLines = std::max(1, rcBox.height() / lineSpacing);
        // No character is narrower than 2 pixels, so the box never shows more than
        // this; shaping the rest cost milliseconds a card (a 4 KiB word took ~2 ms).
        // One character more keeps "text follows" visible to the ellipsis rule.
        const qsizetype lineChars = std::max(1, rcBox.width() / 2);
        LayOutText(m_strText.left(static_cast<qsizetype>(maxLines) * lineChars + 1), font,
                   rcBox.width(), maxLines, lineChars);
    }

    dc.save();
    dc.setClipRect(rcBox, Qt::IntersectClip);
    dc.setPen(kTextColor);
    const int lineSpacing = std::max(1, metrics.lineSpacing());
    int top = rcBox.top();
    for (const QString& line : m_textLines) {
        const QRect rcLine(rcBox.left(), top, rcBox.width(), metrics.height());
        if (m_bCopied && !line.isEmpty())
            dc.fillRect(
                QRect(rcLine.left(), rcLine.top(),
                      std::min(rcBox.width(), metrics.horizontalAdvance(line)), metrics.height()),
                kCopiedBackground);
        dc.drawText(rcLine, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        top += lineSpacing;
    }
    dc.restore();
    m_bCopied = false;  // shown on blue this once
}

void CMediaPlayer::DrawImage(QPainter& dc, const QRect& rcBox) {
    // A picture is shown whenever its file is there; until then the wait image.
    m_bLoaded = QFileInfo::exists(m_strPath);
    if (!m_bLoaded) {
        m_bWaiting = false;
        DrawWaitImage(dc, rcBox);
        return;
    }
    // Pictures are decoded for the box's device pixels and drawn back into
    // its designed size.
    const qreal ratio = dc.device() != nullptr ? dc.device()->devicePixelRatio() : 1.0;
    const QSize box(qCeil(rcBox.width() * ratio), qCeil(rcBox.height() * ratio));
    if ((m_imgPicture.isNull() || m_bPreliminary) && m_pLoader != nullptr) {
        // A preview stays until the decode's picture replaces it, never a gap.
        bool bPreliminary = false;
        QImage picture = m_pLoader->Picture(m_strPath, box, &bPreliminary);
        if (!picture.isNull() || !m_bPreliminary) {
            m_imgPicture = std::move(picture);
            m_bPreliminary = bPreliminary;
        } else if (m_pLoader->Failed(m_strPath, box)) {
            m_bPreliminary = false;  // a damaged file: its preview is all there is
        }
        if (m_imgPicture.isNull()) {
            // Decoding happens elsewhere; a picture that cannot be decoded leaves
            // the plain card.
            m_bWaiting = !m_pLoader->Failed(m_strPath, box);
            if (m_bWaiting) m_pLoader->Request(m_strPath, box);
        } else {
            m_bWaiting = false;
        }
    }
    if (m_bWaiting) {
        DrawWaitImage(dc, rcBox);
        return;
    }
    if (m_imgPicture.isNull()) return;
    const QRect rcSource = CPictureLoader::CropRect(m_imgPicture.size(), box);
    if (rcSource.size() == box && ratio == 1.0) {
        dc.drawImage(rcBox.topLeft(), m_imgPicture, rcSource);
    } else {
        dc.save();
        dc.setRenderHint(QPainter::SmoothPixmapTransform);
        dc.drawImage(rcBox, m_imgPicture, rcSource);
        dc.restore();
    }
}

void CMediaPlayer::DrawWaitImage(QPainter& dc, const QRect& rcBox) {
    const QImage& wait = WaitImage();
    if (wait.isNull()) return;
    const QPointF centre(rcBox.left() + rcBox.width() / 2.0, rcBox.top() + rcBox.height() / 2.0);
    m_matRotate = QTransform().translate(centre.x(), centre.y()).rotate(m_fAngle);
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    dc.setTransform(m_matRotate, true);
    const QSize size = SkinSize(wait);
    dc.drawImage(QPointF(-size.width() / 2.0, -size.height() / 2.0), wait);
    dc.restore();
}

void CMediaPlayer::DrawTimeLabel(QPainter& dc, int x, int y, const QString& strTime) {
    if (strTime.isEmpty()) return;
    const QFontMetrics metrics(dc.font());
    const int h = metrics.height();
    const QPoint topLeft =
        m_bWide ? QPoint(x + 10, y + 218 - h) : QPoint(x + 11, y + 113 + (30 - h) / 2);
    const QRect rcLabel(topLeft, QSize(metrics.horizontalAdvance(strTime) + 1, h));
    dc.save();
    if (!m_bWide && m_nKind == kKindImage) {
        // A narrow picture covers the dark strip the white label was meant for:
        // a shadow keeps the label readable on a light picture.
        dc.setPen(QColor(0, 0, 0, 170));
        dc.drawText(rcLabel.translated(1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    strTime);
    }
    dc.setPen(m_bWide ? kWideTimeColor : QColor(Qt::white));
    dc.drawText(rcLabel, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, strTime);
    dc.restore();
}

bool CMediaPlayer::UpdateLook(const QPoint& pt) {
    const QImage* before = m_pCurrent;
    if (m_bSelected)
        SetLook(kLookSelected);
    else
        SetLook(m_rcPicture.contains(pt) ? kLookHover : kLookNormal);
    return m_pCurrent != before;
}

bool CMediaPlayer::Spin() {
    if (m_bLoaded && !m_bWaiting) return false;
    m_fAngle += kSpinStep;
    if (m_fAngle > 360.0f) m_fAngle -= 360.0f;
    return true;
}

void CMediaPlayer::DropPicture() {
    m_imgPicture = QImage();
    if ((m_bWaiting || m_bPreliminary) && m_pLoader != nullptr) m_pLoader->Cancel(m_strPath);
    m_bWaiting = false;
    m_bPreliminary = false;
}
