// The audio player's arithmetic: where its controls stand on the 525-pixel
// panel, the time texts, the progress groove and what a knob drag seeks to.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class CRecPlayerLayout {
public:
    static constexpr int kGroove = 430;   // the knob's travel, pixels
    static constexpr int kKnobLeft = 36;  // the knob's x at the start
    static constexpr int kKnobTop = 60;
    static constexpr int kDragOrigin = 42;    // the pointer's x that seeks to 0
    static constexpr QPoint kFillAt{46, 64};  // the progress fill's top-left

    // Whole seconds of a time read from the engine: cut toward zero, never
    // negative, and within an int.
    static int WholeSeconds(double dSeconds);
    // "mm:ss" below an hour, "hh:mm:ss" from an hour on; negative counts as 0.
    static QString TimeText(int nSeconds);
    // Width of the filled groove: whole percent of the duration, then pixels;
    // 0 while the duration is unknown, never past the groove.
    static int ProgressX(double dPosition, double dDuration);
    static QPoint KnobPos(int nProgressX) { return {kKnobLeft + nProgressX, kKnobTop}; }
    // The position a knob dragged to x (player coordinates) seeks to, in
    // seconds; not clamped.
    static double DragSeconds(int x, double dDuration);

    // The controls' places on a panel `nWidth` wide.
    static QPoint PlayPausePos(int nWidth) { return {nWidth / 2 - 52, 95}; }
    static QPoint StopPos(int nWidth) { return {nWidth / 2 + 17, 95}; }
    static QPoint ClosePos(int nWidth) { return {nWidth - 52, 7}; }
    static QRect TitleRect() { return {55, 24, 400, 20}; }
    static QRect ElapsedRect() { return {45, 84, 70, 18}; }
    static QRect TotalRect(int nWidth) { return {nWidth - 80, 84, 70, 18}; }
};
