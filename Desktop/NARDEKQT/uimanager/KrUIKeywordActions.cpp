// The keyword actions of the prompt now waiting (the options toolbar's
// buttons and the keyword entries of the context menus).
#include "KrDocumentManager.h"
#include "KrSystemServices.h"
#include "KrUIImpl.h"
#include "KrUIMenuActions.h"
#include "KrUserIO.h"

QList<QAction*> CKrUIImpl::BuildKeywordActions(QObject* parent, bool toolbar)
{
    QList<QAction*> actions;
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* document = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    CKrUserIO* io = document ? document->GetUserIO() : nullptr;
    if (!io)
        return actions;
    for (const auto& option : io->GetPromptOptions(toolbar)) {
        const CKrString& text = option.first;
        const CKrString& keyword = option.second;
        if (text.isEmpty() || keyword.isEmpty())
            continue;
        if (toolbar && text.compare(QLatin1String("_FENCE"), Qt::CaseInsensitive) == 0)
            continue;
        auto* action = new CKrKeywordAction(text, keyword);
        action->setParent(parent);
        actions << action;
    }
    return actions;
}
