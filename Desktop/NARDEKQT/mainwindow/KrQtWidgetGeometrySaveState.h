#pragma once
// What a widget had before a palette fixed its width or height: its size
// policy, its minimum and maximum size and its layout's size constraint.
// The palette gives them back later, usually through a queued restore, so
// that the dock layout has settled first.
//
// While the limits are held, the widget finds "KrStoreMinMaxSize" true and
// puts the limits it wants into "KrMinSizeW", "KrMinSizeH", "KrMaxSizeW"
// and "KrMaxSizeH" instead of applying them; an int there replaces the
// recorded limit of a fixed dimension when the limits are given back.
#include <QLayout>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSizePolicy>
#include <QString>
#include <QWidget>

class OldCKrQtWidgetGeometrySaveState : public QObject
{
    Q_OBJECT
public:
    using LayoutConstraints = QMap<QLayout*, QLayout::SizeConstraint>;

    // ownerConstraints: the layouts the owning palette lifted itself; a
    // layout found there is left to the palette. May be null.
    OldCKrQtWidgetGeometrySaveState(const LayoutConstraints* ownerConstraints, QObject* parent);

    void SetTarget(QWidget* target) { m_target = target; }
    QWidget* GetTarget() const { return m_target; }
    bool IsStored() const { return m_stored; }
    // The recorded limits (-1 before the first Store).
    int MinimumWidth() const { return m_minWidth; }
    int MinimumHeight() const { return m_minHeight; }
    int MaximumWidth() const { return m_maxWidth; }
    int MaximumHeight() const { return m_maxHeight; }

    // Records the target's limits and marks it. forceMarker false leaves a
    // tool matrix unmarked (it sizes itself).
    void Store(bool forceMarker);
    // Only while stored.
    void SetFixedWidth(int width);
    void SetFixedHeight(int height);
    // Queues one restore; nothing while one is already wanted.
    void ScheduleRestore();
    bool HasPendingRestore() const;
    // Cancels the queued restores and restores at once.
    void RestoreNow();

public slots:
    // A delayed restore runs only while its key is still wanted.
    void restore(bool bIsDelayed = false, const QString& sKey = QString());

private:
    const LayoutConstraints* m_ownerConstraints = nullptr;
    bool m_stored = false;
    QPointer<QWidget> m_target;
    QSizePolicy m_sizePolicy;
    int m_minWidth = -1;
    int m_minHeight = -1;
    int m_maxWidth = -1;
    int m_maxHeight = -1;
    int m_fixedWidth = -1;
    int m_fixedHeight = -1;
    QLayout::SizeConstraint m_layoutConstraint = QLayout::SetDefaultConstraint;
    // Queued restores by key: true while still wanted.
    QMap<QString, bool> m_pending;
    // Keys come from a counter, never from the clock: a key made twice in
    // one millisecond would let a cancelled restore stand in for a new one.
    quint64 m_nextKey = 0;
};
