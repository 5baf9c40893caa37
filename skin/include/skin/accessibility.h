// What assistive technology (AT-SPI on Linux) reads of the skinned windows.
// The skinned controls get their interfaces here, once for every window;
// what a window draws instead of widgets (the panel's cards, a viewer's
// picture, the overlay scroll bar) it describes as parts, listed after its
// widget children.
#pragma once

#include <functional>
#include <vector>

#include <QAccessible>
#include <QRect>
#include <QString>

class CSkinScrollBar;
class QWidget;

// Installs the interfaces of CTransButton, COwnEdit and COwnStatic. Safe to
// call again; the controls' constructors call it.
void InstallSkinAccessibility();

// One drawn part of a window as a screen reader sees it.
struct AccessiblePart {
    QAccessible::Role role = QAccessible::StaticText;
    QString strName;
    QString strDescription;
    QAccessible::State state;
    QRect rect;  // in the owner's coordinates
    // Scroll bars and sliders.
    bool bHasValue = false;
    double dValue = 0;
    double dMinimum = 0;
    double dMaximum = 0;
};

// Asked whenever a screen reader looks: the parts as they are now.
using AccessiblePartsSource = std::function<std::vector<AccessiblePart>()>;

// Gives the owner the role (and the parts) it is read with. Call before the
// owner's interface is first asked for.
void SetAccessibleParts(QWidget* owner, QAccessible::Role role, AccessiblePartsSource source = {});

// The interface of the owner's part `nPart` (null when there is none now), to
// raise events about it.
QAccessibleInterface* AccessiblePartInterface(QWidget* owner, int nPart);

// Raises an event for screen readers. Offscreen the platform reports none, so
// tests watch them here; null stops watching.
void RaiseAccessibleEvent(QAccessibleEvent* event);
using AccessibleEventWatcher = std::function<void(QAccessibleEvent* event)>;
void SetAccessibleEventWatcher(AccessibleEventWatcher watcher);

// The overlay scroll bar as a part: its value is the first line shown.
AccessiblePart ScrollBarPart(const CSkinScrollBar& bar, const QString& strName = {});
