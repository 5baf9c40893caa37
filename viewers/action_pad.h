// CActionPad: what both action pads share. A small layered strip of round
// buttons shown beside an item in the panel or beside the viewer showing
// it; it fades in and out, stays on top, hides itself when another window
// is activated or the wheel turns over it (shown for the panel), or about
// five seconds after the pointer left it and the viewer (shown beside a
// viewer).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <QTimer>

#include <skin/controls.h>
#include <skin/render.h>
#include <skin/window_drag.h>
#include <skin/window_timers.h>

#include "viewer_host.h"

// Asks the user for a folder; the chosen folder's path, empty when cancelled.
using FolderChooser = std::function<QString(QWidget* pOwner, const QString& strTitle)>;

class CActionPad : public LayeredWindow, public _GDIplusWindow {
    Q_OBJECT

public:
    static constexpr int IDT_PAD = 1532;  // 200 ms
    static constexpr int kTickMs = 200;
    // Ticks outside the pad after which a pad beside a viewer goes.
    static constexpr int kIdleTicks = 24;
    static constexpr int IDC_DELETE = 1013;
    static constexpr int IDC_COPY = 1014;
    static constexpr int IDC_EXPORT = 1016;
    // The folder chooser's title, as the pads have always shown it.
    static inline const QString kChooserTitle = QStringLiteral("Broswer");

    // pPanel: the item panel the items belong to (not owned). chooseFolder:
    // the export's folder chooser; empty for the desktop's own.
    CActionPad(QWidget* parent, IPadHost* pPanel, unsigned nBackground, FolderChooser chooseFolder);

    void ShowPad(bool bShow, bool bFromPanel);

    // One tick of timer 1532 with the pointer at ptCursor (screen).
    void OnIdleTick(const QPoint& ptCursor);
    void ResetIdleCount() { m_nIdleTicks = 0; }

    void DrawControls(QPainter& dc, int cx, int cy) override;
    QWidget* GetHwnd() override { return this; }

    bool IsShown() const { return m_bShown; }
    bool IsFromPanel() const { return m_bFromPanel; }
    // Timer 1532 runs only while the pad is shown beside a viewer.
    bool IsIdleTimerRunning() const { return m_timer.isActive(); }
    int IdleTicks() const { return m_nIdleTicks; }
    GdiPlug& Painter() { return m_plug; }
    // The percentages the last fade rendered, in order.
    const std::vector<int>& LastFade() const { return m_vecLastFade; }
    CTransButton* Button(int nId) const;

    // The buttons' commands, also called by tests.
    virtual void OnDelete() = 0;
    virtual void OnExport() = 0;

protected:
    // Adds a button at its place with its three pictures and tooltip.
    CTransButton* AddButton(int nId, unsigned normal, unsigned hover, unsigned pressed, int nTip,
                            const QPoint& at);
    // Hides the pad, then exports the items, each named by its position and
    // id, in order, after one folder choice (none when it was cancelled).
    // The items are taken by value when Export is pressed: while the chooser
    // is open a viewer may refill the pad for its own item.
    void ExportItems(std::vector<std::pair<int, std::int64_t>> items);

    void OnInvalidate() override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    GdiPlug m_plug;
    IPadHost* m_pPanel;

private:
    void Fade(bool bShow);

    FolderChooser m_fnChooseFolder;
    std::vector<CTransButton*> m_buttons;
    bool m_bShown = false;
    bool m_bFromPanel = true;
    int m_nIdleTicks = 0;
    int m_nPercent = 0;
    std::vector<int> m_vecLastFade;
    QTimer m_timer;
    CShownTimer m_timerWhenShown;
    CWindowDrag m_drag;
};
