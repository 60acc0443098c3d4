// The benches' read of a drawing file: the kit's reader, and with recover
// the recovering reader for a drawing the reader refuses (what a user who
// answers yes to the recovery question gets). A recovery says how many
// repairs it made. Null with the reason in why when neither reads it.
#pragma once
#include "OdDbHostAppServices2.h"
#include "OdaKit.h"
#include <QString>
#include <cstdio>

inline OdDbDatabasePtr odBenchReadDrawing(OdDbHostAppServices2& services, const QString& file, bool recover,
                                          QString& why)
{
    try {
        return services.readFile(OdString(file));
    } catch (const OdError& e) {
        why = QString::fromUtf8(e.what());
        if (!recover)
            return OdDbDatabasePtr();
    }
    struct Count : OdDbAuditInfo
    {
        int lines = 0;
        void printError(const OdString&, const OdString&, const OdString&, const OdString&) override { ++lines; }
        void printInfo(const OdString&) override { ++lines; }
    } audit;
    try {
        OdStreamBufPtr stream = OdFileBuf::open(OdString(file), Oda::kFileRead, Oda::kOpenExisting);
        OdDbDatabasePtr db = services.recoverFile(stream.get(), &audit);
        std::printf("recovered: %d repairs (the reader said: %s)\n", audit.lines, qPrintable(why));
        return db;
    } catch (const OdError& e) {
        why += QStringLiteral("; recovery: ") + QString::fromUtf8(e.what());
        return OdDbDatabasePtr();
    }
}
