/*
 * Answers the automation calls that plot layouts of one drawing. The property methods only store
 * settings; PlotToFile and PlotToDevice both run through plot, which turns layout names into ids,
 * and plotLayouts hands those ids to KrPlotLayouts and turns its outcome into an HRESULT.
 * DisplayPlotPreview skips the name step and sends the current layout straight to plotLayouts.
 * SetLayoutsToPlot has to come before the plot it is meant for, because its list serves one plot
 * and is then gone.
 */
#include "KrAcadPlot.h"
#include "KrAcadApplication.h"
#include "KrComApiFrame.h"
#include "KrComVariant.h"
#include "KrDocumentManager.h"
#include "KrPlotEngine.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include <QCoreApplication>

namespace acad_plot {

// Automation passes an optional argument that the caller left out as VT_ERROR, so that type counts
// as "not given" along with VT_EMPTY and VT_NULL. The error code inside is not looked at.
bool omittedOrEmpty(const VARIANT& value)
{
    return value.vt == VT_EMPTY || value.vt == VT_NULL || value.vt == VT_ERROR;
}
} // namespace acad_plot

using namespace acad_plot;

HRESULT CKrAcadPlot::get_Application(IDispatch** application)
{
    return KR_COM_API_CALL("get_Application", [&]() -> HRESULT {
        if (!application)
            return E_INVALIDARG;
        *application = nullptr;
        CKrAcadApplication* shared = GetAcadApplicationObject();
        if (!shared)
            return E_FAIL;
        // QueryInterface adds the reference that the caller then owns.
        return shared->GetUnknown()->QueryInterface(IAcadApplication::iid(), reinterpret_cast<void**>(application));
    });
}

HRESULT CKrAcadPlot::get_QuietErrorMode(VARIANT_BOOL* quiet)
{
    return KR_COM_API_CALL("get_QuietErrorMode", [&]() -> HRESULT {
        if (!quiet)
            return E_INVALIDARG;
        *quiet = m_quietErrorMode ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CKrAcadPlot::put_QuietErrorMode(VARIANT_BOOL quiet)
{
    return KR_COM_API_CALL("put_QuietErrorMode", [&]() -> HRESULT {
        // Only VARIANT_TRUE (-1) switches the mode on; any other value, 1 included, switches it
        // off.
        m_quietErrorMode = quiet == VARIANT_TRUE;
        return S_OK;
    });
}

HRESULT CKrAcadPlot::get_NumberOfCopies(LONG* copies)
{
    return KR_COM_API_CALL("get_NumberOfCopies", [&]() -> HRESULT {
        if (!copies)
            return E_INVALIDARG;
        *copies = m_copies;
        return S_OK;
    });
}

HRESULT CKrAcadPlot::put_NumberOfCopies(LONG copies)
{
    return KR_COM_API_CALL("put_NumberOfCopies", [&]() -> HRESULT {
        // A refused number leaves the earlier one in force, so m_copies stays at 1 or more.
        if (copies < 1)
            return E_INVALIDARG;
        m_copies = copies;
        return S_OK;
    });
}

HRESULT CKrAcadPlot::get_BatchPlotProgress(VARIANT_BOOL* progress)
{
    return KR_COM_API_CALL("get_BatchPlotProgress", [&]() -> HRESULT {
        if (!progress)
            return E_INVALIDARG;
        *progress = m_batchPlotProgress ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CKrAcadPlot::put_BatchPlotProgress(VARIANT_BOOL progress)
{
    return KR_COM_API_CALL("put_BatchPlotProgress", [&]() -> HRESULT {
        // While this flag is on, DisplayPlotPreview refuses to run; plot does not look at it.
        m_batchPlotProgress = progress == VARIANT_TRUE;
        return S_OK;
    });
}

HRESULT CKrAcadPlot::StartBatchMode(LONG)
{
    // Accepted without effect, so that a client which announces a batch can go on; the entry count
    // is ignored.
    return KR_COM_API_CALL("StartBatchMode", []() -> HRESULT { return S_OK; });
}

HRESULT CKrAcadPlot::SetLayoutsToPlot(VARIANT layoutList)
{
    return KR_COM_API_CALL("SetLayoutsToPlot", [&]() -> HRESULT {
        // The old list goes before the argument is checked, so a refused call leaves no list
        // rather than the earlier one.
        m_layouts.clear();
        SAFEARRAY* names = nullptr;
        if (layoutList.vt == (VT_ARRAY | VT_BSTR))
            names = layoutList.parray;
        else if (layoutList.vt == (VT_BYREF | VT_ARRAY | VT_BSTR) && layoutList.pparray)
            names = *layoutList.pparray;
        // Accepts only a one-dimensional array of BSTRs, passed directly or by reference. An array
        // of VARIANTs leaves names null and ends here.
        if (!names || SafeArrayGetDim(names) != 1)
            return E_INVALIDARG;
        LONG low = 0, high = -1;
        HRESULT hr = SafeArrayGetLBound(names, 1, &low);
        if (SUCCEEDED(hr))
            hr = SafeArrayGetUBound(names, 1, &high);
        if (FAILED(hr))
            return hr;
        QList<CKrString> layouts;
        // Both bounds are inclusive and the lower one need not be 0: bounds 1 and 3 give three
        // names. An empty array has its upper bound one below the lower, so the list stays empty
        // and the next plot uses its own argument.
        for (LONG i = low; i <= high; ++i) {
            BSTR name = nullptr;
            hr = SafeArrayGetElement(names, &i, &name);
            if (FAILED(hr))
                return hr;
            layouts << CKrString(KrQStringFromBstr(name));
            // SafeArrayGetElement made a copy of the string, which belongs to this loop and has to
            // be freed here.
            SysFreeString(name);
        }
        // The list is stored only once every name has been read, so an error halfway never leaves
        // part of it.
        m_layouts = layouts;
        return S_OK;
    });
}

// The current layout of the object's drawing, made the active drawing, in
// the plot library's preview window.
HRESULT CKrAcadPlot::DisplayPlotPreview(LONG)
{
    return KR_COM_API_CALL("DisplayPlotPreview", [&]() -> HRESULT {
        if (m_batchPlotProgress || !m_document)
            return E_FAIL;
        CKrSystemServices* services = GetKrSystemServices();
        if (!services)
            return E_FAIL;
        // Unlike plot, which refuses a drawing that is not active, the preview activates it first.
        // The list from SetLayoutsToPlot is neither used nor cleared here.
        services->GetDocumentManager().SetActiveDocument(m_document);
        const OdDbDatabasePtr database = m_document->GetDatabase();
        if (!database)
            return E_FAIL;
        OdArray<OdDbObjectId> current;
        current.push_back(database->currentLayoutId());
        return plotLayouts(current, PlotKind::kPreview, CKrString());
    });
}

HRESULT CKrAcadPlot::PlotToFile(BSTR plotFile, VARIANT plotConfig, VARIANT_BOOL* success)
{
    return KR_COM_API_CALL("PlotToFile", [&]() -> HRESULT {
        return plot(true, KrQStringFromBstr(plotFile), plotConfig, success);
    });
}

HRESULT CKrAcadPlot::PlotToDevice(VARIANT plotConfig, VARIANT_BOOL* success)
{
    return KR_COM_API_CALL("PlotToDevice",
                           [&]() -> HRESULT { return plot(false, CKrString(), plotConfig, success); });
}

HRESULT CKrAcadPlot::plot(bool toFile, const CKrString& plotFile, const VARIANT& plotConfig, VARIANT_BOOL* success)
{
    // Set before the first check, so that each failing return below leaves false; a null success
    // pointer is allowed.
    if (success)
        *success = VARIANT_FALSE;
    CKrSystemServices* services = GetKrSystemServices();
    if (!m_document || !services || services->GetDocumentManager().GetActiveDocument() != m_document)
        return E_FAIL;
    const OdDbDatabasePtr database = m_document->GetDatabase();
    if (!database)
        return E_FAIL;
    // The list for this call: the one set before, else the argument's
    // layout. A failed plot leaves no list behind.
    QList<CKrString> layouts = m_layouts;
    // From here on the list is used up, whether the plot succeeds or not. The checks above return
    // earlier and leave it for a later call.
    m_layouts.clear();
    if (layouts.isEmpty()) {
        if (omittedOrEmpty(plotConfig)) {
            // With neither a list nor an argument, the layout that is current in the drawing is
            // plotted.
            const OdDbObjectPtr current = database->currentLayoutId().openObject();
            const auto* layout = OdDbLayout::cast(current.get());
            if (!layout)
                return E_FAIL;
            layouts << CKrString(layout->getLayoutName());
        } else if (plotConfig.vt == VT_BSTR) {
            // The plotConfig text is taken as the name of a layout. It is read only when no list
            // was set.
            layouts << CKrString(KrQStringFromBstr(plotConfig.bstrVal));
        } else {
            return E_INVALIDARG;
        }
    }
    // One document with a page per layout, so that a file keeps them all.
    OdArray<OdDbObjectId> ids;
    // All names are resolved before anything is plotted: with three names of which the second is
    // unknown, not even the first page comes out.
    for (const CKrString& name : layouts) {
        ids.push_back(database->findLayoutNamed(OdString(name)));
        if (ids.back().isNull())
            return KrComReportError(E_FAIL, QStringLiteral("No layout is named \"%1\".").arg(QString(name)),
                                    IAcadPlot::iid());
    }
    const HRESULT hr = plotLayouts(ids, toFile ? PlotKind::kFile : PlotKind::kDevice, plotFile);
    if (FAILED(hr))
        return hr;
    if (success)
        *success = VARIANT_TRUE;
    return S_OK;
}

// Needs a document, which both callers have checked. The number of copies goes along for every
// kind, the preview included.
HRESULT CKrAcadPlot::plotLayouts(const OdArray<OdDbObjectId>& layoutIds, PlotKind kind, const CKrString& plotFile)
{
    const OdDbDatabasePtr database = m_document->GetDatabase();
    const KrPlotKind plotKind = kind == PlotKind::kFile      ? KrPlotKind::kFile
                                : kind == PlotKind::kPreview ? KrPlotKind::kPreview
                                                             : KrPlotKind::kDevice;
    QString reason;
    switch (KrPlotLayouts(database.get(), layoutIds, plotKind, plotFile, int(m_copies), &reason)) {
    case KrPlotOutcome::kPlotted:
        return S_OK;
    case KrPlotOutcome::kBusy:
        // Quiet mode suppresses only the message box; the client gets E_FAIL for a busy engine
        // either way.
        if (!m_quietErrorMode)
            if (CKrSystemServices* services = GetKrSystemServices())
                services->ShowAlert(
                    QCoreApplication::translate("QCoreApplication",
                                                "Print engine is busy. Only one print can be processed at time."),
                    QCoreApplication::translate("QCoreApplication", "Job Already In Progress"), 64);
        break;
    case KrPlotOutcome::kFailed:
        break;
    }
    // The client learns why from the error's description.
    return KrComReportError(E_FAIL, reason, IAcadPlot::iid());
}
