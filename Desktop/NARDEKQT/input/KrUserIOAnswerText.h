#pragma once
// What the user-input service's requests share in reading typed answers.
#include "KrCommandToken.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrString.h"
#include <QCoreApplication>

namespace KrUserIOText {
inline QString tr(const char* text) { return QCoreApplication::translate("CKrUserIOImpl", text); }

// Typed answer text without its trailing blanks, then its trailing line
// feeds.
inline CKrString cutTyped(const OdResBufPtr& answer)
{
    QString text = answer->getString();
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return CKrString(text);
}

// An answer's text form (what the command line shows of it).
inline CKrString shownForm(const OdResBufPtr& answer)
{
    return answer ? CKrString(KrShownValueText(*answer)) : CKrString();
}

// The drawing of a document, when it is the program's kind.
inline CKrDatabase* programDatabase(CKrDocument* document)
{
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    return dynamic_cast<CKrDatabase*>(database.get());
}
} // namespace KrUserIOText
