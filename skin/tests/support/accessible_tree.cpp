/*
 * Walks the accessibility tree under a root interface depth first and collects each node's role,
 * name and interface. While walking, it checks that every child points back to its parent and to
 * its own index. FindAccessible searches that flattened list. AccessibleEventLog installs the
 * accessibility event watcher for its lifetime and records the type and name of each event it
 * sees.
 */
#include "accessible_tree.h"

#include <QWidget>
#include <gtest/gtest.h>

#include "skin/accessibility.h"

namespace skintest {

std::vector<AccessibleNode> WalkAccessible(QAccessibleInterface* root) {
    std::vector<AccessibleNode> nodes;
    if (root == nullptr) return nodes;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child == nullptr) continue;
        const QString name = child->text(QAccessible::Name);
        // A node whose parent or index disagrees is still collected: the failure is reported,
        // tagged with the node's name, and the walk goes on.
        EXPECT_EQ(child->parent(), root) << name.toStdString();
        EXPECT_EQ(root->indexOfChild(child), i) << name.toStdString();
        nodes.push_back({child->role(), name, child});
        // Each child is followed at once by its own subtree, so the order is child 0, its
        // descendants, then child 1.
        for (AccessibleNode& below : WalkAccessible(child)) nodes.push_back(below);
    }
    return nodes;
}

QAccessibleInterface* FindAccessible(QWidget* window, QAccessible::Role role, const QString& name) {
    for (const AccessibleNode& node : WalkAccessible(QAccessible::queryAccessibleInterface(window)))
        if (node.role == role && node.strName == name) return node.iface;
    return nullptr;
}

AccessibleEventLog::AccessibleEventLog() {
    SetAccessibleEventWatcher([this](QAccessibleEvent* event) {
        QAccessibleInterface* iface = event->accessibleInterface();
        m_events.emplace_back(event->type(),
                              iface != nullptr ? iface->text(QAccessible::Name) : QString());
    });
}

AccessibleEventLog::~AccessibleEventLog() { SetAccessibleEventWatcher({}); }

QStringList AccessibleEventLog::NamesOf(QAccessible::Event type) const {
    QStringList names;
    for (const auto& [t, name] : m_events)
        if (t == type) names << name;
    return names;
}

}  // namespace skintest
