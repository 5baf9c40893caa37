// Reading what a screen reader reads, in process: the accessibility tree under
// a window, and the events raised while a test looks.
#pragma once

#include <utility>
#include <vector>

#include <QAccessible>
#include <QStringList>

class QWidget;

namespace skintest {

struct AccessibleNode {
    QAccessible::Role role;
    QString strName;
    QAccessibleInterface* iface;
};

// Every interface under root, depth first; each child must name root its parent.
std::vector<AccessibleNode> WalkAccessible(QAccessibleInterface* root);
// The first interface under the window with this role and name; null if none.
QAccessibleInterface* FindAccessible(QWidget* window, QAccessible::Role role, const QString& name);

// While it lives, every event the skinned windows raise is logged.
class AccessibleEventLog {
public:
    AccessibleEventLog();
    ~AccessibleEventLog();
    AccessibleEventLog(const AccessibleEventLog&) = delete;
    AccessibleEventLog& operator=(const AccessibleEventLog&) = delete;

    // The names of what raised events of this type, in order.
    QStringList NamesOf(QAccessible::Event type) const;
    void Clear() { m_events.clear(); }

private:
    std::vector<std::pair<QAccessible::Event, QString>> m_events;
};

}  // namespace skintest
