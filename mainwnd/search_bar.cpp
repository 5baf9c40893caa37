/*
 * Runs the search row under the header: an owned line edit and one filter button per capture kind,
 * all children of the owner window but painted by DrawInto into the owner's picture. Open shows
 * them and focuses the field. Typing emits queryChanged and a filter click emits kindChanged.
 * Escape or emptying the field closes the bar, which resets the kind to All and emits closed.
 * SetGeometry places the field and buttons, and DrawInto draws them where it put them.
 */
#include "search_bar.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>

#include <skin/controls.h>
#include <skin/render.h>
#include <uikit/ui_strings.h>

namespace {

// kKinds, kFilterNames and m_filters are indexed alike: button i filters by kKinds[i] and is named
// by kFilterNames[i]. Index 0, All, is the chosen filter at start and after closing.
constexpr CaptureKindFilter kKinds[] = {CaptureKindFilter::kAll, CaptureKindFilter::kText,
                                        CaptureKindFilter::kPictures,
                                        CaptureKindFilter::kRecordings};
constexpr int kFilterNames[] = {IDS_FILTER_ALL, IDS_FILTER_TEXT, IDS_FILTER_PICTURES,
                                IDS_FILTER_RECORDINGS};
QImage FieldPicture() {
    QImage image;
    LoadPngResource(CSearchBar::kFieldPicture, QString::fromLatin1(kResPng), &image);
    return image;
}

// The field's ink and its placeholder's, as the header's glyphs.
constexpr QRgb kInk = 0xFF344152;
constexpr QRgb kInkSoft = 0xFF6B7889;

}  // namespace

CSearchBar::CSearchBar(QWidget* pOwner)
    : QObject(pOwner),
      m_pOwner(pOwner),
      m_pField(new COwnEdit(IDC_SEARCH, pOwner)),
      m_imgField(FieldPicture()) {
    m_pField->SetTextColor(kInk);
    m_pField->setAccessibleName(UiString(IDS_SEARCH));
    m_pField->setPlaceholderText(UiString(IDS_SEARCH));
    m_pField->installEventFilter(this);
    m_pField->hide();
    connect(m_pField, &QLineEdit::textChanged, this, &CSearchBar::OnTextChanged);
    for (size_t i = 0; i < m_filters.size(); ++i) {
        auto* button = new CTransButton(IDC_FILTER_FIRST + static_cast<int>(i), pOwner);
        // Before the name: naming it already makes its accessible interface.
        button->SetAccessibleKind(CTransButton::kAccessibleRadio);
        // Each button takes three consecutive pictures (normal, hover, pressed) after
        // kFilterPictures, so button 2 takes kFilterPictures+6 to +8. The second set, chosen by
        // SetImageSet(true), marks the chosen filter.
        const unsigned first = kFilterPictures + 3 * static_cast<unsigned>(i);
        button->LoadImages(first, first + 1, first + 2);
        // The chosen filter wears its chosen look whatever the mouse does.
        button->LoadImages(first + 2, first + 2, first + 2, true);
        button->SetTipText(UiString(kFilterNames[i]));
        button->setAccessibleName(UiString(kFilterNames[i]));
        button->SetImageSet(i == 0);
        button->hide();
        // i is captured by value, so each button sets its own kind.
        connect(button, &CTransButton::command, this, [this, i](int) {
            SetKind(kKinds[i]);
            // The click took the focus to the window: typing and Escape go on in the field.
            m_pField->setFocus(Qt::OtherFocusReason);
        });
        m_filters[i] = button;
    }
}

CTransButton* CSearchBar::FilterButton(CaptureKindFilter kind) const {
    for (size_t i = 0; i < m_filters.size(); ++i)
        if (kKinds[i] == kind) return m_filters[i];
    return nullptr;
}

void CSearchBar::Open(const QString& strTyped) {
    // Opening an already open bar only refocuses and adds the typed text, so opened is emitted
    // once per opening.
    if (!m_bOpen) {
        m_bOpen = true;
        m_pField->show();
        for (CTransButton* button : m_filters) button->show();
        emit opened();
    }
    m_pField->setFocus(Qt::ShortcutFocusReason);
    // Inserting changes the text, so the first typed character already reaches listeners through
    // OnTextChanged as queryChanged.
    if (!strTyped.isEmpty()) m_pField->insert(strTyped);
    InvalidateOwner(m_pField);
}

void CSearchBar::Close() {
    if (!m_bOpen) return;
    m_bOpen = false;
    {
        // Emptying the field is part of closing, not a second close.
        const QSignalBlocker blocker(m_pField);
        m_pField->clear();
    }
    // The kind goes back to All without kindChanged; listeners learn of the reset from closed.
    m_kind = CaptureKindFilter::kAll;
    for (size_t i = 0; i < m_filters.size(); ++i) m_filters[i]->SetImageSet(i == 0);
    m_pField->hide();
    for (CTransButton* button : m_filters) button->hide();
    emit closed();
}

void CSearchBar::SetKind(CaptureKindFilter kind) {
    // Clicking the already chosen filter neither repaints nor signals.
    if (kind == m_kind) return;
    m_kind = kind;
    for (size_t i = 0; i < m_filters.size(); ++i) m_filters[i]->SetImageSet(kKinds[i] == kind);
    InvalidateOwner(m_pField);
    emit kindChanged(kind);
}

void CSearchBar::OnTextChanged(const QString& strText) {
    if (!m_bOpen) return;
    // Clearing the field ends the search, as Escape does.
    if (strText.isEmpty()) {
        Close();
        return;
    }
    emit queryChanged(strText);
}

void CSearchBar::SetGeometry(const QRect& rcBar) {
    // The field gets what the bar's width leaves after four filters, the three gaps between them
    // and two gaps before them, held between the two end caps' width and kMaxFieldWidth.
    const int filters = 4 * kFilterSize + 3 * kFilterGap;
    const int fieldWidth = std::clamp(rcBar.width() - filters - 2 * kFilterGap,
                                      kFieldLeftEnd + kFieldRightEnd, kMaxFieldWidth);
    // The field and the filters share kFilterSize as height and are centred vertically in the bar.
    const int top = rcBar.top() + (rcBar.height() - kFilterSize) / 2;
    m_rcField = QRect(rcBar.left(), top, fieldWidth, kFilterSize);
    // The edit sits inside the drawn frame: kTextLeft in from the left, 6 from the right, 4 from
    // top and bottom.
    m_pField->setGeometry(m_rcField.adjusted(kTextLeft, 4, -6, -4));
    int x = m_rcField.right() + 1 + 2 * kFilterGap;
    for (CTransButton* button : m_filters) {
        button->move(x, top);
        x += kFilterSize + kFilterGap;
    }
}

void CSearchBar::DrawInto(QPainter& dc) const {
    if (!m_bOpen) return;
    const QRect& rc = m_rcField;
    if (!m_imgField.isNull()) {
        const int w = m_imgField.width();
        const int h = m_imgField.height();
        // The picture is drawn in three slices: its left cap, its one-pixel middle column
        // stretched across the field, and its right cap, all at the picture's own height.
        dc.drawImage(QRect(rc.left(), rc.top(), kFieldLeftEnd, h), m_imgField,
                     QRect(0, 0, kFieldLeftEnd, h));
        dc.drawImage(QRect(rc.left() + kFieldLeftEnd, rc.top(),
                           rc.width() - kFieldLeftEnd - kFieldRightEnd, h),
                     m_imgField, QRect(w / 2, 0, 1, h));
        dc.drawImage(QRect(rc.right() + 1 - kFieldRightEnd, rc.top(), kFieldRightEnd, h),
                     m_imgField, QRect(w - kFieldRightEnd, 0, kFieldRightEnd, h));
    }
    const QRect text = m_pField->geometry();
    // The placeholder is drawn here in the softer ink because the field is painted through its own
    // DrawInto into this picture.
    if (m_pField->text().isEmpty()) {
        dc.save();
        dc.setFont(m_pField->DrawFont(dc.device()));
        dc.setPen(QColor::fromRgba(kInkSoft));
        dc.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    m_pField->placeholderText());
        dc.restore();
    }
    m_pField->DrawInto(dc, text.x(), text.y());
    for (CTransButton* button : m_filters) DrawIfVisible(*button, dc);
}

bool CSearchBar::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the field closes the bar and is consumed; every other event goes on as usual.
    if (watched == m_pField && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
