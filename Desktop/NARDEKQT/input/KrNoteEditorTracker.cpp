#include "KrNoteEditorTracker.h"
#include "KrCommandExpression.h"
#include <QEvent>
#include <QKeyEvent>

CKrNoteEditorTracker::CKrNoteEditorTracker(const OdDbEntityPtr& entity, int mode, const OdGePlane& /*plane*/,
                                           bool /*flag*/, int /*value*/,
                                           std::shared_ptr<CKrNoteEditorConfig> config)
    : m_entity(entity), m_mode(mode), m_config(config ? std::move(config) : CKrNoteEditorConfig::DefaultConfig())
{
    if (const auto* text = dynamic_cast<const OdDbText*>(m_entity.get()))
        m_text = QString(text->textString());
    else if (const auto* note = dynamic_cast<const OdDbMText*>(m_entity.get()))
        m_text = QString(note->contents());
}

bool CKrNoteEditorTracker::eventFilter(QObject*, QEvent* event, bool& done, CKrCommandExpression& expression)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape leaves the editor: the wait ends with a cancel.
    if (key->key() == Qt::Key_Escape) {
        expression.SetBuffer(OdResBuf::newRb(kRtCancel));
        done = true;
        return true;
    }
    auto* text = dynamic_cast<OdDbText*>(m_entity.get());
    auto* note = dynamic_cast<OdDbMText*>(m_entity.get());
    if (!text && !note)
        return false; // nothing to edit
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_config->multiLine && !(key->modifiers() & Qt::ControlModifier)) {
            m_text += QStringLiteral("\\P");
            return true;
        }
        // The edited text goes into the entity; an entity that cannot be
        // written ends the editing with an error (the event loop that hands
        // the event over cannot carry the exception).
        try {
            if (!m_entity->isWriteEnabled())
                m_entity->upgradeOpen();
            if (text)
                text->setTextString(OdString(m_text));
            else
                note->setContents(OdString(m_text));
            expression.SetBuffer(OdResBuf::newRb(kRtNorm));
        } catch (const OdError&) {
            expression.SetBuffer(OdResBuf::newRb(kRtError));
        }
        done = true;
        return true;
    case Qt::Key_Backspace:
        if (m_text.endsWith(QStringLiteral("\\P")))
            m_text.chop(2);
        else if (!m_text.isEmpty())
            m_text.chop(m_text.size() >= 2 && m_text.at(m_text.size() - 1).isLowSurrogate() ? 2 : 1);
        return true;
    default:
        break;
    }
    const QString typed = key->text();
    if (typed.isEmpty() || !typed.at(0).isPrint())
        return false; // a shortcut of the editor's window, not text
    m_text += typed;
    return true;
}
