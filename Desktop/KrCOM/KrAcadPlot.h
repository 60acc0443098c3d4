#pragma once
// The plot object of one document (a child of the document object): plots
// layouts of the drawing to their device or into a file through the plot
// library's engines, one fixed sequence of steps per layout.
//
// The engine is ended and destroyed on every way out of a plot, and a plot
// that fails leaves no list of layouts behind (the next plot starts from
// its own argument).
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"
#include "KrString.h"
#include "OdArray.h"
#include "OdDbObject.h"
#include <QList>

class CKrDocument;

class CKrAcadPlot : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadPlot>
{
public:
    BEGIN_COM_MAP(CKrAcadPlot)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadPlot)
    END_COM_MAP()

    void SetDocument(CKrDocument* document) { m_document = document; }
    CKrDocument* GetDocument() const { return m_document; }

    HRESULT get_Application(IDispatch** application) override;
    HRESULT get_QuietErrorMode(VARIANT_BOOL* quiet) override;
    HRESULT put_QuietErrorMode(VARIANT_BOOL quiet) override;
    HRESULT get_NumberOfCopies(LONG* copies) override;
    HRESULT put_NumberOfCopies(LONG copies) override;
    HRESULT get_BatchPlotProgress(VARIANT_BOOL* progress) override;
    HRESULT put_BatchPlotProgress(VARIANT_BOOL progress) override;
    HRESULT DisplayPlotPreview(LONG preview) override;
    HRESULT PlotToFile(BSTR plotFile, VARIANT plotConfig, VARIANT_BOOL* success) override;
    HRESULT PlotToDevice(VARIANT plotConfig, VARIANT_BOOL* success) override;
    HRESULT SetLayoutsToPlot(VARIANT layoutList) override;
    HRESULT StartBatchMode(LONG entryCount) override;

private:
    HRESULT plot(bool toFile, const CKrString& plotFile, const VARIANT& plotConfig, VARIANT_BOOL* success);
    // Plots the layouts as the pages of one document; kind: what for.
    enum class PlotKind
    {
        kDevice,
        kFile,
        kPreview,
    };
    HRESULT plotLayouts(const OdArray<OdDbObjectId>& layoutIds, PlotKind kind, const CKrString& plotFile);

    CKrDocument* m_document = nullptr;
    bool m_quietErrorMode = true;
    LONG m_copies = 1;
    bool m_batchPlotProgress = false;
    QList<CKrString> m_layouts;
};
