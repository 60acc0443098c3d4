/*
 * Repeats a text prompt until the answer reads as a colour or the user ends it, with one begin
 * notice and one end notice around the whole exchange however often it asks.
 */
#include "KrColorPrompt.h"
#include "KrColorText.h"
#include "KrUserIO.h"
#include <QCoreApplication>

namespace {
int AskColor(CKrUserIO* io, OdCmEntityColor& color, const CKrString& prompt);
}

int GetColor(CKrUserIO* io, OdCmEntityColor& color, bool, bool, const CKrString& prompt, bool, bool)
{
    if (!io)
        return -5001;
    // The service's reactors hear the colour prompt around its text prompts.
    int result = -5001;
    io->FireBeginGetColor();
    // The destructor sends the end notice on every way out, and its references let it report the
    // final result and colour.
    struct EndNotice
    {
        CKrUserIO* io;
        const int& result;
        const OdCmEntityColor& color;
        ~EndNotice() { io->FireEndGetColor(result, color); }
    } end{io, result, color};
    result = AskColor(io, color, prompt);
    return result;
}

namespace {
int AskColor(CKrUserIO* io, OdCmEntityColor& color, const CKrString& prompt)
{
    for (;;) {
        const OdResBufPtr answer = io->GetString(prompt);
        // A null answer takes the error code, so the loop ends instead of asking again.
        const int type = answer ? answer->restype() : -5001;
        if (type == kRtCancel || type == kRtError || type == kRtKeyword)
            return type;
        if (type != kRtString)
            continue; // nothing answered yet
        const QString text = QString(answer->getString()).trimmed();
        if (text.isEmpty())
            return -5005;
        if (KrReadColorText(text, color))
            return 5100;
        io->Write(CKrString(QStringLiteral("\n") + QCoreApplication::translate("CKrUserIOImpl", "Invalid color.")));
    }
}
} // namespace
