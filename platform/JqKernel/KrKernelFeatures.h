#pragma once
// Kernel queries beyond the resources interface and the utilities.
#include "KrString.h"

// Further product data that a resources object may offer besides
// CKrResources; the queries below answer empty or false for resources
// without it.
class CKrResourcesFeatures
{
public:
    virtual ~CKrResourcesFeatures() = default;
    // File name of the edition's own module in the program folder
    // (e.g. "KrEdition_24.7_17.tx"); empty for none.
    virtual CKrString moduleFilename() const = 0;
    virtual bool apiVsta() const = 0;
    virtual bool featureElectrical() const = 0;
    virtual bool featureAcis() const = 0;
    // Printing through OpenGL is switched off for this edition.
    virtual bool appDisableOpenGLPrinting() const { return false; }
};

CKrString KrResourcesModuleFilename();
bool KrResourcesApiVsta();
bool KrResourcesFeatureElectrical();
bool KrResourcesFeatureAcis();
bool KrResourcesDisableOpenGLPrinting();

// True when the process runs a Qt widget application with its GUI: false
// without a QApplication and in the automated-test mode without GUI.
bool IsGuiApplication();

// Dynamic UCS is on unless the debug setting "DynamicUcs" is "0".
bool KrIsDynamicUcsEnabled();

// Loads the kit's modeler module "ModelerGeometry" through the dynamic
// linker; false when it is not available.
bool KrLoadModeler();
