/*
 * Gives screen readers a view of skinned windows, which draw scroll bars and similar parts
 * themselves rather than as child widgets. A widget registers with SetAccessibleParts, giving a
 * role and a callback that lists its parts. The factory, installed once, then answers Qt's queries
 * for that widget with CPartsOwnerAccessible, which lists the real widget children first and then
 * one CPartAccessible per part. A part interface holds only its owner and its index and calls the
 * callback again on every query, so what it reports follows the current drawing. CTransButton gets
 * an interface of its own.
 */
#include <mutex>
#include <optional>
#include <unordered_map>

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "skin/accessibility.h"
#include "skin/controls.h"
#include "skin/scrollbar.h"

namespace {

// Registration for one widget: the role its interface takes and the callback that lists its parts
// at the moment of asking.
struct PartsOwner {
    QAccessible::Role role = QAccessible::Client;
    AccessiblePartsSource source;
};

// Window thread only, as every skinned window.
std::unordered_map<const QObject*, PartsOwner>& Owners() {
    // An entry is erased when its widget is destroyed, so a key never outlives its widget.
    static std::unordered_map<const QObject*, PartsOwner> owners;
    return owners;
}

// Optional callback that sees each event passed to RaiseAccessibleEvent before Qt does. It stays
// empty until SetAccessibleEventWatcher sets one.
AccessibleEventWatcher& Watcher() {
    static AccessibleEventWatcher watcher;
    return watcher;
}

// Null for a widget that never registered or whose entry was erased on destruction.
const PartsOwner* OwnerOf(const QObject* object) {
    const auto found = Owners().find(object);
    return found == Owners().end() ? nullptr : &found->second;
}

// Stands for one drawn part through a guarded owner pointer and an index, not a copy of the part.
// It reads as invalid once the owner is gone or the list no longer reaches its index.
class CPartAccessible : public QAccessibleInterface, public QAccessibleValueInterface {
public:
    CPartAccessible(QWidget* owner, int nPart) : m_owner(owner), m_nPart(nPart) {}

    bool isValid() const override { return Part().has_value(); }
    // No QObject stands behind a drawn part.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_owner ? m_owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return m_owner ? QAccessible::queryAccessibleInterface(m_owner.data()) : nullptr;
    }
    // Parts are leaves with no children of their own.
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const auto part = Part();
        if (!part) return {};
        if (t == QAccessible::Name) return part->strName;
        if (t == QAccessible::Description) return part->strDescription;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Part rectangles are in the owner's coordinates, while Qt expects screen coordinates. So the
    // top-left corner is mapped and the size is kept.
    QRect rect() const override {
        const auto part = Part();
        if (!part || !m_owner) return {};
        return QRect(m_owner->mapToGlobal(part->rect.topLeft()), part->rect.size());
    }
    QAccessible::Role role() const override {
        const auto part = Part();
        return part ? part->role : QAccessible::NoRole;
    }
    // A part whose index no longer exists reports invalid. A part of a hidden or destroyed owner
    // is reported invisible, whatever its own state says.
    QAccessible::State state() const override {
        const auto part = Part();
        QAccessible::State state;
        if (!part) {
            state.invalid = true;
            return state;
        }
        state = part->state;
        if (!m_owner || !m_owner->isVisible()) state.invisible = true;
        return state;
    }
    // The value interface is offered only for parts that carry a value, such as scroll bars.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            const auto part = Part();
            if (part && part->bHasValue) return static_cast<QAccessibleValueInterface*>(this);
        }
        return nullptr;
    }

    QVariant currentValue() const override { return PartValue(&AccessiblePart::dValue); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return PartValue(&AccessiblePart::dMaximum); }
    QVariant minimumValue() const override { return PartValue(&AccessiblePart::dMinimum); }
    QVariant minimumStepSize() const override { return 1.0; }

private:
    // Calls the owner's callback afresh and moves out the one entry, so every query on a part
    // builds the whole list once.
    std::optional<AccessiblePart> Part() const {
        if (!m_owner) return std::nullopt;
        const PartsOwner* owner = OwnerOf(m_owner.data());
        if (owner == nullptr || !owner->source) return std::nullopt;
        std::vector<AccessiblePart> parts = owner->source();
        if (m_nPart < 0 || m_nPart >= static_cast<int>(parts.size())) return std::nullopt;
        return std::move(parts[static_cast<size_t>(m_nPart)]);
    }
    // Reads one numeric field through a member pointer, giving an empty QVariant when the part is
    // gone.
    QVariant PartValue(double AccessiblePart::*field) const {
        const auto part = Part();
        return part ? QVariant((*part).*field) : QVariant();
    }

    QPointer<QWidget> m_owner;
    int m_nPart;
};

// A window or panel that draws parts of itself: its widget children first,
// then its parts.
class CPartsOwnerAccessible : public QAccessibleWidget {
public:
    CPartsOwnerAccessible(QWidget* owner, QAccessible::Role role)
        : QAccessibleWidget(owner, role) {}
    // The part interfaces are registered with Qt rather than held here, so they are deleted by id.
    // An id Qt has already dropped is skipped.
    ~CPartsOwnerAccessible() override {
        for (QAccessible::Id id : m_partIds)
            if (QAccessible::accessibleInterface(id) != nullptr)
                QAccessible::deleteAccessibleInterface(id);
    }

    // The part count comes from the callback each time, so parts appear and vanish as the owner's
    // drawing changes.
    int childCount() const override { return WidgetChildCount() + PartCount(); }
    QAccessibleInterface* child(int index) const override {
        const int widgets = WidgetChildCount();
        if (index < widgets) return QAccessibleWidget::child(index);
        return Part(index - widgets);
    }
    // A cached part whose index is now at or past the part count is no longer a child and gets -1.
    // With 3 widget children, part 1 sits at index 4.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < m_partIds.size(); ++i)
            if (QAccessible::accessibleInterface(m_partIds[i]) == child)
                return static_cast<int>(i) < PartCount() ? WidgetChildCount() + static_cast<int>(i)
                                                         : -1;
        return QAccessibleWidget::indexOfChild(child);
    }
    // Parts are searched from last to first, so the part drawn on top wins where rectangles
    // overlap. The widget lookup runs only when no part holds the point.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = PartCount() - 1; i >= 0; --i) {
            QAccessibleInterface* part = Part(i);
            if (part != nullptr && part->rect().contains(x, y)) return part;
        }
        return QAccessibleWidget::childAt(x, y);
    }

    // Creates the interfaces lazily, and for every lower index as well, so m_partIds[i] always
    // belongs to part i. Asking for part 2 first makes parts 0, 1 and 2.
    QAccessibleInterface* Part(int nPart) const {
        if (nPart < 0 || nPart >= PartCount()) return nullptr;
        while (static_cast<int>(m_partIds.size()) <= nPart) {
            auto* part = new CPartAccessible(widget(), static_cast<int>(m_partIds.size()));
            m_partIds.push_back(QAccessible::registerAccessibleInterface(part));
        }
        return QAccessible::accessibleInterface(m_partIds[static_cast<size_t>(nPart)]);
    }

private:
    int WidgetChildCount() const { return QAccessibleWidget::childCount(); }
    int PartCount() const {
        const PartsOwner* owner = OwnerOf(widget());
        return owner != nullptr && owner->source ? static_cast<int>(owner->source().size()) : 0;
    }

    // Made as screen readers ask, kept while the owner lives.
    mutable std::vector<QAccessible::Id> m_partIds;
};

// Gives a CTransButton a role from its accessible kind and a press action that emits the same
// command as a click. A slider-kind button also gets a value interface.
class CTransButtonAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CTransButtonAccessible(CTransButton* button)
        : QAccessibleWidget(button, RoleOf(button->GetAccessibleKind())) {}

    static QAccessible::Role RoleOf(CTransButton::AccessibleKind kind) {
        switch (kind) {
            case CTransButton::kAccessibleSlider:
                return QAccessible::Slider;
            case CTransButton::kAccessibleRadio:
                return QAccessible::RadioButton;
            default:
                return QAccessible::Button;
        }
    }

    CTransButton* Button() const { return static_cast<CTransButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        // A captioned button is read by what it shows, its tip after it; a
        // picture button by its tip.
        if (t == QAccessible::Name) {
            if (!Button()->accessibleName().isEmpty()) return Button()->accessibleName();
            if (!Button()->Caption().isEmpty()) return Button()->Caption();
            return Button()->Tip();
        }
        // The tip becomes the description only when the caption supplied the name, so a
        // picture-only button does not read its tip twice.
        if (t == QAccessible::Description && Button()->accessibleDescription().isEmpty() &&
            !Button()->Caption().isEmpty())
            return Button()->Tip();
        return QAccessibleWidget::text(t);
    }
    // Pressed follows the button's press flag. For toggle and radio kinds, checked reports whether
    // the B image set is in use.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = Button()->IsPressed();
        if (Button()->GetAccessibleKind() == CTransButton::kAccessibleToggle ||
            Button()->GetAccessibleKind() == CTransButton::kAccessibleRadio) {
            state.checkable = true;
            state.checked = Button()->IsSetB();
        }
        return state;
    }
    // A slider has no press action and is read by its value instead.
    QStringList actionNames() const override {
        if (Button()->GetAccessibleKind() == CTransButton::kAccessibleSlider) return {};
        return {pressAction()};
    }
    // Does nothing on a disabled button. Otherwise it emits command with the button's id, as a
    // click would.
    void doAction(const QString& name) override {
        if (name == pressAction() && Button()->isEnabled())
            emit Button()->command(Button()->GetDlgCtrlID());
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface &&
            Button()->GetAccessibleKind() == CTransButton::kAccessibleSlider)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return Button()->AccessibleValue(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Button()->AccessibleMaximum(); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 1.0; }
};

// Qt asks this for every object that needs an interface, and returning null leaves the answer to
// Qt's other factories. Buttons are tested first, so a CTransButton always gets the button
// interface, even if it also registered parts.
QAccessibleInterface* SkinFactory(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    if (auto* button = qobject_cast<CTransButton*>(object))
        return new CTransButtonAccessible(button);
    if (const PartsOwner* owner = OwnerOf(object))
        return new CPartsOwnerAccessible(static_cast<QWidget*>(object), owner->role);
    return nullptr;
}

}  // namespace

// call_once makes repeated calls harmless; SetAccessibleParts calls this, and so does every
// CTransButton constructor.
void InstallSkinAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(&SkinFactory); });
}

// Registering again replaces the role and the callback.
void SetAccessibleParts(QWidget* owner, QAccessible::Role role, AccessiblePartsSource source) {
    InstallSkinAccessibility();
    const bool known = Owners().count(owner) != 0;
    Owners()[owner] = PartsOwner{role, std::move(source)};
    // Only the first registration connects, so each widget gets one erase on destruction. The
    // pointer is captured only to serve as the map key.
    if (!known) QObject::connect(owner, &QObject::destroyed, [owner] { Owners().erase(owner); });
    // An interface made before (an accessible name set first makes one) would
    // keep the plain widget's role: it goes, and the next question makes ours.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(owner);
    // Only an interface of another type is deleted; an interface that is already ours stays and
    // picks up the new callback.
    if (existing != nullptr && dynamic_cast<CPartsOwnerAccessible*>(existing) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

// Null unless the widget registered and Qt's interface for it is a CPartsOwnerAccessible. Querying
// makes the interface through the factory if none exists yet.
QAccessibleInterface* AccessiblePartInterface(QWidget* owner, int nPart) {
    if (OwnerOf(owner) == nullptr) return nullptr;
    auto* iface =
        dynamic_cast<CPartsOwnerAccessible*>(QAccessible::queryAccessibleInterface(owner));
    return iface != nullptr ? iface->Part(nPart) : nullptr;
}

// The watcher, if any, sees the event first; then Qt passes it on to assistive tools.
void RaiseAccessibleEvent(QAccessibleEvent* event) {
    if (Watcher()) Watcher()(event);
    QAccessible::updateAccessibility(event);
}

void SetAccessibleEventWatcher(AccessibleEventWatcher watcher) { Watcher() = std::move(watcher); }

// Builds the part for a skinned scroll bar. Its maximum is the last position at which a full page
// still fits.
AccessiblePart ScrollBarPart(const CSkinScrollBar& bar, const QString& strName) {
    AccessiblePart part;
    part.role = QAccessible::ScrollBar;
    part.strName = strName;
    part.rect = bar.GetBarRect();
    part.state.invisible = !bar.IsVisible();
    part.bHasValue = true;
    const SkinScrollInfo& info = bar.Info();
    part.dMinimum = info.nMin;
    // With nMin 0, nMax 99 and nPage 10, the maximum is 90. When the page is larger than the
    // range, qMax holds the maximum at nMin.
    part.dMaximum = qMax<double>(info.nMin, info.nMax - static_cast<int>(info.nPage) + 1);
    part.dValue = info.nPos;
    return part;
}
