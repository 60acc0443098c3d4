#include "KrStatusText.h"
#include "KrActiveDocument.h"
#include "KrDIESELParser.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrHistoryStack.h"
#include "KrHostAppServices.h"
#include "KrInPlaceEditing.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace {
int statusTextDocumentCount()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return 0;
    try {
        return services->GetDocumentManager().GetDocumentCount();
    } catch (const OdError&) {
        return ACTIVE_DOCUMENT() ? 1 : 0;
    }
}

CKrHostAppServices* statusTextHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// The top record of the drawing's in-place editing stack, or null.
void* statusTextEditRecord(OdDbDatabase* database, const char* stack)
{
    auto* drawing = dynamic_cast<CKrDatabase*>(database);
    try {
        CKrDatabaseHistory* history = drawing ? drawing->GetDatabaseHistory() : nullptr;
        CKrHistoryStack* edits = history ? history->GetHistory(CKrString(QLatin1String(stack))) : nullptr;
        return edits && !edits->IsEmpty() ? edits->Top() : nullptr;
    } catch (const OdError&) {
        return nullptr; // a drawing without a history keeps no edits
    }
}

bool statusTextIsXref(void* record)
{
    CKrRefEditBlockState* state = KrRefEditBlockStateOf(record);
    return state && state->IsXref();
}
} // namespace

CKrStatusText::CKrStatusText(QLabel* leftLabel, QStatusBar* bar) : QObject(bar), m_label(leftLabel), m_bar(bar)
{
    setObjectName(QStringLiteral("CKrStatusText"));
}

QString CKrStatusText::ProductText(const QString& name, bool versionRead, int major, int minor, int fourth)
{
    if (!versionRead || minor != 0 || fourth >= 1000)
        return name + QStringLiteral(" x64");
    // A pre-release build: the year moves behind a BETA mark.
    const QString year = QStringLiteral("20%1").arg(major);
    if (!name.endsWith(year, Qt::CaseSensitive))
        return name + QStringLiteral(" x64");
    QString text = name.left(name.size() - year.size());
    if (!text.endsWith(QLatin1Char(' ')))
        text += QLatin1Char(' ');
    return text + QStringLiteral("%1 BETA").arg(year) + QStringLiteral(" x64");
}

int CKrStatusText::AvailableWidth() const
{
    CKrSystemServices* services = GetKrSystemServices();
    QWidget* main = services && services->GetMainFrame() ? services->GetMainWidget() : nullptr;
    if (!main)
        return 0;
    int width = main->width();
    for (QObject* child : m_bar->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget == m_label)
            continue;
        if (qobject_cast<QProgressBar*>(widget))
            width -= widget->width();
        else if (widget->isVisibleTo(m_bar) && !widget->isWindow())
            width -= widget->sizeHint().width();
    }
    return width;
}

void CKrStatusText::showFitted(const QString& text)
{
    const int room = AvailableWidth();
    QString shown = text;
    const QFontMetrics metrics(m_label->font());
    if (room > 0 && metrics.horizontalAdvance(text) > room) {
        const QString dots = tr("...");
        const int keep = room - metrics.horizontalAdvance(dots);
        while (!shown.isEmpty() && metrics.horizontalAdvance(shown) > keep)
            shown.chop(1);
        shown += dots;
    }
    m_label->setText(shown);
    m_label->setToolTip(text);
}

void CKrStatusText::SetText(const CKrString& text)
{
    if (isSuspended())
        return;
    if (statusTextDocumentCount() < 1) {
        if (text.isEmpty())
            ShowProductText();
        else
            showFitted(text);
        return;
    }
    if (!text.isEmpty()) {
        showFitted(text);
        return;
    }
    if (!m_statusText.isEmpty()) {
        m_label->setText(m_statusText);
        m_label->setToolTip(m_statusText);
        return;
    }
    CKrDocument* document = ACTIVE_DOCUMENT();
    OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (database)
        showInPlaceEditNotice(database.get());
    else
        ShowProductText();
}

void CKrStatusText::showInPlaceEditNotice(OdDbDatabase* database)
{
    CKrHostAppServices* host = statusTextHost();
    const QString refEditName = host ? QString(host->getREFEDITNAME()) : QString();
    const QString blockEditName = host ? QString(host->getBEDITNAME()) : QString();
    if (!refEditName.isEmpty()) {
        void* record = statusTextEditRecord(database, "REFEDIT");
        if (!record)
            return; // the label keeps what it had
        const QString notice = statusTextIsXref(record) || !blockEditName.isEmpty() ? tr("Editing Reference In-Place")
                                                                                     : tr("Editing Block In-Place");
        m_label->setText(notice);
        m_label->setToolTip(notice);
        return;
    }
    if (!blockEditName.isEmpty()) {
        void* record = statusTextEditRecord(database, "BEDIT");
        if (!record)
            return;
        const QString elided =
            QFontMetrics(m_label->font()).elidedText(blockEditName, Qt::ElideMiddle, m_label->width());
        m_label->setText(statusTextIsXref(record) ? tr("Editing Reference: %1").arg(elided)
                                                  : tr("Editing Block: %1").arg(elided));
        m_label->setToolTip(blockEditName);
        return;
    }
    ShowProductText();
}

void CKrStatusText::ShowProductText()
{
    int major = 0;
    int minor = 0;
    int third = 0;
    int fourth = 0;
    CKrSystemServices* services = GetKrSystemServices();
    const bool read = services && services->GetProductVersion(&major, &minor, &third, &fourth);
    const CKrResources* resources = GetKrResources();
    const QString name = resources ? QString(resources->appProgramNamePretty()) : QString();
    const QString text = ProductText(name, read, major, minor, fourth);
    if (text.trimmed().isEmpty())
        return;
    m_label->setText(text);
    m_label->setToolTip(text);
}

void CKrStatusText::RefreshAfterSysVarChange(OdDbDatabase* database)
{
    if (isSuspended())
        return;
    CKrDocument* document = ACTIVE_DOCUMENT();
    if (!document)
        return;
    if (database) {
        OdDbDatabasePtr active = document->GetDatabase();
        if (active.get() != database)
            return;
    }
    if (m_scaleTextRefresh)
        m_scaleTextRefresh();
    RefreshFromMODEMACRO();
}

void CKrStatusText::RefreshFromMODEMACRO()
{
    if (isSuspended() || statusTextDocumentCount() < 1)
        return;
    CKrHostAppServices* host = statusTextHost();
    const CKrString macro(host ? QString(host->getMODEMACRO()) : QString());
    if (macro.isEmpty()) {
        m_statusText = CKrString();
    } else {
        CKrString value;
        try {
            CKrDIESELParser parser(ACTIVE_DOCUMENT(), 1);
            value = parser.ParseString(macro);
        } catch (const OdError&) {
            value = CKrString();
        }
        m_statusText = value.isEmpty() ? macro : value;
    }
    if (m_handedText && m_handedText())
        return;
    SetText(m_statusText);
}
