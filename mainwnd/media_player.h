// CMediaPlayer: the card of one item of the item panel. It holds what the
// item shows (the start of a text clip, the picture of an image, nothing for
// a recording), picks its skin picture by kind, mode, hover and selection,
// draws itself at the origin the panel gives it, and turns the wait image
// while its content is not ready. Window thread only.
#pragma once

#include <vector>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTransform>

class CPictureLoader;
class QPainter;

class CMediaPlayer {
public:
    // A text cell reads at most this many bytes of its file: what a card can
    // show, whatever the file's size.
    static constexpr int kTextLimit = 4096;
    static constexpr float kSpinStep = 5.0f;

    enum Look { kLookNormal = 0, kLookHover = 1, kLookSelected = 2 };

    // Make. pLoader decodes image cells' pictures (not owned; outlives the
    // cell). A text cell reads its file at once; its loaded flag then says
    // whether the file could be opened.
    CMediaPlayer(int nKind, const QString& strPath, bool bLoaded, bool bWide,
                 CPictureLoader* pLoader);
    virtual ~CMediaPlayer();
    CMediaPlayer(const CMediaPlayer&) = delete;
    CMediaPlayer& operator=(const CMediaPlayer&) = delete;

    // The file changed: read it again (text) or forget its picture (image).
    void Refresh();
    // The panel's mode: the kind's skin set for it, its normal picture.
    void SetMode(bool bWide);
    // Draws the card at origin (x, y) with the item's time label, in the
    // painter's font. A copied text cell shows its text on blue this once.
    void Draw(QPainter& dc, int x, int y, const QString& strTime);
    // Hover and selection for the mouse point; true when the picture changed.
    bool UpdateLook(const QPoint& pt);
    // Turns the wait image of a cell whose content is not ready (not loaded,
    // or a picture still decoding); true when it turned.
    bool Spin();
    // Lets go of the decoded picture (the cell left the drawn range) and of a
    // decode not yet started for it.
    void DropPicture();

    // Geometry from the cell origin: where the skin picture goes (P), the
    // text box and the image box inside P.
    static QRect SkinRect(const QPoint& ptOrigin, bool bWide);
    static QRect TextBox(const QRect& rcSkin);
    static QRect ImageBox(const QRect& rcSkin, bool bWide);
    // The skin picture of a kind, mode and look, as drawn (the narrow ones
    // are drawn at 196 × 146). Null when the artwork is missing.
    static const QImage& SkinPicture(int nKind, bool bWide, Look look);

    int Kind() const { return m_nKind; }
    bool IsWide() const { return m_bWide; }
    const QString& Path() const { return m_strPath; }
    const QString& Text() const { return m_strText; }
    // The lines the text box showed at the last drawing.
    const std::vector<QString>& TextLines() const { return m_textLines; }
    float Angle() const { return m_fAngle; }
    Look CurrentLook() const { return m_nLook; }
    const QImage* CurrentPicture() const { return m_pCurrent; }
    // A picture is being decoded for this cell: it shows the wait image.
    bool IsWaiting() const { return m_bWaiting; }
    bool HasPicture() const { return !m_imgPicture.isNull(); }
    // The picture shown is the file's embedded preview; the decode still runs.
    bool IsPreliminary() const { return m_bPreliminary; }

    // Read and written by the panel.
    QRect m_rcPicture;  // where the skin picture was last drawn
    bool m_bSelected = false;
    bool m_bCopied = false;  // a text cell shows its text once on blue
    bool m_bLoaded = false;  // while false the cell shows the wait image

private:
    void ChooseSkinSet();
    void SetLook(Look look);
    void ReadText();
    void DrawText(QPainter& dc, const QRect& rcBox);
    void LayOutText(const QString& strHead, const QFont& font, int nWidth, int nMaxLines,
                    qsizetype nLineChars);
    void DrawImage(QPainter& dc, const QRect& rcBox);
    void DrawWaitImage(QPainter& dc, const QRect& rcBox);
    void DrawTimeLabel(QPainter& dc, int x, int y, const QString& strTime);

    Look m_nLook = kLookNormal;
    const QImage* m_pCurrent = nullptr;  // shared, never owned
    QImage m_imgPicture;                 // image kind: the picture at box size
    QString m_strText;                   // text kind: the start of the file
    QString m_strPath;
    float m_fAngle = 0.0f;
    int m_nKind = 0;
    bool m_bWide = false;
    QTransform m_matRotate;  // turns the wait image about its box's centre
    CPictureLoader* m_pLoader = nullptr;
    bool m_bWaiting = false;
    bool m_bPreliminary = false;

    // The text broken into the lines the box shows, for one font and box.
    std::vector<QString> m_textLines;
    QFont m_textFont;
    QSize m_textBox;
    bool m_bTextLaidOut = false;
};
