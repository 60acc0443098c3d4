#pragma once
// The audit report of a recovery: the lines of the recovery's audit go only
// to the report file, when one is open.
#include "KrString.h"
#include "OdDbHostAppServices2.h"
#include <QFile>
#include <memory>

class CKrAuditInfoOnlyToFile : public OdDbAuditInfo
{
public:
    void printError(const OdString& name, const OdString& value, const OdString& validation,
                    const OdString& defaultValue) override;
    void printInfo(const OdString& info) override;
    // Writes the text and a line end to the report file; nothing without one.
    virtual void WriteLine(const OdString& text);
    // The report file (not owned); null for none.
    void SetDevice(QIODevice* device) { m_device = device; }

private:
    QIODevice* m_device = nullptr;
};

// Opens a new report file for the drawing: "<folder>/<base>.adt", or, when
// a file of that name exists already, the first free "<base> (n).adt"; an
// existing file is never overwritten. Null, with the reason in failure,
// when no file can be made.
std::unique_ptr<QFile> KrOpenAuditReport(const CKrString& drawingFile, QString& failure);
