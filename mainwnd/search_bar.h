// CSearchBar: the search field and the four kind filters that stand under
// the main window's header while a search is open. The main window draws
// them into its picture (DrawInto) and passes what is typed and chosen on
// to the panel; the bar itself knows nothing of the captures.
#pragma once

#include <array>

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include "capture_matcher.h"

class COwnEdit;
class CTransButton;
class QPainter;
class QWidget;

class CSearchBar : public QObject {
    Q_OBJECT

public:
    static constexpr int IDC_SEARCH = 1030;
    // The filters' ids, in the order all, text, pictures, recordings.
    static constexpr int IDC_FILTER_FIRST = 1031;
    static constexpr unsigned kFieldPicture = 335;
    // Each filter has three pictures from here: normal, hover, chosen.
    static constexpr unsigned kFilterPictures = 336;
    // The field picture's ends, drawn unstretched (the left one holds the
    // magnifier); one column from its middle fills the space between.
    static constexpr int kFieldLeftEnd = 20;
    static constexpr int kFieldRightEnd = 10;
    static constexpr int kTextLeft = 22;
    static constexpr int kFilterSize = 24;
    static constexpr int kFilterGap = 2;
    // In the wide window the field does not run across the whole bar.
    static constexpr int kMaxFieldWidth = 320;

    // The controls are made hidden, as children of pOwner.
    explicit CSearchBar(QWidget* pOwner);

    // Shows the bar with the field focused and strTyped added to its text.
    void Open(const QString& strTyped = {});
    // Hides the bar, empties the field and goes back to every kind.
    void Close();
    bool IsOpen() const { return m_bOpen; }
    CaptureKindFilter Kind() const { return m_kind; }
    void SetKind(CaptureKindFilter kind);

    // Places the controls in the bar rectangle rcBar (owner coordinates).
    void SetGeometry(const QRect& rcBar);
    QRect FieldRect() const { return m_rcField; }
    void DrawInto(QPainter& dc) const;

    COwnEdit& Field() const { return *m_pField; }
    CTransButton* FilterButton(CaptureKindFilter kind) const;

signals:
    void opened();
    void closed();
    void queryChanged(const QString& strQuery);
    void kindChanged(CaptureKindFilter kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTextChanged(const QString& strText);

    QWidget* m_pOwner;
    COwnEdit* m_pField;
    std::array<CTransButton*, 4> m_filters{};
    QImage m_imgField;
    QRect m_rcField;
    CaptureKindFilter m_kind = CaptureKindFilter::kAll;
    bool m_bOpen = false;
};
