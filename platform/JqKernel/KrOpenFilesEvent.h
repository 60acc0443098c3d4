#pragma once
// The deferred opening of drawings: an event of type 1278 posted to the
// main window with the document that was active and the paths to open;
// the main window opens each path when it handles the event.
#include "KrCustomEvent.h"
#include <QStringList>

class CKrOpenFilesEvent : public CKrCustomEvent
{
public:
    static constexpr int kType = 1278;
    CKrOpenFilesEvent(CKrDocument* document, const QStringList& paths)
        : CKrCustomEvent(kType, document), m_paths(paths)
    {
    }
    const QStringList& GetPaths() const { return m_paths; }

private:
    QStringList m_paths;
};
