#pragma once
// The utility object of one document (a child of the document object): it
// asks the user of the drawing for points, distances, angles, numbers,
// texts, keywords and objects on the command line, as a command would, and
// hands the answers back as automation values. Every member answers E_FAIL
// while the object has no document.
//
// Answers: S_OK with the value; a cancel DISP_E_EXCEPTION without an error
// object; a keyword typed where a value was asked DISP_E_EXCEPTION with the
// error object "User input is a keyword" (GetInput then gives the
// keyword); anything else S_FALSE without a value.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"

class CKrDocument;

class CKrAcadUtility : public CComObjectRootEx<CComMultiThreadModel>,
                       public IDispatchImpl<IAcadUtility>,
                       public ISupportErrorInfo
{
public:
    BEGIN_COM_MAP(CKrAcadUtility)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadUtility)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    void SetDocument(CKrDocument* document) { m_document = document; }
    CKrDocument* GetDocument() const { return m_document; }

    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

    HRESULT AngleToReal(BSTR angle, LONG unit, double* value) override;
    HRESULT AngleToString(double angle, LONG unit, LONG precision, BSTR* value) override;
    HRESULT DistanceToReal(BSTR distance, LONG unit, double* value) override;
    HRESULT RealToString(double value, LONG unit, LONG precision, BSTR* text) override;
    HRESULT TranslateCoordinates(VARIANT point, LONG from, LONG to, LONG displacement, VARIANT normal,
                                 VARIANT* result) override;
    HRESULT InitializeUserInput(LONG bits, VARIANT keywordList) override;
    HRESULT GetInteger(VARIANT prompt, LONG* value) override;
    HRESULT GetReal(VARIANT prompt, double* value) override;
    HRESULT GetInput(BSTR* value) override;
    HRESULT GetKeyword(VARIANT prompt, BSTR* keyword) override;
    HRESULT GetString(LONG hasSpaces, VARIANT prompt, BSTR* value) override;
    HRESULT GetAngle(VARIANT point, VARIANT prompt, double* angle) override;
    HRESULT AngleFromXAxis(VARIANT startPoint, VARIANT endPoint, double* angle) override;
    HRESULT GetCorner(VARIANT point, VARIANT prompt, VARIANT* corner) override;
    HRESULT GetDistance(VARIANT point, VARIANT prompt, double* distance) override;
    HRESULT GetOrientation(VARIANT point, VARIANT prompt, double* angle) override;
    HRESULT GetPoint(VARIANT point, VARIANT prompt, VARIANT* inputPoint) override;
    HRESULT PolarPoint(VARIANT point, double angle, double distance, VARIANT* result) override;
    HRESULT CreateTypedArray(VARIANT* array, LONG type, VARIANT arguments) override;
    HRESULT GetEntity(IDispatch** object, VARIANT* pickedPoint, VARIANT prompt) override;
    HRESULT Prompt(BSTR message) override;
    HRESULT GetSubEntity(IDispatch** object, VARIANT* pickedPoint, VARIANT* transMatrix, VARIANT* contextData,
                         VARIANT prompt) override;
    HRESULT IsURL(BSTR url, VARIANT_BOOL* isUrl) override;
    HRESULT GetRemoteFile(BSTR url, BSTR* localFile, VARIANT_BOOL ignoreCache) override;
    HRESULT PutRemoteFile(BSTR url, BSTR localFile) override;
    HRESULT IsRemoteFile(BSTR localFile, BSTR* url, VARIANT_BOOL* downloaded) override;
    HRESULT LaunchBrowserDialog(BSTR* selectedUrl, BSTR title, BSTR openCaption, BSTR startPage, BSTR registryKey,
                                VARIANT_BOOL openAlwaysEnabled, VARIANT_BOOL* success) override;
    HRESULT GetObjectIdString(IDispatch* object, VARIANT_BOOL hex, BSTR* id) override;

private:
    CKrDocument* m_document = nullptr;
};
