// Skinned controls that live inside skinned windows: the owner draws them
// into its own picture (CTransButton, COwnEdit, COwnStatic); CTransEdit
// paints its text over the parent's texture.
#pragma once

#include <array>
#include <memory>

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTransform>

#include "skin/render.h"

class QMenu;

inline constexpr unsigned IDC_BUTTON_CURSOR = 129;

// A cursor from the artwork (":/cur/<id>.png" with its hot spot), or the
// fallback shape when the picture is missing.
QCursor LoadCursorResource(unsigned id, Qt::CursorShape fallback = Qt::ArrowCursor);
// The shared pointer shown over skinned buttons (cursor resource 129),
// loaded once.
const QCursor& ButtonCursor();

// The tooltip of a skinned button: a light gradient card with a thin border.
class CSkinTip : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb kFill = 0xFFFFFFFF;          // RGB(255, 255, 255)
    static constexpr QRgb kGradientFill = 0xFFE4E4F0;  // RGB(228, 228, 240)
    static constexpr QRgb kText = 0xFF3D5350;          // RGB(61, 83, 80)
    static constexpr QRgb kBorder = 0xFF9095A8;        // RGB(144, 149, 168)
    static constexpr int kMaxWidth = 200;

    explicit CSkinTip(QWidget* owner);
    void SetText(const QString& text);
    const QString& Text() const { return m_strText; }
    void ShowAt(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strText;
};

class CTransButton : public QWidget {
    Q_OBJECT

public:
    enum { kNormal = 0, kHover = 1, kPressed = 2 };
    // What a screen reader is told the button is: a push button, a toggle
    // whose set B is its on state, a slider with the value its owner gives,
    // or one of a group of choices whose set B marks the chosen one.
    enum AccessibleKind { kAccessiblePush, kAccessibleToggle, kAccessibleSlider, kAccessibleRadio };
    static constexpr QRgb kDefaultCaptionColor = 0xFDFDFDFD;
    static constexpr int kTipDelayMs = 400;

    CTransButton(int nId, QWidget* parent, const QString& windowText = {});

    int GetDlgCtrlID() const { return m_nId; }

    // Caption before the first line break, tooltip after it.
    void SetWindowText(const QString& text);
    const QString& Caption() const { return m_strCaption; }
    const QString& Tip() const { return m_strTip; }
    void SetTipText(const QString& tip);

    // Fills one set's three looks from PNG resources (an id of 0 leaves the
    // look empty); with set A the button takes the normal picture's size.
    // Then recomputes the shown look.
    bool LoadImages(unsigned normal, unsigned hover, unsigned pressed, bool setB = false);
    // One look of one set from a picture in hand (a null image empties it).
    void SetImage(bool setB, int state, const QImage& image);

    void SetState(bool hover);
    void SetImageSet(bool useB);
    bool IsSetB() const { return m_bSetB; }

    // Before the button is first shown to assistive technology.
    void SetAccessibleKind(AccessibleKind kind) { m_nAccessibleKind = kind; }
    AccessibleKind GetAccessibleKind() const { return m_nAccessibleKind; }
    // A slider's value and maximum; a change is announced.
    void SetAccessibleValue(double dValue, double dMaximum);
    double AccessibleValue() const { return m_dAccessibleValue; }
    double AccessibleMaximum() const { return m_dAccessibleMaximum; }

    void SetCaptionColor(QRgb argb);
    void SetCaptionColor(int state, QRgb argb);
    void SetAngle(int degrees) { m_nAngle = degrees; }
    int Angle() const { return m_nAngle; }

    // Lets Tab reach the button; Enter, Return or Space then press it. A
    // dotted ring shows the focus when the keyboard brought it there.
    void SetKeyboardFocusable(bool bFocusable);
    bool IsFocusRingShown() const { return m_bKeyboardFocus && hasFocus(); }
    // A mid blue: it shows on the light header and on the dark recording cards.
    static constexpr QRgb kFocusRingColor = 0xFF2F80E0;

    void DrawInto(QPainter& dc, int x, int y) const;

    // The turn used for a picture of w × h drawn at (x, y).
    static QPointF TurnCentre(float x, float y, int w, int h);
    static QTransform TurnTransform(int degrees, float x, float y, int w, int h);

    int State() const { return m_nState; }
    bool IsHover() const { return m_bHover; }
    bool IsPressed() const { return m_bPressed; }
    const QImage* CurrentImage() const { return m_pImage; }
    const QImage* Image(bool setB, int state) const;
    CSkinTip& ToolTip() { return m_tooltip; }

signals:
    // The click: exactly one per completed press and release on the button.
    void command(int nId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    using ImageSet = std::array<std::unique_ptr<QImage>, 3>;
    ImageSet& Set(bool setB) { return setB ? m_setB : m_setA; }
    const ImageSet& CurrentSet() const { return m_bSetB ? m_setB : m_setA; }
    void ShowTip();

    int m_nId;
    ImageSet m_setA;
    ImageSet m_setB;
    bool m_bSetB = false;
    const QImage* m_pImage = nullptr;
    int m_nState = kNormal;
    bool m_bHover = false;
    bool m_bPressed = false;
    QString m_strCaption;
    QString m_strTip;
    std::array<QRgb, 3> m_clrCaption{kDefaultCaptionColor, kDefaultCaptionColor,
                                     kDefaultCaptionColor};
    CSkinTip m_tooltip;
    QTimer m_tipTimer;
    int m_nAngle = 0;
    AccessibleKind m_nAccessibleKind = kAccessiblePush;
    double m_dAccessibleValue = 0;
    double m_dAccessibleMaximum = 0;
    bool m_bKeyboardFocus = false;
};

// A read-only multi-line text box whose background is cut from the parent's
// picture, so the text looks printed on the parent's texture.
class CTransEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int IDR_EDIT_MENU = 294;
    static constexpr int ID_EDIT_COPY = 0xE122;
    static constexpr int ID_EDIT_SELECT_ALL = 0xE12A;

    CTransEdit(int nId, QWidget* parent);
    int GetDlgCtrlID() const { return m_nId; }

    // The parent's picture, in the parent's coordinates; not owned.
    void SetBackground(const QImage* background);
    void SetMenuTexts(const QString& copy, const QString& selectAll);
    void OnMenuCommand(int command);
    QMenu* Menu();

    void DrawInto(QPainter& dc, int x, int y);

signals:
    // The overlay scroll bar beside the text must be drawn again.
    void scrollBarDirty();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int m_nId;
    const QImage* m_pBackground = nullptr;
    QMenu* m_menu = nullptr;
    QString m_strCopy = QStringLiteral("Copy");
    QString m_strSelectAll = QStringLiteral("Select All");
    int m_nFirstLine = 0;
};

// A single-line editable field that never paints itself: the owner draws
// its text, selection and caret into its own picture.
class COwnEdit : public QLineEdit {
    Q_OBJECT

public:
    static constexpr QRgb kSelection = 0x500000FF;
    static constexpr QRgb kText = 0xFEFFFFFF;
    static constexpr QRgb kCaret = 0xFEBBBBBB;

    COwnEdit(int nId, QWidget* parent);
    int GetDlgCtrlID() const { return m_nId; }
    // The text's colour (kText unless set): a field on a light surface needs ink.
    void SetTextColor(QRgb argb) { m_clrText = argb; }

    QFont DrawFont(const QPaintDevice* device) const;
    // The selection's highlight when drawn at (x, y); empty without selection.
    QRectF SelectionRect(const QPaintDevice* device, int x, int y) const;
    // Draws the text inside the field's own width, scrolled so that the caret
    // stays in view.
    void DrawInto(QPainter& dc, int x, int y) const;

    // How far the text is scrolled to the left, as last drawn.
    qreal ScrollOffset() const { return m_dScroll; }
    // The scroll that keeps the caret (at caretX in the whole text) inside a
    // field `fieldWidth` wide, moving as little as possible from `previous`,
    // and leaves no room after the text's end while it is wider than the field.
    static qreal ScrollFor(qreal textWidth, qreal caretX, qreal fieldWidth, qreal previous);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_nId;
    QRgb m_clrText = kText;
    // Kept between draws, as a line edit keeps its scroll.
    mutable qreal m_dScroll = 0;
};

// A label that never paints itself: the owner draws its text.
class COwnStatic : public QLabel {
    Q_OBJECT

public:
    static constexpr QRgb kText = 0xFDFFFFFF;
    static constexpr int kPointSize = 9;

    COwnStatic(int nId, QWidget* parent, const QString& text = {});
    int GetDlgCtrlID() const { return m_nId; }

    QFont DrawFont() const;
    void DrawInto(QPainter& dc, int x, int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nId;
};

// Draws a control into its parent's picture at its place in the parent,
// if the control is shown (composing a window that is not on screen yet
// still includes the controls it will show).
template <class Control>
void DrawIfVisible(Control& control, QPainter& dc) {
    QWidget* parent = control.parentWidget();
    const bool shown = parent != nullptr ? control.isVisibleTo(parent) : control.isVisible();
    if (!shown) return;
    const QPoint at = control.pos();
    control.DrawInto(dc, at.x(), at.y());
}
