#pragma once
// The application facade that the kernel and every module reach through
// GetKrSystemServices(). The application implements it.
#include "KrCommandExpression.h"
#include "KrServices.h"
#include "KrString.h"
#include "OdResBuf.h"

class CKrDocument;
class OdRxObject;
class QWidget;

class CKrSystemServices
{
public:
    using CKrExpressionParserData = ::CKrExpressionParserData;

    virtual ~CKrSystemServices() = default;

    virtual void PrintString(const CKrString& text) = 0;
    // Full path of a support file, or empty.
    virtual CKrString FindFile(const CKrString& name, bool report = false, OdRxObject* database = nullptr,
                               int hint = 0) = 0;
    virtual bool CanCreateFile(const CKrString& path) = 0;
    virtual void WriteToCommandLine(const CKrString& text, CKrDocument* document = nullptr) = 0;
    virtual void WriteMessage(const CKrString& text, CKrDocument* document = nullptr) = 0;
    // Windows-style flags (low four bits buttons, next four icon) and answers.
    virtual int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) = 0;
    virtual QWidget* GetMainWidget() = 0;

    virtual OdResBufPtr SendStringToExecute(CKrDocument* document, const CKrExpressionParserData* data,
                                            const OdResBufPtr& chain) = 0;
    virtual OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData* data,
                                                   const OdResBufPtr& chain) = 0;
    virtual OdResBufPtr ExecuteExpression(const CKrString& text, const CKrExpressionParserData* data = nullptr) = 0;
    virtual void PostCommand(const CKrExpressionParserData* data, const OdResBufPtr& chain) = 0;

    virtual void Quit(int exitCode) = 0;
    virtual bool IsQuitting() const = 0;
    virtual void ReleaseATFBomb() = 0;

    virtual void OnDWGDirectInitialized() = 0;
    virtual void OnDWGDirectUninitialized() = 0;
    virtual void OnMainWindowReady() = 0;
    virtual void OnMainWindowClosing() = 0;
    virtual void LoadStartupModules() = 0;
    virtual void UnloadAllModules() = 0;
};
