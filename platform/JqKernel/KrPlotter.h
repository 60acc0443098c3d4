#pragma once
// The export library's plotter: the export settings it plots with, its own
// print-stamp switch, and the stamp text it composes.
#include "KrString.h"

class CKrExportSettings;

class CKrPlotterBase
{
public:
    virtual ~CKrPlotterBase() = default;

    // The settings the plotter works with (not owned); null for none.
    CKrExportSettings* GetExportSettings() const { return m_settings; }
    void SetExportSettings(CKrExportSettings* settings) { m_settings = settings; }
    // Whether the plotter draws a print stamp of its own.
    bool IsUsePrintStamp() const { return m_usePrintStamp; }
    void SetUsePrintStamp(bool use) { m_usePrintStamp = use; }
    // Whether the plotter's configuration allows a stamp at all.
    bool AllowsPrintStamp() const { return m_allowsPrintStamp; }
    void SetAllowsPrintStamp(bool allows) { m_allowsPrintStamp = allows; }
    // The stamp text for the settings: the text the export composed there.
    virtual CKrString getPrintStamp(const CKrExportSettings& settings) const;

private:
    CKrExportSettings* m_settings = nullptr;
    bool m_usePrintStamp = false;
    bool m_allowsPrintStamp = true;
};

class CKrPlotstampSettings
{
public:
    // Whether the plot configuration of that device name allows a stamp:
    // its plotter exists and allows one.
    static bool isPrintStampPossible(const CKrString& deviceName);
};
