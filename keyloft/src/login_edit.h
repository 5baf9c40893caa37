// CLoginEdit: a field of the login window. Like COwnEdit it never paints
// itself; it draws what the field displays (bullets for a password, never
// the typed text) in dark ink on the light field frame, vertically centred
// in its rectangle, scrolled so the caret stays in view.
#pragma once

#include <skin/controls.h>

class CLoginEdit : public COwnEdit {
    Q_OBJECT

public:
    static constexpr QRgb kText = 0xFF344152;
    static constexpr QRgb kSelection = 0x50D94747;
    static constexpr QRgb kCaret = 0xFF344152;
    static constexpr int kPointSize = 11;

    CLoginEdit(int nId, QWidget* parent, bool bPassword);

    // The text as drawn: the mask for a password field.
    QString DrawnText() const { return displayText(); }
    // How far the text is moved left so the caret stays inside the field.
    qreal ScrollOffset(const QPaintDevice* device) const;
    // The caret shows while the field has its window's focus and takes input.
    bool ShowsCaret() const;

    void DrawInto(QPainter& dc, int x, int y) const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
