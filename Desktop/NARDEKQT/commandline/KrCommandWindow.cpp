#include "KrCommandWindow.h"
#include "KrDocumentManager.h"
#include "KrExpressionParser.h"
#include "KrLogger.h"
#include "KrServices.h"
#include "KrSession.h"
#include "KrSystemServices.h"
#include "KrUIItems.h"
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <exception>

CKrCommandWindow::CKrCommandWindow(QWidget* parent)
    : QWidget(parent), m_output(new QPlainTextEdit(this)), m_input(new QLineEdit(this))
{
    setObjectName(QStringLiteral("CKrCommandWindow"));
    m_output->setReadOnly(true);
    m_output->setObjectName(QStringLiteral("CommandOutput"));
    m_output->setMaximumBlockCount(2000);
    m_input->setObjectName(QStringLiteral("CommandInput"));
    m_input->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_output, 1);
    layout->addWidget(m_input);
    connect(m_input, &QLineEdit::returnPressed, this, &CKrCommandWindow::Submit);
}

CKrDocument* CKrCommandWindow::GetDocument() const
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

QString CKrCommandWindow::GetText() const
{
    return m_output->toPlainText();
}

void CKrCommandWindow::Print(const CKrString& text, CKrDocument* /*document*/)
{
    if (text.isEmpty())
        return;
    if (text.contains(QLatin1Char('\n')))
        m_openLine = nullptr;
    QTextCursor cursor(m_output->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    m_output->verticalScrollBar()->setValue(m_output->verticalScrollBar()->maximum());

    m_partialLine += text;
    const int end = m_partialLine.lastIndexOf(QLatin1Char('\n'));
    if (end < 0)
        return;
    const QStringList lines = m_partialLine.left(end).split(QLatin1Char('\n'));
    m_partialLine = m_partialLine.mid(end + 1);
    if (CKrSession* session = krSession())
        for (const QString& line : lines)
            session->CmdHistory(CKrString(line));
}

void CKrCommandWindow::Submit()
{
    m_pending += m_input->text() + QLatin1Char('\n');
    m_input->clear();
    if (!CKrExpressionParser::HasCompleteToken(m_pending))
        return; // a LISP expression goes on over the next line
    const QString text = m_pending;
    m_pending.clear();
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    CKrExpressionParserData data;
    data.SetCommandLineText(true);
    CKrDocument* document = GetDocument();
    m_submitted.insert(document, text);
    // What the parser did not commit (no string token came of it) is dropped.
    const auto forget = qScopeGuard([this, document] { m_submitted.remove(document); });
    try {
        services->SendStringToExecute(document, &data, OdResBuf::newRb(kDxfText, OdString(text)));
    } catch (const std::exception& error) {
        // A failing command must not leave the input line through Qt's event dispatch.
        KR_LOG("VELM", "velm.log", "CKrCommandWindow::Submit", 0x21, 4,
               QStringLiteral("Command input failed: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

bool CKrCommandWindow::HasPendingInput(CKrDocument* document) const
{
    return document && (m_submitted.contains(document) || m_openLine == document);
}

void CKrCommandWindow::CommitInput(CKrDocument* document)
{
    const auto it = m_submitted.find(document);
    if (!document || it == m_submitted.end())
        return;
    QString text = it.value();
    m_submitted.erase(it);
    while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\n')))
        text.chop(1);
    Print(CKrString(text), document);
    m_openLine = document;
}

bool CKrCommandWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_input->clear();
        m_pending.clear();
        if (CKrSystemServices* services = GetKrSystemServices()) {
            services->SendCommandArgs(nullptr, OdResBuf::newRb(kRtCancel));
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Actions of the customization

namespace {
template <class T>
T* senderData(QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    return action ? reinterpret_cast<T*>(quintptr(action->data().value<quint64>())) : nullptr;
}

void runDefinition(CKrUIItemDefinition* definition)
{
    if (definition && definition->GetContext())
        definition->GetContext()->Execute(definition);
}
} // namespace

void CKrCommandWindow::OnAcceleratorAction()
{
    runDefinition(senderData<CKrUIItemDefinition>(sender()));
}

void CKrCommandWindow::OnAcceleratorMenuAction()
{
    CKrUIMenuItem* item = senderData<CKrUIMenuItem>(sender());
    CKrUIItemDefinition* definition = item ? item->GetDefinition() : nullptr;
    if (!definition)
        return;
    const QString name = item->GetName();
    if (item->HasCheckMark() && name.size() >= 2) {
        const QLatin1String checked("!.");
        item->SetName(CKrString(name.startsWith(checked) ? name.mid(2) : checked + name));
    }
    runDefinition(definition);
    // TODO(commandline): with the usage statistics, an entry of a menu
    // records the definition's command (origin 3 below menu kind 2, else 1).
}
