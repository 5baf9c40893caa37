#include "accessible_tree.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace skintest {

namespace {

AccessibleEventLog* g_pLog = nullptr;

}  // namespace

std::vector<AccessibleNode> WalkAccessible(QAccessibleInterface* root) {
    std::vector<AccessibleNode> nodes;
    if (root == nullptr) return nodes;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child == nullptr) continue;
        const QString name = child->text(QAccessible::Name);
        EXPECT_EQ(child->parent(), root) << name.toStdString();
        EXPECT_EQ(root->indexOfChild(child), i) << name.toStdString();
        nodes.push_back({child->role(), name, child});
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
    g_pLog = this;
    QAccessible::setActive(true);
    m_previous = QAccessible::installUpdateHandler(&Record);
}

AccessibleEventLog::~AccessibleEventLog() {
    QAccessible::installUpdateHandler(m_previous);
    QAccessible::setActive(false);
    g_pLog = nullptr;
}

QStringList AccessibleEventLog::NamesOf(QAccessible::Event type) const {
    QStringList names;
    for (const auto& [t, name] : m_events)
        if (t == type) names << name;
    return names;
}

void AccessibleEventLog::Record(QAccessibleEvent* event) {
    if (g_pLog == nullptr) return;
    QAccessibleInterface* iface = event->accessibleInterface();
    g_pLog->m_events.emplace_back(event->type(),
                                  iface != nullptr ? iface->text(QAccessible::Name) : QString());
}

}  // namespace skintest
