/*
 * Records a widget's size limits, size policy and layout constraint, lets its width or height be
 * fixed meanwhile, and puts the recorded values back later. Store has to come first, because the
 * fixing calls and restore do nothing until it has run on a live target. A restore is either
 * queued under a numbered key or run at once by RestoreNow, which outdates the queued ones.
 */
#include "KrQtWidgetGeometrySaveState.h"
#include "KrDockWidgetImpl.h"
#include <QVariant>

namespace
{
const char* const kGeometryLimitProperties[] = {"KrMinSizeW", "KrMinSizeH", "KrMaxSizeW", "KrMaxSizeH"};

// An int stored in the property, else the recorded value.
int GeometryLimitFromProperty(const QWidget* target, const char* name, int recorded)
{
    const QVariant value = target->property(name);
    // An unset property gives an invalid variant; a number stored as another type, such as a
    // double, is passed over as well.
    return value.isValid() && value.userType() == QMetaType::Int ? value.toInt() : recorded;
}
} // namespace

OldCKrQtWidgetGeometrySaveState::OldCKrQtWidgetGeometrySaveState(const LayoutConstraints* ownerConstraints,
                                                                 QObject* parent)
    : QObject(parent), m_ownerConstraints(ownerConstraints)
{
}

void OldCKrQtWidgetGeometrySaveState::Store(bool forceMarker)
{
    // A second Store before the restore would record the fixed size as the original: with a
    // minimum width of 100 fixed to 30, the restore would give back 30.
    if (!m_target || m_stored)
        return;
    m_sizePolicy = m_target->sizePolicy();
    m_minWidth = m_target->minimumWidth();
    m_minHeight = m_target->minimumHeight();
    m_maxWidth = m_target->maximumWidth();
    m_maxHeight = m_target->maximumHeight();
    // An invalid variant removes a dynamic property, so wishes left from an earlier hold cannot
    // replace the limits recorded now.
    for (const char* name : kGeometryLimitProperties)
        m_target->setProperty(name, QVariant());

    const QWidget* held = m_target;
    if (const auto* palette = qobject_cast<const OldCKrPaletteWidget*>(held))
        if (palette->GetContent())
            held = palette->GetContent();
    if (forceMarker || !held->inherits("CKrMatrixToolbar"))
        m_target->setProperty("KrStoreMinMaxSize", true);

    if (QLayout* layout = m_target->layout())
    {
        // A layout in the owner's map is already lifted, so its present constraint is not the one
        // to record; the map holds that.
        if (m_ownerConstraints && m_ownerConstraints->contains(layout))
            m_layoutConstraint = m_ownerConstraints->value(layout);
        else
        {
            m_layoutConstraint = layout->sizeConstraint();
            layout->setSizeConstraint(QLayout::SetNoConstraint);
        }
    }
    m_stored = true;
}

void OldCKrQtWidgetGeometrySaveState::SetFixedWidth(int width)
{
    if (!m_target || !m_stored)
        return;
    m_target->setFixedWidth(width);
    m_fixedWidth = width;
}

void OldCKrQtWidgetGeometrySaveState::SetFixedHeight(int height)
{
    if (!m_target || !m_stored)
        return;
    m_target->setFixedHeight(height);
    m_fixedHeight = height;
}

void OldCKrQtWidgetGeometrySaveState::ScheduleRestore()
{
    if (HasPendingRestore())
        return;
    const QString key = QString::number(++m_nextKey);
    m_pending.insert(key, true);
    QMetaObject::invokeMethod(this, "restore", Qt::QueuedConnection, Q_ARG(bool, true), Q_ARG(QString, key));
}

bool OldCKrQtWidgetGeometrySaveState::HasPendingRestore() const
{
    for (bool wanted : m_pending)
        if (wanted)
            return true;
    return false;
}

void OldCKrQtWidgetGeometrySaveState::RestoreNow()
{
    // The entries are marked, not erased, because the queued calls still arrive. If Store and
    // ScheduleRestore follow, the call with key 1 finds false and stops, and the one with key 2
    // restores.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
        it.value() = false;
    restore(false, QString());
}

void OldCKrQtWidgetGeometrySaveState::restore(bool bIsDelayed, const QString& sKey)
{
    if (!m_target || !m_stored)
        return;
    if (bIsDelayed)
    {
        // A cancelled call stays queued; it only removes its entry.
        const auto it = m_pending.find(sKey);
        if (it == m_pending.end())
            return;
        const bool wanted = it.value();
        m_pending.erase(it);
        if (!wanted)
            return;
    }
    // At -1 the width was not fixed during this hold, so the recorded limits stand and the
    // properties are not read.
    if (m_fixedWidth != -1)
    {
        m_minWidth = GeometryLimitFromProperty(m_target, "KrMinSizeW", m_minWidth);
        m_maxWidth = GeometryLimitFromProperty(m_target, "KrMaxSizeW", m_maxWidth);
    }
    if (m_fixedHeight != -1)
    {
        m_minHeight = GeometryLimitFromProperty(m_target, "KrMinSizeH", m_minHeight);
        m_maxHeight = GeometryLimitFromProperty(m_target, "KrMaxSizeH", m_maxHeight);
    }
    m_target->setProperty("KrStoreMinMaxSize", QVariant());
    m_target->setSizePolicy(m_sizePolicy);
    m_target->setMinimumSize(m_minWidth, m_minHeight);
    m_target->setMaximumSize(m_maxWidth, m_maxHeight);
    if (QLayout* layout = m_target->layout())
        if (!m_ownerConstraints || !m_ownerConstraints->contains(layout))
            layout->setSizeConstraint(m_layoutConstraint);
    m_stored = false;
    m_fixedWidth = m_fixedHeight = -1;
}
