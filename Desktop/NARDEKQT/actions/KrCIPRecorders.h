#pragma once
// The usage-data recorders besides the commands' origins: the drawing tabs
// (how many drawings and layouts were open at most, and whether a drawing
// reached huge coordinates), the errors commands raise, the add-ins loaded
// and the ribbon tabs used. Each does nothing without the usage-data
// service or its sink (the add-in and ribbon recorders still collect).
//
// A report that reached a sink clears what it sent: each report carries
// what came since the last one, so a service that collects twice in a run
// does not receive, and add up, the same uses again.
#include "KrCIP.h"
#include "KrDocumentManager.h"
#include <cstdint>
#include <map>

class CKrAppInfo;

class CKrCIPDrawingTabsRecorder : public CKrCIPRecorder, public CKrDocumentManagerReactor
{
public:
    ~CKrCIPDrawingTabsRecorder() override;
    void Start() override {}
    // ("Drawings", ("Documents", n), ("Layouts", n), ("Large_Coordinates",
    // "Yes" or "No")).
    void Report() override;
    // Raise the counts to the value when it is larger; mark a drawing whose
    // extents reach beyond 1e9 (either way, in x or y) or are wider or
    // higher than 1e9.
    void NoteDocuments(int32_t count);
    void NoteLayouts(int32_t count);
    void NoteExtents(double minX, double minY, double maxX, double maxY);

    int32_t documents = 0;
    int32_t layouts = 0;
    bool largeCoordinates = false;
};

class CKrCIPExceptionRecorder : public CKrCIPRecorder
{
public:
    ~CKrCIPExceptionRecorder() override;
    void Start() override {}
    // Sent as they happen.
    void Report() override {}
    // ("Exception", ("Name", command), ("Description", description)) at once.
    void RecordException(const CKrString& command, const CKrString& description);
};

class CKrCIPPluginRecorder : public CKrCIPRecorder
{
public:
    void Start() override {}
    // ("Plugin", ("Name", names), ("Type", types)), the add-ins joined by
    // " + " in the order loaded; no pairs with none.
    void Report() override;
    // Nothing for null.
    void AddPlugin(const CKrAppInfo* info);
    const std::map<CKrString, CKrString>& Data() const { return m_data; }

private:
    std::map<CKrString, CKrString> m_data;
};

class CKrCIPRibbonBarRecorder : public CKrCIPRecorder
{
public:
    void Start() override {}
    // One ("RibbonBar", ("RibbonId", id), ("RibbonCount", n), ...) for the
    // identifiers in ascending order.
    void Report() override;
    // One more use of the ribbon tab of the identifier.
    void AddUse(const CKrString& identifier);
    int32_t Uses(const CKrString& identifier) const;

private:
    std::map<CKrString, int32_t> m_uses;
};

// The add-in type texts: 1 "KRX", 2 "LISP", 4 "DLL", 8 "TX", any other the
// empty text.
CKrString AppTypeToString(int type);

// The process's recorders, made on first use. The drawing-tabs and
// exception recorders are null without a usage-data service and register
// with the first service they find; the ribbon recorder always exists and
// registers once, at its first use, when a service exists then.
CKrCIPDrawingTabsRecorder* GetDrawingTabsRecorder();
CKrCIPExceptionRecorder* GetExceptionRecorder();
CKrCIPRibbonBarRecorder* GetRibbonBarRecorder();
